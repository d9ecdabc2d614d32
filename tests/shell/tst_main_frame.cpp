#include "gui_frame.h"
#include "platform/child_window.h"
#include "platform/twips.h"
#include "records/add_window.h"
#include "shell/child_factory.h"
#include "shell/startup.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList kCommandNames = {
    QStringLiteral("xfrmhelp1"), QStringLiteral("xselect"), QStringLiteral("xadd"),
    QStringLiteral("xedit"),     QStringLiteral("xsort"),   QStringLiteral("xbook"),
    QStringLiteral("xsecurity"), QStringLiteral("xabout"),  QStringLiteral("xexit"),
};
const QStringList kCommandTexts = {
    QStringLiteral("Help"),  QStringLiteral("Select"), QStringLiteral("Add Name"), QStringLiteral("Edit/Delete Name"),
    QStringLiteral("Print"), QStringLiteral("Book"),   QStringLiteral("Security"), QStringLiteral("About"),
    QStringLiteral("Exit"),
};

// A child with the traits a test needs, standing in for windows of any kind.
class StubChild : public ChildWindow {
public:
    StubChild(ChildWindowTraits traits, bool ownMenu)
        : m_traits(std::move(traits)) {
        if (ownMenu)
            addExitCommand("xstub");
    }
    ChildWindowTraits traits() const override { return m_traits; }
    // Chooses its focus control in its constructor, as a window may.
    QLineEdit* focusBox() {
        if (!m_box) {
            m_box = new QLineEdit(this);
            m_box->setObjectName(QStringLiteral("focusBox"));
            m_box->setFocus();
        }
        return m_box;
    }

private:
    ChildWindowTraits m_traits;
    QLineEdit* m_box = nullptr;
};

// Like the welcome window: maximized, no control box, no menu of its own.
StubChild* maximizedPlainChild() {
    ChildWindowTraits traits;
    traits.caption = QStringLiteral("Stub");
    traits.clientTwips = QRect(0, 0, 3000, 2000);
    traits.maximized = true;
    traits.controlBox = false;
    traits.minimizeButton = false;
    return new StubChild(traits, false);
}

// Runs the program as it starts for real, then does what the scenario says once the frame is up.
int runScenario(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString scenario = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir dir;
    QFile agree(dir.path() + QStringLiteral("/agree.dat"));
    if (!agree.open(QIODevice::WriteOnly) || agree.write("yes\r\n") != 5)
        return 10;
    agree.close();

    QTimer::singleShot(0, &app, [scenario] {
        MainFrame* frame = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<MainFrame*>(w))
                frame = f;
        if (!frame)
            QCoreApplication::exit(11);
        else if (!frame->isOpen(ChildKind::Welcome))
            QCoreApplication::exit(14);
        else if (const QList<QSize> icon = frame->windowIcon().availableSizes();
                 !icon.contains(QSize(16, 16)) || !icon.contains(QSize(32, 32)) || !icon.contains(QSize(48, 48)))
            QCoreApplication::exit(16); // the program's icon, which every window carries
        else if (scenario == QLatin1String("none"))
            frame->findChild<QAction*>(QStringLiteral("xexit"))->trigger();
        else if (scenario == QLatin1String("about")) {
            frame->findChild<QAction*>(QStringLiteral("xfrmhelp1"))->trigger();
            frame->bringToFront(ChildKind::Welcome);
            frame->findChild<QAction*>(QStringLiteral("xabout"))->trigger();
            if (!frame->isOpen(ChildKind::About) || !frame->isOpen(ChildKind::Help))
                QCoreApplication::exit(15);
            else
                frame->findChild<QAction*>(QStringLiteral("xexit"))->trigger();
        } else {
            frame->findChild<QAction*>(QStringLiteral("xadd"))->trigger();
            if (!frame->isOpen(ChildKind::Add))
                QCoreApplication::exit(12);
            else if (scenario == QLatin1String("exit"))
                frame->findChild<QAction*>(QStringLiteral("xexit"))->trigger();
            else
                frame->close();
        }
    });
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(13); }); // the program did not end
    return runProgram(dir.path());
}

} // namespace

