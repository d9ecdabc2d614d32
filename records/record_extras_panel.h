#pragma once

#include "store/record.h"

#include <QKeySequence>
#include <QPointer>
#include <QScrollArea>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class SecretClipboard;

// Copies a hidden own field's value to the clipboard for secrets while its box has the focus.
inline const QKeySequence COPY_OWN_FIELD_SHORTCUT(Qt::CTRL | Qt::SHIFT | Qt::Key_F);

// The restored height of the view and edit windows' client area in twips when they hold the panel: below their
// controls, the panel's room, the whole still within a 1280×1024 screen.
inline constexpr int EXTRAS_WINDOW_HEIGHT = 12600;

// The view window shows the extras; the add and edit windows edit them.
enum class ExtrasPanelMode { Show, Edit };

// A record's extras (store/record.h: RecordExtras) in one scrolling panel of a record window, placed below the
// window's own controls, or beside them where the window has more room there: at the top a place for the one-time
// code's row (setCodeWidget), then the notes (a multi-line box), the further web locations and the tags (a list of
// one-line boxes each, in order, with add and remove buttons) and the own fields (a name, a value and a "Hidden"
// check box a row). A hidden own field's value box is a PasswordBox (bullets, the eye, never the primary selection,
// copies only through the clipboard for secrets, also by COPY_OWN_FIELD_SHORTCUT; bullets to assistive technology).
// In the view window every box is read-only and there are no add or remove buttons. The panel follows its controls
// in the window's tab order (chainTabOrder); every control has an accessible name. Only a protected book holds
// extras: a record window of a plain book shows the note of addExtrasNote in the panel's place instead.
class RecordExtrasPanel : public QScrollArea {
    Q_OBJECT
public:
    // window: the record window, whose controls are all built before this: the panel takes the room they leave.
    RecordExtrasPanel(ExtrasPanelMode mode, QWidget* window);
    ~RecordExtrasPanel() override;

    // Where the hidden own fields' copies go.
    void setSecretClipboard(SecretClipboard& clipboard);
    // Puts the one-time code's row (a viewer or an editor) in its place at the top of the panel, after which it
    // comes first in the panel's tab order. The panel owns it from then on; none: the place stays empty and hidden.
    void setCodeWidget(QWidget* widget);
    QWidget* codeWidget() const { return m_codeWidget; }

    // The extras the boxes hold, in their order, and the one-time code as setExtras or setOneTimeCode gave it: the
    // code's row shows or edits it and hands a change on through setOneTimeCode.
    RecordExtras extras() const;
    // The boxes show these extras, from their first character; rows are built as needed.
    void setExtras(const RecordExtras& extras);
    void setOneTimeCode(const QString& code) { m_oneTimeCode = code; }
    // Wipes every box and drops every row (platform/line_edit_wipe.h).
    void clear();

    // Tab goes from `before` into the panel, through its controls in the order they are shown; rows added or
    // removed later keep that chain.
    void chainTabOrder(QWidget* before);

    // The view window's "Changed: <local date and time>", the record's last change; hidden for a record of a book
    // written before records knew their times.
    void setChanged(const RecordIdentity& identity);
    QLabel* changedLabel = nullptr; // Show mode only

    QWidget* codePlace = nullptr; // where setCodeWidget puts the one-time code's row
    QPlainTextEdit* notesBox = nullptr;
    QPushButton* addWebLocationButton = nullptr; // none in the view window
    QPushButton* addOwnFieldButton = nullptr;
    QPushButton* addTagButton = nullptr;

    // The boxes of the rows, in order.
    QList<QLineEdit*> webLocationBoxes() const;
    QList<QLineEdit*> tagBoxes() const;
    QLineEdit* ownFieldNameBox(int row) const;
    QLineEdit* ownFieldValueBox(int row) const;
    QCheckBox* ownFieldHiddenBox(int row) const;
    int ownFieldCount() const { return int(m_ownFields.size()); }

signals:
    // A hidden own field's value went to the clipboard for secrets.
    void ownFieldCopied();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TextRow {
        QWidget* row = nullptr;
        QLineEdit* box = nullptr;
        QPushButton* remove = nullptr;
    };
    struct TextList {
        QVBoxLayout* rows = nullptr;
        std::vector<TextRow> items;
        QPushButton* add = nullptr;
        const char* objectName = nullptr; // of the boxes; "remove" + it of their buttons
        int firstNumber = 1;              // the number the first box is named by
    };
    struct OwnFieldRow {
        QWidget* row = nullptr;
        QLineEdit* name = nullptr;
        QLineEdit* value = nullptr;
        QCheckBox* hidden = nullptr;
        QPushButton* remove = nullptr;
    };

    QLabel* addSectionLabel(const QString& text);
    void buildTextList(TextList& list, const QString& addText);
    void addTextRow(TextList& list, const QString& text);
    void removeTextRow(TextList& list, QWidget* row);
    void setTextRows(TextList& list, const QStringList& texts);
    void nameTextRows(TextList& list, std::size_t from);
    QStringList texts(const TextList& list) const;

    void addOwnFieldRow(const OwnField& field);
    void removeOwnFieldRow(QWidget* row);
    // Gives the row a value box of the kind its "Hidden" box asks for, the text moved over and the old box wiped.
    void setValueHidden(OwnFieldRow& row, bool hidden);
    QLineEdit* newValueBox(bool hidden, QWidget* row);
    void nameOwnFieldRows(std::size_t from);
    void copyOwnField(QLineEdit* value);

    // Places the panel in the room the window's controls leave, as the window's size is now.
    void placeInWindow();
    void rechainTabOrder();
    void dropRow(QWidget* row);

    ExtrasPanelMode m_mode;
    QWidget* m_window = nullptr;
    QRect m_described; // the window's own controls, in its pixels
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_codeWidget = nullptr;
    QString m_oneTimeCode;
    QString m_notesGiven; // the notes as setExtras gave them
    // Not shown: a choice of "Check Book...", which an edit keeps as it was given.
    bool m_ignoredInCheck = false;
    QString m_notesShown; // and as the box then gave them back
    TextList m_webLocations;
    TextList m_tags;
    QVBoxLayout* m_ownFieldRows = nullptr;
    std::vector<OwnFieldRow> m_ownFields;
    QPointer<QWidget> m_before; // the window's control before the panel in the tab order
    QPointer<SecretClipboard> m_clipboard;
    bool m_building = false; // setExtras at work: the tab order is chained once at its end
};

// The note a record window of a plain book shows where the panel would be: protecting the book keeps the extras.
// It is placed below the window's controls, built before it.
QLabel* addExtrasNote(QWidget* window);
// The record the window's boxes hold: the field panel's eleven fields and, with a panel, its extras.
Record withExtras(Record fields, const RecordExtrasPanel* panel);
