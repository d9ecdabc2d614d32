#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QString>

class QPainter;

#include <vector>

// The numbered record list: a read-only multi-line text with both scroll bars in 12-point "Courier", listing every
// record's number and website under the window's header and an empty line. It keeps the text exactly as given and an
// index of where each line starts; only the lines in view are laid out and painted, so a list of any length opens
// about as quickly as a short one.
// One line, the chosen line, carries the caret: a click, the arrow and page keys, or the first letters of a website
// choose a record's line, and the panel says which record (recordChosen); a double click or Enter on it acts on that
// record (recordActivated). To assistive technology the panel is the multi-line text "Records", with LF line ends,
// read line by line as the chosen line moves (RecordListAccessible).
class RecordListPanel : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit RecordListPanel(QWidget* parent = nullptr);
    ~RecordListPanel() override; // wipes the list's text where it holds the only copy

    // The exact text of the list, CR LF line ends included. Starts as " " (one blank).
    const QString& listText() const { return m_text; }
    void setListText(QString text);
    void appendListText(const QString& text);

    // Lines as shown: a line end is CR LF (or a lone LF); a text ended by a line end shows an empty last line.
    int lineCount() const { return static_cast<int>(m_starts.size()); }
    QStringView lineText(int line) const; // without its line end

    // The shown text, each line end one LF: what assistive technology reads. Offsets below count in it.
    QString toPlainText() const { return plainText(0, plainLength()); }
    QString plainText(int start, int end) const; // the part from start to end, clamped to the text
    int plainLength() const { return m_plainLength; }
    int plainLineStart(int line) const { return m_plainStarts[static_cast<std::size_t>(line)]; }
    int plainLineAt(int offset) const; // the line holding the offset; the length belongs to the last line

    // The record a line lists (1 for the line after the empty one), or 0 for the header, the empty line and lines
    // that list none.
    int recordOfLine(int line) const;
    int chosenLine() const { return m_chosen; } // -1 while no line is chosen
    int chosenRecord() const { return m_chosen < 0 ? 0 : recordOfLine(m_chosen); }
    // Chooses the line of a record and scrolls it into view, as a click on it would; false when none lists it.
    bool chooseRecord(int number);

    // The line at a point of the viewport, or -1 above the first and below the last line.
    int lineAtPoint(const QPoint& viewportPoint) const;
    // A line's place in the viewport's coordinates (it may lie outside the part in view).
    QRect lineRect(int line) const;
    // Where the lines' text starts, in the viewport's coordinates, as scrolled.
    int textX() const;
    void scrollToLine(int line);

    // The characters measured for the list's width and drawn, since the panel was made: a long line costs what
    // shows of it, not its whole length.
    qint64 charactersMeasured() const { return m_charactersMeasured; }
    qint64 charactersDrawn() const { return m_charactersDrawn; }

signals:
    void recordChosen(int number);
    void recordActivated(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void indexFrom(int line);
    int lineLength(int line) const;
    void updateScrollBars();
    qint64 lineWidth(int line) const;
    int cellWidth() const;
    void drawLine(QPainter& painter, int line, int baseline) const;
    int visibleLines() const;
    void chooseLine(int line);
    // The record line nearest to a line (the first or the last record's line outside them); -1 when none.
    int recordLineNear(int line) const;
    int firstRecordLine() const;
    int lastRecordLine() const;
    void typeAhead(const QString& typed);

    QString m_text;                    // exactly as given
    std::vector<int> m_starts{0};      // where each line starts in m_text
    std::vector<int> m_plainStarts{0}; // where each line starts in the shown text (LF line ends)
    int m_plainLength = 0;
    int m_widestLine = 0; // the line with the most characters, for the horizontal scroll range
    int m_chosen = -1;
    mutable qint64 m_charactersMeasured = 0;
    mutable qint64 m_charactersDrawn = 0;
    QString m_typed; // the letters typed within the last second
    QElapsedTimer m_typedTimer;
};
