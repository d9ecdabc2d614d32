#include "gui_frame.h"

#include "gui_modal_driver.h"

#include "platform/accessibility.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QtTest>

GuiFrame::GuiFrame(LinePrinter* printerInUse, PrintProgress* progressInUse,
                   const std::function<void(GuiFrame&)>& beforeShow)
    : m_modalGuard(ModalDriver::guard()) {
    // Before the frame, so that its boxes get the program's accessible interfaces, as in the program.
    installAccessibility();
    m_frame = std::make_unique<MainFrame>(store.dir(), PlatformServices{boxes, printerInUse ? *printerInUse : printer,
                                                                        progressInUse ? *progressInUse : progress,
                                                                        clock, desktop, keyValues, launcher, clipboard,
                                                                        files, strength, capsLock, TEST_KDF_COST});
    if (beforeShow)
        beforeShow(*this);
    m_frame->resize(1000, 750);
    m_frame->show();
    m_frame->activateWindow();
    // A frame that asks for a master password as it opens is not the active window while it asks.
    if (beforeShow)
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    else
        QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
}

GuiFrame::~GuiFrame() = default;

void GuiFrame::clickMenu(const QString& name) {
    QMenuBar* bar = m_frame->menuBar();
    auto* action = bar->findChild<QAction*>(name);
    if (!action) // a child's own command belongs to the child, not to the menu bar
        action = m_frame->findChild<QAction*>(name);
    QVERIFY2(action, qPrintable(QStringLiteral("no command %1").arg(name)));
    QVERIFY2(action->isVisible(), qPrintable(QStringLiteral("command %1 is not shown").arg(name)));
    const QRect place = bar->actionGeometry(action);
    QVERIFY2(!place.isEmpty(), qPrintable(QStringLiteral("command %1 has no place on the menu bar").arg(name)));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, place.center());
}

QStringList GuiFrame::menuNames() const {
    QStringList names;
    for (QAction* action : m_frame->menuBar()->actions())
        if (action->isVisible())
            names.append(action->objectName());
    return names;
}

QStringList GuiFrame::menuTexts() const {
    QStringList texts;
    for (QAction* action : m_frame->menuBar()->actions())
        if (action->isVisible())
            texts.append(action->text());
    return texts;
}

void GuiFrame::closeAllChildren() {
    m_frame->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_frame->mdiArea()->subWindowList().isEmpty());
}

MessageBoxAnswerer::MessageBoxAnswerer(QList<QMessageBox::StandardButton> presses)
    : m_presses(std::move(presses)) {
    ++toldModalAnswerers();
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    m_timer.start(10);
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    --toldModalAnswerers();
}

void MessageBoxAnswerer::poll() {
    QWidget* window = QApplication::activeModalWidget();
    if (!window || !window->isVisible() || window == m_last.data())
        return;
    auto* box = qobject_cast<QMessageBox*>(window);
    if (!box || m_presses.isEmpty()) {
        failOnUnexpectedWindow(window);
        return;
    }
    m_last = box;
    seen.append({box->windowTitle(), box->text(), box->standardButtons()});
    const QMessageBox::StandardButton press = m_presses.takeFirst();
    if (QAbstractButton* button = box->button(press))
        button->click();
    else
        box->reject(); // a box without the expected button: close it, the test sees what it showed
}
