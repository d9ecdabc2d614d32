#include "records/record_extras_panel.h"

#include "platform/line_edit_accessible.h"
#include "platform/line_edit_wipe.h"
#include "platform/password_box.h"
#include "platform/secret_clipboard.h"
#include "platform/window_style.h"
#include "store/protected_book.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// In pixels: the space between the window's controls and the panel, and the panel's margin to the window's edges.
constexpr int kGap = 8;
constexpr int kMargin = 8;
// Below the controls when the window leaves this much height there; otherwise beside them when it leaves this much
// width there.
constexpr int kMinimumHeight = 220;
constexpr int kMinimumWidth = 300;
constexpr int kNotesLines = 6;

// The room the window's controls take: every child widget it has so far.
QRect describedRect(const QWidget* window) {
    QRect described;
    for (const QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) // a menu of the window is no control of it
            described |= child->geometry();
    return described;
}

// A box for a person's text: it holds all of it, not the toolkit's default of 32,767 characters.
void holdAll(QLineEdit* box, bool readOnly) {
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setReadOnly(readOnly);
}

void setBoxText(QLineEdit* box, const QString& text) {
    box->setText(text);
    box->setCursorPosition(0);
}

// The box's text as typed: its raw text (a no-break space stays one, as toPlainText() would not keep it), its
// paragraphs and its line breaks (Shift+Enter) ended by line feeds.
QString notesText(const QPlainTextEdit& box) {
    QString text = box.document()->toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    return text;
}

// Whether Tab goes from `from` straight to `to` already: rows are made in order, so most of them follow one another
// in the chain, and the toolkit's setTabOrder walks the chain each time (a chain of 5,000 rows took 2.4 s). A few
// steps are looked at; past them it says no, and setTabOrder sets it.
bool tabReaches(const QWidget* from, const QWidget* to) {
    constexpr int kSteps = 32;
    const QWidget* next = from->nextInFocusChain();
    for (int step = 0; step < kSteps && next != from; ++step, next = next->nextInFocusChain()) {
        if (next == to)
            return true;
        if ((next->focusPolicy() & Qt::TabFocus) && !next->isHidden() && !from->isAncestorOf(next))
            return false;
    }
    return false;
}

void nameControl(QWidget* widget, const QString& objectName, const QString& accessibleName) {
    widget->setObjectName(objectName);
    widget->setAccessibleName(accessibleName);
}

} // namespace

