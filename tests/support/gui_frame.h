#pragma once

#include "gui_message_boxes.h"
#include "gui_platform.h"
#include "gui_printer.h"
#include "gui_security.h"
#include "shell/main_frame.h"
#include "store_fixture.h"

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class ModalDriver;

// The real frame on a fresh temporary data directory, shown and active, speaking through recording message boxes
// to a recording printer and progress box (or to the ones given), with the clock stopped, a fixed strength estimate,
// Caps Lock as the test sets it, file choosers that answer from a queue and small key-derivation costs. A modal
// window that comes up while no ModalDriver or MessageBoxAnswerer is alive fails the test and is closed
// (failOnUnexpectedWindow). beforeShow runs before the frame is shown (to place a book the frame finds as it opens,
// or to set a stand-in).
class GuiFrame {
public:
    explicit GuiFrame(LinePrinter* printerInUse = nullptr, PrintProgress* progressInUse = nullptr,
                      const std::function<void(GuiFrame&)>& beforeShow = {});
    ~GuiFrame();

    MainFrame& frame() { return *m_frame; }
    QString dir() const { return store.dir(); }

    // Clicks the menu-bar command with that object name, as a person would; fails the test when it is not shown.
    void clickMenu(const QString& name);
    // The object names and the texts of the commands the menu bar shows, in order.
    QStringList menuNames() const;
    QStringList menuTexts() const;

    // Closes every child, the ones the frame opened at start-up included, so a test starts from an empty frame.
    void closeAllChildren();

    template <typename W> W* child(ChildKind kind) const { return qobject_cast<W*>(m_frame->child(kind)); }

    StoreFixture store;
    RecordingMessageBoxes boxes;
    RecordingPrinter printer;
    RecordingPrintProgress progress;
    FixedClock clock;
    RecordingDesktopOpener desktop;
    FakeKeyValues keyValues;
    RecordingLauncher launcher;
    RecordingSecretClipboard clipboard;
    FakeStrengthMeter strength;
    FakeCapsLock capsLock;
    ScriptedFileChooser files;

private:
    std::unique_ptr<ModalDriver> m_modalGuard;
    std::unique_ptr<MainFrame> m_frame;
};

// Answers real modal QMessageBoxes as they come up, by polling QApplication::activeModalWidget(), pressing the
// queued buttons in turn and noting what each box showed. A box beyond the queue, or a modal window that is not a
// message box, fails the test and is closed (failOnUnexpectedWindow); so it is not used together with a ModalDriver.
class MessageBoxAnswerer : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QString caption;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    explicit MessageBoxAnswerer(QList<QMessageBox::StandardButton> presses);
    ~MessageBoxAnswerer() override;
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    QList<Seen> seen;
    bool done() const { return m_presses.isEmpty(); }

private:
    void poll();

    QList<QMessageBox::StandardButton> m_presses;
    QPointer<QMessageBox> m_last;
    QTimer m_timer;
};
