#include "records/record_field_panel.h"

#include "platform/line_edit_accessible.h"
#include "platform/password_box.h"
#include "platform/secret_line_edit.h"
#include "platform/twips.h"
#include "platform/window_style.h"
#include "store/password_generator.h"
#include "store/protected_book.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace {

struct FieldPlace {
    int labelIndex; // the number in the label's object name
    int labelX, labelY, labelWidth;
    int boxX, boxY;
};

// The add window's places, in twips from the window's client corner, by field position.
constexpr std::array<FieldPlace, FIELDS_PER_RECORD> kPlaces = {{
    {10, 1440, 1680, 1335, 3120, 1680}, // Website
    {9, 120, 2400, 2655, 3120, 2400},   // Web Location (URL)
    {8, 1080, 3120, 1695, 3120, 3120},  // User Name
    {11, 1560, 3960, 1215, 3120, 3840}, // Password
    {1, 840, 5400, 1935, 3120, 5400},   // Security Ques.1
    {5, 8520, 5520, 1575, 10200, 5520}, // Answer 1
    {2, 600, 6240, 2175, 3120, 6240},   // Security Ques,  2
    {6, 8640, 6360, 1455, 10200, 6360}, // Answer 2
    {3, 600, 7080, 2175, 3120, 7080},   // Security Ques. 3
    {7, 8520, 7080, 1575, 10200, 7080}, // Answer 3
    {4, 9120, 4560, 855, 10200, 4560},  // Item 1
}};

constexpr int kBoxHeight = 420;
constexpr int kLeftBoxWidth = 4820;
constexpr int kRightBoxWidth = 4575;
constexpr int kRightColumnX = 10200;
constexpr int kLabelHeight = 375;

QPoint offsetFor(FieldPanelLayout layout, int position) {
    switch (layout) {
    case FieldPanelLayout::Add:
        return {0, 0};
    case FieldPanelLayout::View:
        return {120, 720};
    case FieldPanelLayout::Edit:
        return {0, position == static_cast<int>(RecordField::Item1) ? -480 : -600};
    }
    return {0, 0};
}

// The password never feeds the primary selection and leaves its box only through the clipboard for secrets; the
// user name, copied as any text, only keeps off the primary selection.
QLineEdit* newFieldBox(int position, QWidget* window) {
    if (position == static_cast<int>(RecordField::Password))
        return new PasswordBox(window);
    if (position == static_cast<int>(RecordField::UserName))
        return new SecretLineEdit(SecretLineEdit::Copies::Ordinary, window);
    return new QLineEdit(window);
}

} // namespace

