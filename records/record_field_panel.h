#pragma once

#include "store/record.h"

#include <QKeySequence>
#include <QObject>

#include <array>
#include <optional>

class QLabel;
class QPushButton;
class QLineEdit;
class QWidget;
class SecretClipboard;

// Fills the password box with a generated password while the box has the focus (add and edit windows).
inline const QKeySequence GENERATE_SHORTCUT(Qt::CTRL | Qt::Key_G);

// Where the panel stands in its window: the add window's base positions, the view window's (120 twips right, 720
// lower) or the edit window's (600 higher; the "Item 1" row 480 higher).
enum class FieldPanelLayout { Add, View, Edit };

// The eleven labelled boxes of a record, shared by the add, view and edit windows. Box fieldBoxes[k] shows field k
// and fieldLabels[k] is its label. The controls are children of the window itself, placed in twips from its client
// corner.
// The password box is a PasswordBox (platform/password_box.h): its text hidden behind the eye in the box, worked also
// by REVEAL_SHORTCUT while the box has the focus.
// Neither the password box nor the user name box feeds the primary selection (a SecretLineEdit each).
class RecordFieldPanel : public QObject {
    Q_OBJECT
public:
    RecordFieldPanel(QWidget* window, FieldPanelLayout layout);
    ~RecordFieldPanel() override; // wipes the password kept for undoing "Generate" (the boxes go with the window)

    std::array<QLineEdit*, FIELDS_PER_RECORD> fieldBoxes{};
    std::array<QLabel*, FIELDS_PER_RECORD> fieldLabels{};
    QPushButton* generateButton = nullptr; // beside the password box; none in the view window

    // Where the password box's copies go (the password leaves its box only through the clipboard for secrets).
    void setSecretClipboard(SecretClipboard& clipboard);

    // Puts a generated password in the password box, which stays hidden unless the eye is on. Undo right after it
    // brings the text before it back.
    void generatePassword();

    Record record() const;           // the eleven box texts, box k as field k
    void setRecord(const Record& r); // box k gets field k
    // Box `position` shows the text from its first character, however long it is.
    void setField(int position, const QString& text);
    // Tab goes from `before` (none: from nowhere) to box 0, then through the boxes in position order.
    void chainTabOrder(QWidget* before = nullptr);
    void clear(); // empties all eleven boxes

protected:
    // A box the focus leaves shows its text from the first character again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* passwordBox() const { return fieldBoxes[static_cast<std::size_t>(RecordField::Password)]; }
    bool undoGenerate(QObject* watched, QEvent* event);

    // The password box's text before the last Generate, while nothing has been typed since: a box in password
    // mode undoes only insertions, so the old text is kept here.
    std::optional<QString> m_beforeGenerate;
};
