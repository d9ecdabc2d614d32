#pragma once

#include <QString>

// The desktop's default opener for web addresses. Tests put a recording stand-in in its place.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;

    // Asks the desktop to open the address with its default handler, as given; does not wait for it. False when
    // the desktop did not take it; the program's links ignore that.
    virtual bool open(const QString& address) = 0;
};

// The real opener: QDesktopServices, which hands the address to xdg-open on an X11 or Wayland desktop.
class QtDesktopOpener : public DesktopOpener {
public:
    bool open(const QString& address) override;
};
