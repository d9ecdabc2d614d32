#include "records/record_list_panel.h"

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