RecordFieldPanel::RecordFieldPanel(QWidget* window, FieldPanelLayout layout)
    : QObject(window) {
    const QFont labelFont = windowFont(12, true);
    const QFont boxFont = windowFont(12, false);
    const QFont smallBoxFont = windowFont(9.75, false);

    for (int k = 0; k < FIELDS_PER_RECORD; ++k) {
        const FieldPlace& place = kPlaces[static_cast<std::size_t>(k)];
        const QPoint offset = offsetFor(layout, k);

        auto* label = new QLabel(fieldLabel(k), window);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(place.labelIndex));
        label->setFont(labelFont);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        placeTwips(label, place.labelX + offset.x(), place.labelY + offset.y(), place.labelWidth, kLabelHeight);
        // The widths were made for a narrower font; a right-aligned label that does not fit grows to the left, so
        // its text is never cut off.
        const int missing = label->sizeHint().width() - label->width();
        if (missing > 0)
            label->setGeometry(label->geometry().adjusted(-std::min(missing, label->x()), 0, 0, 0));

        QLineEdit* box = newFieldBox(k, window);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(k));
        // A field has no length of its own: the box must hold and hand back all of it, not the toolkit's default
        // of 32,767 characters, or a save would write a record cut short.
        box->setMaxLength(std::numeric_limits<int>::max());
        box->setFont(k == static_cast<int>(RecordField::SecurityQuestion1) ? smallBoxFont : boxFont);
        const int width = place.boxX == kRightColumnX ? kRightBoxWidth : kLeftBoxWidth;
        placeTwips(box, place.boxX + offset.x(), place.boxY + offset.y(), width, kBoxHeight);
        label->setBuddy(box);
        box->installEventFilter(this);
        box->setAccessibleName(fieldLabel(k));

        fieldBoxes[static_cast<std::size_t>(k)] = box;
        fieldLabels[static_cast<std::size_t>(k)] = label;
    }

    if (layout != FieldPanelLayout::View) {
        QLineEdit* box = passwordBox();
        const QPoint offset = offsetFor(layout, static_cast<int>(RecordField::Password));
        const FieldPlace& place = kPlaces[static_cast<std::size_t>(RecordField::Password)];
        // Between the password box and the "Item 1" label; no tab stop, so the window's tab order stays as it
        // was: the keyboard has GENERATE_SHORTCUT in the box, which its description names.
        generateButton = new QPushButton(QObject::tr("Generate"), window);
        generateButton->setObjectName(QStringLiteral("generatePassword"));
        generateButton->setFocusPolicy(Qt::NoFocus);
        placeTwips(generateButton, place.boxX + offset.x() + kLeftBoxWidth + 60, place.boxY + offset.y(), 1080,
                   kBoxHeight);
        connect(generateButton, &QPushButton::clicked, this, &RecordFieldPanel::generatePassword);
        auto* generate = new QAction(QObject::tr("Generate"), box);
        generate->setObjectName(QStringLiteral("generateShortcut"));
        generate->setShortcut(GENERATE_SHORTCUT);
        generate->setShortcutContext(Qt::WidgetShortcut);
        box->addAction(generate);
        connect(generate, &QAction::triggered, this, &RecordFieldPanel::generatePassword);
        box->setAccessibleDescription(
            box->accessibleDescription() + QLatin1Char(' ') +
            QObject::tr("%1 fills in a generated password.").arg(GENERATE_SHORTCUT.toString(QKeySequence::NativeText)));
        connect(box, &QLineEdit::textEdited, this, [this] { m_beforeGenerate.reset(); });
    }
}

RecordFieldPanel::~RecordFieldPanel() {
    if (m_beforeGenerate)
        wipeText(*m_beforeGenerate);
}

void RecordFieldPanel::setSecretClipboard(SecretClipboard& clipboard) {
    if (auto* box = qobject_cast<SecretLineEdit*>(passwordBox()))
        box->setSecretClipboard(&clipboard);
}

void RecordFieldPanel::generatePassword() {
    QLineEdit* box = passwordBox();
    const QString previous = box->text();
    box->setText(::generatePassword());
    m_beforeGenerate = previous;
}

bool RecordFieldPanel::undoGenerate(QObject* watched, QEvent* event) {
    if (watched != passwordBox() || !m_beforeGenerate)
        return false;
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo))
        return false;
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        passwordBox()->setText(*m_beforeGenerate);
        m_beforeGenerate.reset();
    }
    return event->type() == QEvent::KeyPress;
}

Record RecordFieldPanel::record() const {
    Record r;
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        r[k] = fieldBoxes[static_cast<std::size_t>(k)]->text();
    return r;
}

void RecordFieldPanel::setRecord(const Record& r) {
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        setField(k, r[k]);
}

void RecordFieldPanel::setField(int position, const QString& text) {
    QLineEdit* box = fieldBoxes.at(static_cast<std::size_t>(position));
    box->setText(text);
    box->setCursorPosition(0); // a long web address shows its beginning, not its end
}

// Tab into a box selects its text and puts the caret at its end; the frame's hand-over of the focus as a window
// opens passes through a box that way, and a long web address left like that would show only its end.
bool RecordFieldPanel::eventFilter(QObject* watched, QEvent* event) {
    if (undoGenerate(watched, event))
        return true;
    // Not for a context menu: that would drop the selection its Copy and Cut act on.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            box->setCursorPosition(0);
    return QObject::eventFilter(watched, event);
}

void RecordFieldPanel::chainTabOrder(QWidget* before) {
    if (before)
        QWidget::setTabOrder(before, fieldBoxes[0]);
    for (std::size_t k = 1; k < fieldBoxes.size(); ++k)
        QWidget::setTabOrder(fieldBoxes[k - 1], fieldBoxes[k]);
}

void RecordFieldPanel::clear() {
    for (QLineEdit* box : fieldBoxes)
        box->clear();
    m_beforeGenerate.reset();
}