class TestMainFrame : public QObject {
    Q_OBJECT
private slots:
    void showsTheSevenCommandsInOrder();
    void childMenuReplacesTheCommandsWhileActive();
    void opensOneWindowPerKind();
    void commandsWithoutAWindowOpenNothing();
    void addWindowOpensNormalAtItsPlace();
    void childOfAMaximizedChildOpensMaximized();
    void windowWithItsOwnFocusIsPlacedFirst();
    void closeBoxFollowsTheControlBox();
    void windowButtonsFollowTheControlBox_data();
    void windowButtonsFollowTheControlBox();
    void endsTheProgram_data();
    void endsTheProgram();
};

void TestMainFrame::showsTheSevenCommandsInOrder() {
    GuiFrame gui;
    // The welcome window opens with the frame, maximized and active, and has no menu of its own.
    QMdiSubWindow* welcome = gui.frame().subWindow(ChildKind::Welcome);
    QVERIFY(welcome);
    QVERIFY(welcome->isMaximized());
    QCOMPARE(gui.frame().mdiArea()->currentSubWindow(), welcome);
    QCOMPARE(gui.frame().mdiArea()->subWindowList().size(), 1);
    QCOMPARE(gui.frame().windowTitle(), QStringLiteral("MDIForm1 - [Welcome]"));
    QCOMPARE(gui.menuNames(), kCommandNames);
    QCOMPARE(gui.menuTexts(), kCommandTexts);
    // The seven commands sit on the bar, no submenus; "Book" and "Security" alone are menus.
    const QStringList menus = {QStringLiteral("xbook"), QStringLiteral("xsecurity")};
    for (QAction* action : gui.frame().menuBar()->actions())
        QVERIFY2(!action->menu() == !menus.contains(action->objectName()), qPrintable(action->objectName()));
}

void TestMainFrame::childMenuReplacesTheCommandsWhileActive() {
    GuiFrame gui;
    gui.clickMenu(QStringLiteral("xadd"));
    QVERIFY(gui.frame().isOpen(ChildKind::Add));
    QVERIFY(gui.frame().subWindow(ChildKind::Add)->isMaximized()); // over the maximized welcome window
    QCOMPARE(gui.menuNames(), QStringList{QStringLiteral("xform8")});
    QCOMPARE(gui.menuTexts(), QStringList{QStringLiteral("Exit")});

    // The welcome window, without a menu of its own, brings the seven back while it is active.
    gui.frame().bringToFront(ChildKind::Welcome);
    QCOMPARE(gui.menuNames(), kCommandNames);
    gui.frame().bringToFront(ChildKind::Add);
    QCOMPARE(gui.menuNames(), QStringList{QStringLiteral("xform8")});

    gui.clickMenu(QStringLiteral("xform8"));
    QVERIFY(!gui.frame().isOpen(ChildKind::Add));
    QCOMPARE(gui.frame().mdiArea()->currentSubWindow(), gui.frame().subWindow(ChildKind::Welcome));
    QCOMPARE(gui.menuNames(), kCommandNames);

    gui.closeAllChildren(); // the last child gone: the seven stay
    QCOMPARE(gui.menuNames(), kCommandNames);
}

void TestMainFrame::opensOneWindowPerKind() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.clickMenu(QStringLiteral("xadd"));
    auto* form = gui.child<AddWindow>(ChildKind::Add);
    QVERIFY(form);
    auto* website = form->findChild<QLineEdit*>(QStringLiteral("Text1(0)"));
    QTest::keyClicks(website, QStringLiteral("typed"));

    // Another child comes forward so the frame's commands show again; "Add Name" once more changes nothing.
    QVERIFY(gui.frame().hostChild(ChildKind::Welcome, maximizedPlainChild()));
    QMdiSubWindow* front = gui.frame().mdiArea()->currentSubWindow();
    gui.clickMenu(QStringLiteral("xadd"));
    QCOMPARE(gui.frame().mdiArea()->subWindowList().size(), 2);
    QCOMPARE(gui.child<AddWindow>(ChildKind::Add), form);
    QCOMPARE(website->text(), QStringLiteral("typed"));
    QCOMPARE(gui.frame().mdiArea()->currentSubWindow(), front); // not brought forward

    // A second window of an open kind is refused and deleted.
    QPointer<ChildWindow> second = maximizedPlainChild();
    QVERIFY(!gui.frame().hostChild(ChildKind::Welcome, second));
    QVERIFY(second.isNull());
}