RecordExtrasPanel::RecordExtrasPanel(ExtrasPanelMode mode, QWidget* window)
    : QScrollArea(window)
    , m_mode(mode)
    , m_window(window)
    , m_described(describedRect(window)) {
    setObjectName(QStringLiteral("extrasPanel"));
    setAccessibleName(tr("Notes, web locations, own fields and tags"));
    // The panel's controls take the focus, not the area around them.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::StyledPanel);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("extrasContent"));
    m_content->setAutoFillBackground(false);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(6, 6, 6, 6);
    m_layout->setSpacing(4);

    if (mode == ExtrasPanelMode::Show) {
        changedLabel = new QLabel(m_content);
        changedLabel->setObjectName(QStringLiteral("changedLabel"));
        changedLabel->hide();
        m_layout->addWidget(changedLabel);
    }

    codePlace = new QWidget(m_content);
    codePlace->setObjectName(QStringLiteral("oneTimeCodePlace"));
    auto* codeLayout = new QVBoxLayout(codePlace);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codePlace->hide();
    m_layout->addWidget(codePlace);

    QLabel* notesLabel = addSectionLabel(tr("Notes"));
    notesBox = new QPlainTextEdit(m_content);
    nameControl(notesBox, QStringLiteral("notesBox"), tr("Notes"));
    notesLabel->setBuddy(notesBox);
    // Tab leaves the box, as in every other box of the window, so the keyboard goes on through the panel.
    notesBox->setTabChangesFocus(true);
    // Lines wrap at blanks only: the toolkit breaks a word longer than the box anywhere at a cost that grows with
    // the square of its length (a megabyte in one word took half a minute); such a word shows on one line.
    notesBox->setWordWrapMode(QTextOption::WordWrap);
    notesBox->setReadOnly(mode == ExtrasPanelMode::Show);
    if (mode == ExtrasPanelMode::Show)
        notesBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    notesBox->setFixedHeight(notesBox->fontMetrics().lineSpacing() * kNotesLines + 2 * notesBox->frameWidth() + 8);
    m_layout->addWidget(notesBox);

    m_webLocations.objectName = "webLocationBox";
    m_webLocations.firstNumber = 2; // the Web Location field is the first
    addSectionLabel(tr("More web locations"));
    buildTextList(m_webLocations, tr("Add Web Location"));
    addWebLocationButton = m_webLocations.add;

    addSectionLabel(tr("Own fields"));
    auto* ownRows = new QWidget(m_content);
    m_ownFieldRows = new QVBoxLayout(ownRows);
    m_ownFieldRows->setContentsMargins(0, 0, 0, 0);
    m_ownFieldRows->setSpacing(2);
    m_layout->addWidget(ownRows);
    if (mode == ExtrasPanelMode::Edit) {
        addOwnFieldButton = new QPushButton(tr("Add Own Field"), m_content);
        addOwnFieldButton->setObjectName(QStringLiteral("addOwnField"));
        connect(addOwnFieldButton, &QPushButton::clicked, this, [this] {
            addOwnFieldRow({});
            rechainTabOrder();
            m_ownFields.back().name->setFocus();
        });
        m_layout->addWidget(addOwnFieldButton, 0, Qt::AlignLeft);
    }

    m_tags.objectName = "tagBox";
    addSectionLabel(tr("Tags"));
    buildTextList(m_tags, tr("Add Tag"));
    addTagButton = m_tags.add;
    m_layout->addStretch(1);

    setWidget(m_content);

    // A control the keyboard reaches is scrolled into view, also when the focus comes from outside the panel.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_content->isAncestorOf(now))
            ensureWidgetVisible(now);
    });

    window->installEventFilter(this);
    placeInWindow();
}

RecordExtrasPanel::~RecordExtrasPanel() {
    // The window wipes its boxes as it goes; a panel deleted alone does so itself.
    wipeLineEdits(*m_content);
    wipeText(m_oneTimeCode);
    wipeText(m_notesGiven);
    wipeText(m_notesShown);
}

QLabel* RecordExtrasPanel::addSectionLabel(const QString& text) {
    auto* label = new QLabel(text, m_content);
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    m_layout->addWidget(label);
    return label;
}

void RecordExtrasPanel::buildTextList(TextList& list, const QString& addText) {
    auto* rows = new QWidget(m_content);
    list.rows = new QVBoxLayout(rows);
    list.rows->setContentsMargins(0, 0, 0, 0);
    list.rows->setSpacing(2);
    m_layout->addWidget(rows);
    if (m_mode == ExtrasPanelMode::Show)
        return;
    list.add = new QPushButton(addText, m_content);
    list.add->setObjectName(QStringLiteral("add") + QLatin1String(list.objectName));
    connect(list.add, &QPushButton::clicked, this, [this, &list] {
        addTextRow(list, QString());
        rechainTabOrder();
        list.items.back().box->setFocus();
    });
    m_layout->addWidget(list.add, 0, Qt::AlignLeft);
}

