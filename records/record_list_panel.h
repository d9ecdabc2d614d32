#pragma once

#include <QPlainTextEdit>
#include <QString>

class MessageBoxes;
class RecordFile;
class SelectionState;

// The numbered record list: a multi-line box with both scroll bars in 12-point "Courier", listing every record's
// number and website. Its text is kept exactly as built, lines ended by CR LF (listText()); the box shows it.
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

// Whether a window sets its list header before the data file is opened (edit-list and print windows) or only once
// it has opened (select window: with a missing file its panel keeps its initial " ").
enum class ListHeaderTiming { BeforeOpen, AfterOpen };

inline const QString SELECT_LIST_HEADER = QStringLiteral("Rec.No.  Name");
inline const QString EDIT_LIST_HEADER = QStringLiteral("Rec.No.   Name");
inline const QString LIST_FAILURE_TEXT = QStringLiteral("The Directory is empty.\r\n\r\nUse ADD NAME Option now");

// One line of the list: the number with a leading blank in place of a sign, seven blanks, the website, CR LF.
QString recordListLine(int number, const QString& website);

// Fills the panel: header + CR LF + CR LF, then one line per record, and on success sets recordCount to the number
// of records listed. On any failure the panel keeps what it holds, recordCount keeps its value, and the message
// LIST_FAILURE_TEXT is shown. Returns true on success.
bool buildRecordList(RecordListPanel& panel, const QString& header, ListHeaderTiming timing, const RecordFile& file,
                     SelectionState& selection, MessageBoxes& messages);