void TestMainFrame::commandsWithoutAWindowOpenNothing() {
    const QList<std::pair<QString, ChildKind>> commands = {
        {QStringLiteral("xfrmhelp1"), ChildKind::Help}, {QStringLiteral("xselect"), ChildKind::Select},
        {QStringLiteral("xadd"), ChildKind::Add},       {QStringLiteral("xedit"), ChildKind::EditList},
        {QStringLiteral("xsort"), ChildKind::Print},    {QStringLiteral("xabout"), ChildKind::About},
    };
    GuiFrame gui;
    for (const auto& [name, kind] : commands) {
        std::unique_ptr<ChildWindow> built(createChild(kind, gui.frame().context()));
        if (built)
            continue; // this command has its window
        gui.closeAllChildren();
        gui.clickMenu(name);
        QVERIFY2(gui.frame().mdiArea()->subWindowList().isEmpty(), qPrintable(name));
        QCOMPARE(gui.menuNames(), kCommandNames);
    }
}

void TestMainFrame::addWindowOpensNormalAtItsPlace() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.clickMenu(QStringLiteral("xadd"));
    QMdiSubWindow* sub = gui.frame().subWindow(ChildKind::Add);
    QVERIFY(sub);
    QVERIFY(!sub->isMaximized());
    QCOMPARE(sub->windowTitle(), QStringLiteral("Add"));
    QCOMPARE(sub->pos(), twipsPoint(60, 750));
    QCOMPARE(sub->widget()->size(), twipsSize(4680, 3090));
    QCOMPARE(gui.frame().mdiArea()->currentSubWindow(), sub);
}

void TestMainFrame::childOfAMaximizedChildOpensMaximized() {
    GuiFrame gui;
    gui.closeAllChildren();
    QVERIFY(gui.frame().hostChild(ChildKind::Welcome, maximizedPlainChild()));
    QVERIFY(gui.frame().subWindow(ChildKind::Welcome)->isMaximized());
    gui.clickMenu(QStringLiteral("xadd"));
    QMdiSubWindow* add = gui.frame().subWindow(ChildKind::Add);
    QVERIFY(add);
    QVERIFY(add->isMaximized());
    QCOMPARE(add->widget()->size(), gui.frame().mdiArea()->viewport()->size());
    QCOMPARE(gui.menuNames(), QStringList{QStringLiteral("xform8")});

    // Restored, it has its own place and size.
    add->showNormal();
    QCOMPARE(add->pos(), twipsPoint(60, 750));
    QCOMPARE(add->widget()->size(), twipsSize(4680, 3090));
}

void TestMainFrame::windowWithItsOwnFocusIsPlacedFirst() {
    GuiFrame gui;
    gui.closeAllChildren();
    ChildWindowTraits traits;
    traits.caption = QStringLiteral("Focused");
    traits.clientTwips = QRect(60, 750, 4680, 3090);
    traits.controlBox = true;

    auto* normal = new StubChild(traits, true);
    QLineEdit* box = normal->focusBox();
    QVERIFY(gui.frame().hostChild(ChildKind::Select, normal));
    QMdiSubWindow* sub = gui.frame().subWindow(ChildKind::Select);
    QVERIFY(!sub->isMaximized());
    QCOMPARE(sub->pos(), twipsPoint(60, 750));
    QCOMPARE(normal->size(), twipsSize(4680, 3090));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));

    // Opened over a maximized child it fills the area, and keeps its own place for when it is restored.
    gui.closeAllChildren();
    QVERIFY(gui.frame().hostChild(ChildKind::Welcome, maximizedPlainChild()));
    auto* maximized = new StubChild(traits, true);
    box = maximized->focusBox();
    QVERIFY(gui.frame().hostChild(ChildKind::Select, maximized));
    sub = gui.frame().subWindow(ChildKind::Select);
    QVERIFY(sub->isMaximized());
    QCOMPARE(maximized->size(), gui.frame().mdiArea()->viewport()->size());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
    sub->showNormal();
    QCOMPARE(sub->pos(), twipsPoint(60, 750));
    QCOMPARE(maximized->size(), twipsSize(4680, 3090));
}