void RecordExtrasPanel::addTextRow(TextList& list, const QString& text) {
    TextRow item;
    item.row = new QWidget(list.rows->parentWidget());
    auto* layout = new QHBoxLayout(item.row);
    layout->setContentsMargins(0, 0, 0, 0);
    item.box = new QLineEdit(item.row);
    holdAll(item.box, m_mode == ExtrasPanelMode::Show);
    setBoxText(item.box, text);
    layout->addWidget(item.box, 1);
    if (m_mode == ExtrasPanelMode::Edit) {
        item.remove = new QPushButton(tr("Remove"), item.row);
        QWidget* row = item.row;
        connect(item.remove, &QPushButton::clicked, this, [this, &list, row] { removeTextRow(list, row); });
        layout->addWidget(item.remove);
    }
    list.rows->addWidget(item.row);
    item.row->show(); // at once, not once the event loop runs: the focus may go into it now
    list.items.push_back(item);
    nameTextRows(list, list.items.size() - 1);
}

void RecordExtrasPanel::removeTextRow(TextList& list, QWidget* row) {
    const auto it =
        std::find_if(list.items.begin(), list.items.end(), [row](const TextRow& r) { return r.row == row; });
    if (it == list.items.end())
        return;
    const auto index = std::size_t(it - list.items.begin());
    list.items.erase(it);
    dropRow(row);
    nameTextRows(list, index);
    rechainTabOrder();
    // The focus goes on to the row that took the removed one's place, or to the list's button.
    if (index < list.items.size())
        list.items[index].box->setFocus();
    else if (list.add)
        list.add->setFocus();
}

void RecordExtrasPanel::nameTextRows(TextList& list, std::size_t from) {
    const bool webLocations = &list == &m_webLocations;
    for (std::size_t k = from; k < list.items.size(); ++k) {
        const int number = int(k) + list.firstNumber;
        const QString what = webLocations ? tr("Web location %1").arg(number) : tr("Tag %1").arg(number);
        TextRow& item = list.items[k];
        nameControl(item.box, QStringLiteral("%1(%2)").arg(QLatin1String(list.objectName)).arg(k), what);
        if (item.remove)
            nameControl(item.remove, QStringLiteral("remove%1(%2)").arg(QLatin1String(list.objectName)).arg(k),
                        tr("Remove %1").arg(what.toLower()));
    }
}

void RecordExtrasPanel::setTextRows(TextList& list, const QStringList& texts) {
    while (!list.items.empty()) {
        dropRow(list.items.back().row);
        list.items.pop_back();
    }
    for (const QString& text : texts)
        addTextRow(list, text);
}

QStringList RecordExtrasPanel::texts(const TextList& list) const {
    QStringList all;
    all.reserve(qsizetype(list.items.size()));
    for (const TextRow& item : list.items)
        all.append(item.box->text());
    return all;
}

QList<QLineEdit*> RecordExtrasPanel::webLocationBoxes() const {
    QList<QLineEdit*> boxes;
    for (const TextRow& item : m_webLocations.items)
        boxes.append(item.box);
    return boxes;
}

QList<QLineEdit*> RecordExtrasPanel::tagBoxes() const {
    QList<QLineEdit*> boxes;
    for (const TextRow& item : m_tags.items)
        boxes.append(item.box);
    return boxes;
}

QLineEdit* RecordExtrasPanel::ownFieldNameBox(int row) const {
    return m_ownFields.at(std::size_t(row)).name;
}

QLineEdit* RecordExtrasPanel::ownFieldValueBox(int row) const {
    return m_ownFields.at(std::size_t(row)).value;
}

QCheckBox* RecordExtrasPanel::ownFieldHiddenBox(int row) const {
    return m_ownFields.at(std::size_t(row)).hidden;
}

