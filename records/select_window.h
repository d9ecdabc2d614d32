#pragma once

#include "records/list_window.h"

#include <QList>
#include <QPoint>
#include <QStringList>

struct AppContext;

// The select window: lists every record with its number and opens the view of the one whose number is
// typed in.
class SelectWindow : public ListWindow {
    Q_OBJECT
public:
    explicit SelectWindow(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;

    // One number written on the window's background by Continue, at its place in pixels from the client corner.
    struct WrittenItem {
        QPoint position;
        QString text;
    };
    // What Continue wrote since the window was last repainted for real (resized, hidden and shown again).
    const QList<WrittenItem>& writtenItems() const { return m_written; }
    // The same, one text per written line, each value at its print zone as character columns (" 2.9          3 ").
    QStringList writtenLines() const;
    // Where the next line will be written, in pixels from the top; it keeps moving down after the text is gone.
    int textPositionY() const { return m_textY; }
    // The width of one print zone in pixels: 14 average character widths of the window's font.
    int printZoneWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void viewRecord();
    // Writes the values at the current text position, each in the next print zone, then moves down one line.
    void printValues(const QList<double>& values);

    QList<WrittenItem> m_written;
    int m_textY = 0;
};

// A number as written on a window: a blank in place of a plus sign, the number, one trailing blank
// (2.9 -> " 2.9 ", -1 -> "-1 ").
QString printedNumber(double value);