// Only a window with a control box has window buttons; the others show none, neither on their frame nor, maximized,
// in the menu bar's corner, where restoring one would un-maximize every child.
void TestMainFrame::windowButtonsFollowTheControlBox_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("buttons");
    QTest::newRow("welcome") << int(ChildKind::Welcome) << false;
    QTest::newRow("help") << int(ChildKind::Help) << false;
    QTest::newRow("select") << int(ChildKind::Select) << false;
    QTest::newRow("view") << int(ChildKind::View) << false;
    QTest::newRow("edit list") << int(ChildKind::EditList) << false;
    QTest::newRow("edit") << int(ChildKind::Edit) << false;
    QTest::newRow("print") << int(ChildKind::Print) << false;
    QTest::newRow("about") << int(ChildKind::About) << false;
    QTest::newRow("add keeps its control box") << int(ChildKind::Add) << true;
}

void TestMainFrame::windowButtonsFollowTheControlBox() {
    QFETCH(int, kind);
    QFETCH(bool, buttons);
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords({makeRecord(QStringLiteral("Bank"))});
    gui.frame().context().selection.selectedRecord = 1;
    gui.frame().openChild(ChildKind(kind));
    QMdiSubWindow* sub = gui.frame().subWindow(ChildKind(kind));
    QVERIFY(sub);
    const Qt::WindowFlags flags = sub->windowFlags();
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), buttons);
    QCOMPARE(bool(flags & Qt::WindowMaximizeButtonHint), buttons);
    QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), buttons);
    sub->showMaximized();
    QApplication::processEvents();
    QWidget* corner = gui.frame().menuBar()->cornerWidget(Qt::TopRightCorner);
    QCOMPARE(corner && corner->isVisible(), buttons);
}

void TestMainFrame::closeBoxFollowsTheControlBox() {
    GuiFrame gui;
    gui.closeAllChildren();
    QVERIFY(gui.frame().hostChild(ChildKind::Welcome, maximizedPlainChild()));
    gui.clickMenu(QStringLiteral("xadd"));
    const Qt::WindowFlags plain = gui.frame().subWindow(ChildKind::Welcome)->windowFlags();
    QVERIFY(!(plain & Qt::WindowSystemMenuHint));
    QVERIFY(!(plain & Qt::WindowCloseButtonHint));
    QVERIFY(!(plain & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(plain & Qt::WindowMaximizeButtonHint));
    const Qt::WindowFlags add = gui.frame().subWindow(ChildKind::Add)->windowFlags();
    QVERIFY(add & Qt::WindowSystemMenuHint);
    QVERIFY(add & Qt::WindowCloseButtonHint);

    // The keyboard closes AddWindow by its control box, but not a window without one.
    QMdiSubWindow* plainSub = gui.frame().subWindow(ChildKind::Welcome);
    gui.frame().mdiArea()->setActiveSubWindow(plainSub);
    QTest::keyClick(plainSub, Qt::Key_F4, Qt::ControlModifier);
    QTest::keyClick(plainSub, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(gui.frame().isOpen(ChildKind::Welcome));
    QMdiSubWindow* addSub = gui.frame().subWindow(ChildKind::Add);
    gui.frame().mdiArea()->setActiveSubWindow(addSub);
    QTest::keyClick(addSub, Qt::Key_F4, Qt::ControlModifier);
    QVERIFY(!gui.frame().isOpen(ChildKind::Add));
    QVERIFY(gui.frame().isVisible());
}

void TestMainFrame::endsTheProgram_data() {
    QTest::addColumn<QString>("scenario");
    QTest::newRow("Exit with the welcome window open") << QStringLiteral("none");
    QTest::newRow("Exit with the help and about windows open") << QStringLiteral("about");
    QTest::newRow("Exit with the add window open") << QStringLiteral("exit");
    QTest::newRow("closing the frame with the add window open") << QStringLiteral("close");
}

// In a process of its own, as the program runs: a crash while the frame is torn down shows as a signal or a
// non-zero exit code.
void TestMainFrame::endsTheProgram() {
    QFETCH(QString, scenario);
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--scenario"), scenario});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

int main(int argc, char* argv[]) {
    if (argc == 3 && qstrcmp(argv[1], "--scenario") == 0)
        return runScenario(argc, argv);
    QApplication app(argc, argv);
    TestMainFrame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_frame.moc"