void RecordExtrasPanel::addOwnFieldRow(const OwnField& field) {
    OwnFieldRow item;
    item.row = new QWidget(m_ownFieldRows->parentWidget());
    auto* layout = new QHBoxLayout(item.row);
    layout->setContentsMargins(0, 0, 0, 0);
    item.name = new QLineEdit(item.row);
    holdAll(item.name, m_mode == ExtrasPanelMode::Show);
    setBoxText(item.name, field.name);
    layout->addWidget(item.name, 1);
    item.value = newValueBox(field.hidden, item.row);
    setBoxText(item.value, field.value);
    layout->addWidget(item.value, 1);
    item.hidden = new QCheckBox(tr("Hidden"), item.row);
    item.hidden->setChecked(field.hidden);
    // In the view window it says how the field is kept; it changes nothing there.
    item.hidden->setEnabled(m_mode == ExtrasPanelMode::Edit);
    layout->addWidget(item.hidden);
    QWidget* row = item.row;
    if (m_mode == ExtrasPanelMode::Edit) {
        connect(item.hidden, &QCheckBox::toggled, this, [this, row](bool hidden) {
            const auto it = std::find_if(m_ownFields.begin(), m_ownFields.end(),
                                         [row](const OwnFieldRow& r) { return r.row == row; });
            if (it != m_ownFields.end())
                setValueHidden(*it, hidden);
        });
        item.remove = new QPushButton(tr("Remove"), item.row);
        connect(item.remove, &QPushButton::clicked, this, [this, row] { removeOwnFieldRow(row); });
        layout->addWidget(item.remove);
    }
    m_ownFieldRows->addWidget(item.row);
    item.row->show();
    m_ownFields.push_back(item);
    nameOwnFieldRows(m_ownFields.size() - 1);
}

QLineEdit* RecordExtrasPanel::newValueBox(bool hidden, QWidget* row) {
    QLineEdit* box = nullptr;
    if (hidden) {
        auto* secret = new PasswordBox(row);
        secret->setSecretClipboard(m_clipboard);
        connect(secret, &SecretLineEdit::copiedToSecretClipboard, this, &RecordExtrasPanel::ownFieldCopied);
        auto* copy = new QAction(tr("Copy Own Field"), secret);
        copy->setObjectName(QStringLiteral("copyOwnField"));
        copy->setShortcut(COPY_OWN_FIELD_SHORTCUT);
        copy->setShortcutContext(Qt::WidgetShortcut);
        secret->addAction(copy);
        connect(copy, &QAction::triggered, this, [this, secret] { copyOwnField(secret); });
        secret->setAccessibleDescription(
            secret->accessibleDescription() + QLatin1Char(' ') +
            tr("%1 copies the value.").arg(COPY_OWN_FIELD_SHORTCUT.toString(QKeySequence::NativeText)));
        box = secret;
    } else {
        box = new QLineEdit(row);
    }
    holdAll(box, m_mode == ExtrasPanelMode::Show);
    return box;
}

void RecordExtrasPanel::copyOwnField(QLineEdit* value) {
    if (m_clipboard && m_clipboard->copy(value->text()))
        emit ownFieldCopied();
}

void RecordExtrasPanel::setValueHidden(OwnFieldRow& row, bool hidden) {
    QLineEdit* old = row.value;
    const bool hadFocus = old->hasFocus();
    QLineEdit* box = newValueBox(hidden, row.row);
    QString text = takeLineEditText(*old);
    setBoxText(box, text);
    wipeText(text);
    auto* layout = static_cast<QHBoxLayout*>(row.row->layout());
    delete layout->replaceWidget(old, box); // the old box's layout item, which is the caller's
    layout->setStretchFactor(box, 1);
    box->show();
    row.value = box;
    old->hide();
    old->deleteLater();
    nameOwnFieldRows(std::size_t(std::find_if(m_ownFields.begin(), m_ownFields.end(),
                                              [&row](const OwnFieldRow& r) { return r.row == row.row; }) -
                                 m_ownFields.begin()));
    rechainTabOrder();
    if (hadFocus)
        box->setFocus();
}

void RecordExtrasPanel::removeOwnFieldRow(QWidget* row) {
    const auto it =
        std::find_if(m_ownFields.begin(), m_ownFields.end(), [row](const OwnFieldRow& r) { return r.row == row; });
    if (it == m_ownFields.end())
        return;
    const auto index = std::size_t(it - m_ownFields.begin());
    m_ownFields.erase(it);
    dropRow(row);
    nameOwnFieldRows(index);
    rechainTabOrder();
    if (index < m_ownFields.size())
        m_ownFields[index].name->setFocus();
    else if (addOwnFieldButton)
        addOwnFieldButton->setFocus();
}

