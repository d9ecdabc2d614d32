#include "records/record_list_panel.h"

#include "platform/message_boxes.h"
#include "records/selection_state.h"
#include "store/record_file.h"

#include <QFont>

RecordListPanel::RecordListPanel(QWidget* parent)
    : QPlainTextEdit(parent) {
    QFont font(QStringLiteral("Courier"), 12);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The list is built by the program; typing into it would change nothing, so it only reads and scrolls.
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    setListText(QStringLiteral(" "));
}

void RecordListPanel::setListText(const QString& text) {
    m_text = text;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
}

void RecordListPanel::appendListText(const QString& text) {
    setListText(m_text + text);
}

QString recordListLine(int number, const QString& website) {
    return QLatin1Char(' ') + QString::number(number) + QStringLiteral("       ") + website + QStringLiteral("\r\n");
}

bool buildRecordList(RecordListPanel& panel, const QString& header, ListHeaderTiming timing, const RecordFile& file,
                     SelectionState& selection, MessageBoxes& messages) {
    const QString headerText = header + QStringLiteral("\r\n\r\n");
    if (timing == ListHeaderTiming::BeforeOpen)
        panel.setListText(headerText);

    // The lines are gathered first and shown once: the text is the same as growing the box line by line, without
    // redrawing it for every record of a long file.
    QString lines;
    int listed = 0;
    const StoreStatus status = file.readRecords([&](int number, const RecordLines& stored) {
        lines += recordListLine(number, stored.field(static_cast<int>(RecordField::Website)));
        listed = number;
    });

    const bool opened =
        status.ok() || listed > 0 ||
        (status.error().kind != StoreError::Kind::MissingFile && status.error().kind != StoreError::Kind::IoFailure);
    if (timing == ListHeaderTiming::AfterOpen && opened)
        panel.setListText(headerText + lines);
    else if (!lines.isEmpty())
        panel.appendListText(lines);

    if (!status.ok()) {
        messages.info(LIST_FAILURE_TEXT);
        return false;
    }
    selection.recordCount = listed;
    return true;
}
