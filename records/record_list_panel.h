#pragma once

#include <QPlainTextEdit>
#include <QString>

// The numbered record list: a multi-line box with both scroll bars in 12-point "Courier", listing every record's
// number and website. It only holds and shows its text, kept exactly as given, lines ended by CR LF (listText());
// the list windows fill it.
class RecordListPanel : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RecordListPanel(QWidget* parent = nullptr);

    // The exact text of the list, CR LF line ends included. Starts as " " (one blank).
    const QString& listText() const { return m_text; }
    void setListText(const QString& text);
    void appendListText(const QString& text);

private:
    QString m_text;
};