void RecordExtrasPanel::nameOwnFieldRows(std::size_t from) {
    for (std::size_t k = from; k < m_ownFields.size(); ++k) {
        const OwnFieldRow& item = m_ownFields[k];
        const QString number = QString::number(k + 1);
        const QString index = QString::number(k);
        nameControl(item.name, QStringLiteral("ownFieldName(%1)").arg(index), tr("Own field %1: name").arg(number));
        nameControl(item.value, QStringLiteral("ownFieldValue(%1)").arg(index), tr("Own field %1: value").arg(number));
        nameControl(item.hidden, QStringLiteral("ownFieldHidden(%1)").arg(index),
                    tr("Own field %1: hidden").arg(number));
        if (item.remove)
            nameControl(item.remove, QStringLiteral("removeOwnField(%1)").arg(index),
                        tr("Remove own field %1").arg(number));
    }
}

// A row goes with its text wiped: the window's wipe at its end no longer reaches it.
void RecordExtrasPanel::dropRow(QWidget* row) {
    wipeLineEdits(*row);
    row->hide();
    row->deleteLater();
}

void RecordExtrasPanel::setSecretClipboard(SecretClipboard& clipboard) {
    m_clipboard = &clipboard;
    for (OwnFieldRow& item : m_ownFields)
        if (auto* secret = qobject_cast<SecretLineEdit*>(item.value))
            secret->setSecretClipboard(&clipboard);
}

void RecordExtrasPanel::setChanged(const RecordIdentity& identity) {
    if (!changedLabel)
        return;
    changedLabel->setVisible(!identity.isEmpty());
    if (identity.isEmpty())
        return;
    const QDateTime changed = QDateTime::fromMSecsSinceEpoch(identity.lastChanged(), Qt::UTC).toLocalTime();
    changedLabel->setText(tr("Changed: %1").arg(QLocale().toString(changed, QLocale::ShortFormat)));
}

void RecordExtrasPanel::setCodeWidget(QWidget* widget) {
    if (m_codeWidget == widget)
        return;
    delete m_codeWidget;
    m_codeWidget = widget;
    if (widget) {
        codePlace->layout()->addWidget(widget);
        codePlace->show();
    } else {
        codePlace->hide();
    }
    rechainTabOrder();
}

RecordExtras RecordExtrasPanel::extras() const {
    RecordExtras extras;
    extras.oneTimeCode = m_oneTimeCode;
    // The box gives every line break as a line feed: notes shown and not changed come back as they were given, CR LF
    // included, so that a record only looked at stays unchanged.
    const QString notes = notesText(*notesBox);
    extras.notes = notes == m_notesShown ? m_notesGiven : notes;
    extras.webLocations = texts(m_webLocations);
    extras.ownFields.reserve(m_ownFields.size());
    for (const OwnFieldRow& item : m_ownFields)
        extras.ownFields.push_back({item.name->text(), item.value->text(), item.hidden->isChecked()});
    extras.tags = texts(m_tags);
    extras.ignoredInCheck = m_ignoredInCheck;
    return extras;
}

void RecordExtrasPanel::setExtras(const RecordExtras& extras) {
    m_building = true;
    m_oneTimeCode = extras.oneTimeCode;
    m_ignoredInCheck = extras.ignoredInCheck;
    // Hidden while the rows are built: a thousand rows are laid out once, not once each.
    const bool wasHidden = m_content->isHidden();
    m_content->hide();
    notesBox->setPlainText(extras.notes);
    m_notesGiven = extras.notes;
    m_notesShown = notesText(*notesBox);
    setTextRows(m_webLocations, extras.webLocations);
    while (!m_ownFields.empty()) {
        dropRow(m_ownFields.back().row);
        m_ownFields.pop_back();
    }
    for (const OwnField& field : extras.ownFields)
        addOwnFieldRow(field);
    setTextRows(m_tags, extras.tags);
    if (!wasHidden)
        m_content->show();
    m_building = false;
    rechainTabOrder();
}

