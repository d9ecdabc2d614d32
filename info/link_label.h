#pragma once

#include <QLabel>

class DesktopOpener;

// A web address shown as a link: blue, underlined, sized to its text. A click, or Enter or Space while it has the
// focus (Tab reaches it), hands the shown text, exactly, to the desktop's default opener; whether the desktop took
// it is not the program's concern.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(DesktopOpener& desktop, QWidget* parent = nullptr);

    // Shows the address in the link's look, in the label's current font.
    void prepare(const QString& address);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void open();

    DesktopOpener& m_desktop;
    bool m_pressed = false;
};