void RecordExtrasPanel::clear() {
    wipeText(m_oneTimeCode);
    wipeText(m_notesGiven);
    wipeText(m_notesShown);
    wipePlainTextEdit(*notesBox);
    setExtras({});
}

void RecordExtrasPanel::chainTabOrder(QWidget* before) {
    m_before = before;
    rechainTabOrder();
}

void RecordExtrasPanel::rechainTabOrder() {
    if (m_building)
        return;
    QList<QWidget*> chain;
    // The code's row, or the controls in it that take the focus (an editor is a box and two buttons).
    if (m_codeWidget && (m_codeWidget->focusPolicy() & Qt::TabFocus))
        chain.append(m_codeWidget);
    else if (m_codeWidget)
        for (QWidget* control : m_codeWidget->findChildren<QWidget*>())
            if (control->focusPolicy() & Qt::TabFocus)
                chain.append(control);
    chain.append(notesBox);
    QWidget* last = notesBox; // the last control of the rows before each add button
    const auto addButton = [&](QPushButton* button) {
        if (!button)
            return;
        // The rows were made after the button and follow one another: the button moves after them (one move),
        // where putting the rows after it would move each of their controls.
        if (!tabReaches(last, button))
            QWidget::setTabOrder(last, button);
        chain.append(button);
        last = button;
    };
    const auto rows = [&](const QList<QWidget*>& controls) {
        for (QWidget* control : controls)
            if (control) {
                chain.append(control);
                last = control;
            }
    };
    for (const TextRow& item : m_webLocations.items)
        rows({item.box, item.remove});
    addButton(m_webLocations.add);
    for (const OwnFieldRow& item : m_ownFields)
        rows({item.name, item.value, item.hidden, item.remove});
    addButton(addOwnFieldButton);
    for (const TextRow& item : m_tags.items)
        rows({item.box, item.remove});
    addButton(m_tags.add);

    QWidget* previous = m_before;
    for (QWidget* widget : std::as_const(chain)) {
        if (previous && !tabReaches(previous, widget))
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

bool RecordExtrasPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        placeInWindow();
    return QScrollArea::eventFilter(watched, event);
}

void RecordExtrasPanel::placeInWindow() {
    const QRect room = m_window->rect().adjusted(0, 0, -kMargin, -kMargin);
    const QRect below(QPoint(m_described.left(), m_described.bottom() + 1 + kGap), room.bottomRight());
    const QRect beside(QPoint(m_described.right() + 1 + kGap, m_described.top()), room.bottomRight());
    if (below.height() < kMinimumHeight && beside.width() >= kMinimumWidth) {
        setGeometry(beside);
        return;
    }
    // Too small a window shows the panel's top; the window grows to show more.
    setGeometry(QRect(below.topLeft(),
                      QSize(std::max(below.width(), m_described.width()), std::max(below.height(), kMinimumHeight))));
}

QLabel* addExtrasNote(QWidget* window) {
    const QRect described = describedRect(window);
    QLabel* note = makeNote(window, "extrasNote",
                            QCoreApplication::translate(
                                "RecordExtrasPanel",
                                "Notes, more web locations, own fields and tags are kept once the book is protected "
                                "with a master password."));
    note->setGeometry(described.left(), described.bottom() + 1 + kGap, described.width(),
                      note->heightForWidth(described.width()));
    return note;
}

Record withExtras(Record fields, const RecordExtrasPanel* panel) {
    if (panel)
        fields.extras = panel->extras();
    return fields;
}
