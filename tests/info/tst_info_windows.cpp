/*
 * Drives the welcome, help and about windows through menu clicks, the mouse and keys, then checks
 * what is on screen and what went out to the desktop, the message boxes and the program launcher.
 * A test with windows builds its own GuiFrame, whose desktop, boxes, keyValues and launcher
 * members are set up before the action and read back after it. Tests with a table take their rows
 * from the slot of the same name ending in _data. The last two tests need no window: one calls
 * GetKeyValue on a fake source, the other runs the real launcher against a temporary directory on
 * PATH.
 */
#include "gui_frame.h"
#include "gui_windows_helpers.h"
#include "info/about_window.h"
#include "info/help_window.h"
#include "info/link_label.h"
#include "info/maker.h"
#include "info/welcome_window.h"
#include "platform/system_info.h"
#include "platform/twips.h"
#include "platform/window_style.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The frame's menu bar: its seven commands and the "Book" and "Security" menus.
const QStringList kFrameMenus =
    QStringList{QStringLiteral("xfrmhelp1"), QStringLiteral("xselect"), QStringLiteral("xadd"),
                QStringLiteral("xedit"),     QStringLiteral("xsort"),   QStringLiteral("xbook"),
                QStringLiteral("xsecurity"), QStringLiteral("xabout"),  QStringLiteral("xexit")};

// The two places System Info looks in. The first key's PATH value names the program itself. The
// second key's MSINFO value names a folder, to which \MSINFO32.EXE is added.
const QString kSysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kSysInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// The frame's children, oldest first.
QList<QMdiSubWindow*> childrenInOrder(GuiFrame& gui) {
    // Creation order stays put when a child is activated, so the last entry is the newest window,
    // whichever one is in front.
    return gui.frame().mdiArea()->subWindowList(QMdiArea::CreationOrder);
}

// A failed check in here returns from this helper alone, and the calling test goes on with its
// next statement. Position is left to the caller, because the link's size comes from its text and
// not from a fixed rectangle.
void verifyLink(LinkLabel* link, const QString& address) {
    QVERIFY(link);
    QCOMPARE(link->text(), address);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QVERIFY(link->font().underline());
    QCOMPARE(link->size(), link->sizeHint()); // its size follows its text
}

// Clicks the frame's own about command, so that command must be on the menu bar at the time.
// Callers check the result for null before using it.
AboutWindow* openAbout(GuiFrame& gui) {
    gui.clickMenu(QStringLiteral("xabout"));
    return gui.child<AboutWindow>(ChildKind::About);
}

} // namespace

// Each private slot is run by Qt Test as a test of its own, apart from the _data slots, which are
// called to fill the table for the slot they are named after.
class TestInfoWindows : public QObject {
    Q_OBJECT
private slots:
    void welcomeWindowAfterStartUp();
    void helpWindow();
    void helpLinkHandsItsCaptionToTheDesktop();
    void aboutWindowAsItOpens();
    void aboutReplacesTheWelcomeWindowAndNoOther();
    void okKeys_data();
    void okKeys();
    void linksOpenByKeyboard_data();
    void linksOpenByKeyboard();
    void systemInfo_data();
    void systemInfo();
    void getKeyValue_data();
    void getKeyValue();
    void realLauncherFindsAndStartsATool();
};

void TestInfoWindows::welcomeWindowAfterStartUp() {
    GuiFrame gui;
    // No menu was clicked: the window must already be there once the frame is up.
    auto* welcome = gui.child<WelcomeWindow>(ChildKind::Welcome);
    QVERIFY(welcome);
    QCOMPARE(welcome->versionLabel->text(), QStringLiteral("Version 1.0.0"));

    // The title, the maximized state and the window flags belong to the MDI subwindow around the
    // content widget, while colours and fonts are read from the content widget itself.
    QMdiSubWindow* sub = gui.frame().subWindow(ChildKind::Welcome);
    QCOMPARE(sub->windowTitle(), QStringLiteral("Welcome"));
    QVERIFY(sub->isMaximized());
    QVERIFY(!(sub->windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!(sub->windowFlags() & Qt::WindowMinimizeButtonHint));
    QCOMPARE(backgroundOf(welcome), QColor(192, 255, 255));
    QCOMPARE(welcome->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(welcome->font().pointSizeF(), 20.25);

    QCOMPARE(welcome->titleLabel->text(), QStringLiteral("Varnolet"));
    // Expected places are in twips, at 15 to the pixel: 3840 by 1080 is pixel 256, 72.
    verifyLabelPlaced(welcome->titleLabel, QRect(3840, 1080, 8535, 1215));
    QCOMPARE(welcome->titleLabel->font().pointSizeF(), 48.0);
    QVERIFY(welcome->titleLabel->font().bold() && welcome->titleLabel->font().italic());
    QVERIFY(welcome->titleLabel->alignment() & Qt::AlignHCenter);
    verifyLabelPlaced(welcome->versionLabel, QRect(5880, 7440, 4455, 495));
    QCOMPARE(welcome->versionLabel->font().pointSizeF(), 22.5);
    QVERIFY(welcome->versionLabel->alignment() & Qt::AlignHCenter);
    QCOMPARE(welcome->copyrightLabel->text(), MAKER_COPYRIGHT);
    verifyLabelPlaced(welcome->copyrightLabel, QRect(5640, 8520, 5175, 495));
    QCOMPARE(welcome->makerLabel->text(), MAKER_NAME);
    verifyLabelPlaced(welcome->makerLabel, QRect(6120, 9600, 3735, 495));
    QCOMPARE(welcome->makerLabel->font().pointSizeF(), 14.25);

    // The picture at its own size, cut to its box, the one control that takes the focus.
    QCOMPARE(welcome->picture->geometry(), twipsRect(6240, 2640, 3615, 3015));
    // The box of 3615 by 3015 twips is 241 by 201 pixels, so a picture 203 pixels high loses its
    // last rows instead of being scaled down.
    QCOMPARE(welcome->picture->pixmap().size(), QSize(239, 203));
    QVERIFY(!welcome->picture->hasScaledContents());
    // Focus arrives through the event loop, so this keeps trying for a while instead of comparing
    // once.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(welcome->picture));
    // Where the focus is, a screen reader hears the program's name and the window's texts.
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(welcome->picture);
    QVERIFY(picture);
    QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("Varnolet"));
    // Both texts go into one arg call, which fills the two places in a single pass, so a percent
    // sign inside the first text could not be taken for a place.
    QCOMPARE(picture->text(QAccessible::Description),
             QStringLiteral("Varnolet, Version 1.0.0, %1, %2").arg(MAKER_COPYRIGHT, MAKER_NAME));
}

void TestInfoWindows::helpWindow() {
    GuiFrame gui;
    gui.clickMenu(QStringLiteral("xfrmhelp1"));
    auto* help = gui.child<HelpWindow>(ChildKind::Help);
    QVERIFY(help);
    QMdiSubWindow* sub = gui.frame().subWindow(ChildKind::Help);
    QCOMPARE(sub->windowTitle(), QStringLiteral("Help 1 -- General Information."));
    QVERIFY(sub->isMaximized());
    QVERIFY(!(sub->windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(backgroundOf(help), QColor(Qt::white));
    QCOMPARE(help->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(help->font().pointSizeF(), 12.0);
    QVERIFY(help->font().bold());

    QCOMPARE(help->softwareLabel->text(), QStringLiteral("2. Other software is available at:  "));
    verifyLabelPlaced(help->softwareLabel, QRect(1680, 2280, 4215, 375));
    verifyLink(help->softwareLink, MAKER_SOFTWARE_ADDRESS);
    // At its place, or just after the item's text where that is wider.
    QCOMPARE(help->softwareLink->y(), twipsToPixels(2280));
    QVERIFY(help->softwareLink->x() >= twipsToPixels(6000));
    QVERIFY(help->softwareLink->x() > help->softwareLabel->geometry().right());
    // The x is the larger of two values. 6000 twips is pixel 400, and the label starts at 1680
    // twips, pixel 112, so a label up to 288 pixels wide leaves the link at 400 and a wider one
    // pushes it on. QRect::right() is the last pixel inside the label, hence the + 1.
    QVERIFY(help->softwareLink->x() == twipsToPixels(6000) ||
            help->softwareLink->x() == help->softwareLabel->geometry().right() + 1);
    QCOMPARE(backgroundOf(help->softwareLink), titleTextColour());
    QVERIFY(help->designerLabel->text().startsWith(QStringLiteral("3. ")));
    verifyLabelPlaced(help->designerLabel, QRect(1680, 2760, 8055, 375));
    QCOMPARE(help->questionsLabel->text(), QStringLiteral("4. Direct all questions to:"));
    verifyLabelPlaced(help->questionsLabel, QRect(1680, 3360, 5415, 255));
    // The two lists run in step: entry i gives the label, its text and its row. Rows are 360 twips
    // apart, so they start at pixels 264, 288, 312 and 336, and a new line has to go into both
    // lists at the same index.
    const QList<QLabel*> address = {help->makerLabel, help->streetLabel, help->townLabel, help->telephoneLabel};
    const QStringList lines = {MAKER_NAME, MAKER_STREET, MAKER_TOWN, MAKER_TELEPHONE};
    for (int i = 0; i < address.size(); ++i) {
        QCOMPARE(address[i]->text(), lines[i]);
        QCOMPARE(address[i]->pos(), twipsPoint(3000, 3960 + 360 * i));
        QVERIFY(address[i]->font().italic() && address[i]->font().bold());
        QCOMPARE(address[i]->font().pointSizeF(), 12.0);
    }

    // Its one command replaces the frame's while it is active, and closes it.
    verifyOnlyExitCommand(gui, QStringLiteral("mnuExit"));
    gui.clickMenu(QStringLiteral("mnuExit"));
    QVERIFY(!gui.frame().isOpen(ChildKind::Help));
    // Opening help leaves the welcome window open, unlike opening the about window, which closes
    // it.
    QVERIFY(gui.frame().isOpen(ChildKind::Welcome));
}

void TestInfoWindows::helpLinkHandsItsCaptionToTheDesktop() {
    GuiFrame gui;
    // Must be set before the click, as the answer is used while the click is handled. With the
    // refusal in place, the empty list of boxes below shows that no message follows it.
    gui.desktop.result = false; // a refusal goes unnoticed
    gui.clickMenu(QStringLiteral("xfrmhelp1"));
    auto* help = gui.child<HelpWindow>(ChildKind::Help);
    QVERIFY(help);
    QTest::mouseClick(help->softwareLink, Qt::LeftButton);
    QCOMPARE(gui.desktop.opened, QStringList{help->softwareLink->text()});
    QCOMPARE(gui.boxes.shown, QStringList{});

    // A press that ends outside the link is no click; nor is the right button.
    QTest::mousePress(help->softwareLink, Qt::LeftButton);
    // The point lies above and to the left of the link's own corner, so the release falls outside
    // it.
    QTest::mouseRelease(help->softwareLink, Qt::LeftButton, {}, QPoint(-5, -5));
    QTest::mouseClick(help->softwareLink, Qt::RightButton);
    // The one entry is still that of the first click, so neither the abandoned press nor the right
    // button added another.
    QCOMPARE(gui.desktop.opened.size(), 1);
}

void TestInfoWindows::aboutWindowAsItOpens() {
    GuiFrame gui;
    AboutWindow* about = openAbout(gui);
    QVERIFY(about);
    QMdiSubWindow* sub = gui.frame().subWindow(ChildKind::About);
    QCOMPARE(sub->windowTitle(), QStringLiteral("About Varnolet"));
    QVERIFY(!sub->isMaximized());
    const Qt::WindowFlags flags = sub->windowFlags();
    // The three flags are tested as one mask, which gives zero only if none of them is set.
    QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(about->size(), twipsSize(5865, 4125));
    QCOMPARE(gui.menuNames(), kFrameMenus); // no menu of its own: the frame's show

    QCOMPARE(about->titleLabel->text(), QStringLiteral("Varnolet"));
    QCOMPARE(about->versionLabel->text(), QStringLiteral("Version 1.0.0"));
    QCOMPARE(
        about->descriptionText(),
        QStringList({MAKER_COPYRIGHT, QString(), MAKER_NAME, MAKER_STREET, MAKER_TOWN}).join(QStringLiteral("\r\n")));
    QCOMPARE(about->descriptionLabel->text().split(QLatin1Char('\n')).size(), 5);
    QCOMPARE(about->disclaimerLabel->text(), MAKER_DISTRIBUTION_NOTICE);
    verifyLink(about->webLink, MAKER_WEB_ADDRESS);
    QCOMPARE(about->webLink->pos(), twipsPoint(1560, 2400));
    QTest::mouseClick(about->webLink, Qt::LeftButton);
    QCOMPARE(gui.desktop.opened, QStringList{MAKER_WEB_ADDRESS});

    QCOMPARE(about->logoPicture->pos(), twipsPoint(120, 240));
    QCOMPARE(about->logoPicture->size(), QSize(83, 71)); // sized to the picture
    QCOMPARE(backgroundOf(about->logoPicture), QColor(192, 192, 192));
    verifyLabelPlaced(about->titleLabel, QRect(1650, 240, 3135, 480));
    verifyLabelPlaced(about->versionLabel, QRect(1650, 780, 4095, 225));
    verifyLabelPlaced(about->descriptionLabel, QRect(1650, 1125, 2895, 1050));
    QCOMPARE(about->disclaimerLabel->geometry(), twipsRect(255, 2880, 3870, 825));
    QCOMPARE(about->okButton->geometry(), twipsRect(4245, 2880, 1467, 345));
    QCOMPARE(about->systemInfoButton->geometry(), twipsRect(4260, 3315, 1452, 345));
    // The ampersand is not shown as such: it makes S the button's shortcut letter.
    QCOMPARE(about->systemInfoButton->text(), QStringLiteral("&System Info..."));

    // The etched separator: grey from 225 over white, two pixels high, from 240, both to 5657 at 2760.
    QCOMPARE(backgroundOf(about->separatorLines[1]), QColor(128, 128, 128));
    QCOMPARE(backgroundOf(about->separatorLines[0]), QColor(Qt::white));
    // A QRect made from two points includes both corners: x 15 to 377 is 363 pixels wide and one
    // high. In twips, 225 / 15 = 15, 2760 / 15 = 184, and 5657 / 15 is cut to 377.
    QCOMPARE(about->separatorLines[1]->geometry(), QRect(QPoint(15, 184), QPoint(377, 184)));
    QCOMPARE(about->separatorLines[0]->geometry(), QRect(QPoint(16, 184), QPoint(377, 185)));
    // Both lines cover row 184, so geometry alone can't tell which is in front. The grab starts at
    // that row: grey in its row 0 shows the grey line is on top, and white in its row 1 is the
    // second row of the white line.
    const QImage drawn = about->grab(QRect(15, 184, 363, 2)).toImage();
    QCOMPARE(QColor(drawn.pixel(100, 0)), QColor(128, 128, 128));
    QCOMPARE(QColor(drawn.pixel(100, 1)), QColor(Qt::white));

    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(about->okButton));
}

void TestInfoWindows::aboutReplacesTheWelcomeWindowAndNoOther() {
    GuiFrame gui;
    gui.clickMenu(QStringLiteral("xfrmhelp1"));
    // While help is active its own menu stands in place of the frame's, so the welcome window has
    // to come forward before xadd can be clicked. The same is done again before the about command.
    gui.frame().bringToFront(ChildKind::Welcome);
    gui.clickMenu(QStringLiteral("xadd"));
    gui.frame().bringToFront(ChildKind::Welcome);
    QMdiSubWindow* help = gui.frame().subWindow(ChildKind::Help);
    QMdiSubWindow* add = gui.frame().subWindow(ChildKind::Add);
    QVERIFY(help && add);
    // The QPointer turns null when the subwindow is destroyed, so the test can tell a deleted
    // window from one that is only hidden or closed.
    QPointer<QMdiSubWindow> oldWelcome = gui.frame().subWindow(ChildKind::Welcome);

    AboutWindow* about = openAbout(gui);
    QVERIFY(about);
    QVERIFY(!gui.frame().isOpen(ChildKind::Welcome));
    // Comparing pointers shows that these are the same windows as before, not new ones of the same
    // kind.
    QCOMPARE(gui.frame().subWindow(ChildKind::Help), help);
    QCOMPARE(gui.frame().subWindow(ChildKind::Add), add);

    QTest::mouseClick(about->okButton, Qt::LeftButton);
    QVERIFY(!gui.frame().isOpen(ChildKind::About));
    // An object given to deleteLater lives until its DeferredDelete event is delivered. A null
    // receiver delivers these events for all objects now, so the check below need not wait for the
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(oldWelcome.isNull());
    // A new welcome window, with its version line, is the newest child and the active one.
    QMdiSubWindow* welcome = gui.frame().subWindow(ChildKind::Welcome);
    QVERIFY(welcome);
    // The old welcome window was created before help and add, so a reused one would come first
    // here. The parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(childrenInOrder(gui), (QList<QMdiSubWindow*>{help, add, welcome}));
    QCOMPARE(gui.frame().mdiArea()->currentSubWindow(), welcome);
    QVERIFY(welcome->isMaximized());
    QCOMPARE(gui.child<WelcomeWindow>(ChildKind::Welcome)->versionLabel->text(), QStringLiteral("Version 1.0.0"));
    QCOMPARE(gui.menuNames(), kFrameMenus);
}

// The last two rows differ only in the key: with the focus on System Info, Escape still closes the
// window, but Enter goes to the focused button and not to OK.
void TestInfoWindows::okKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("onSysInfo"); // the focus on the other button
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter") << int(Qt::Key_Return) << false << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false << true;
    QTest::newRow("Escape on System Info") << int(Qt::Key_Escape) << true << true;
    QTest::newRow("Enter on System Info presses it") << int(Qt::Key_Return) << true << false;
}

void TestInfoWindows::okKeys() {
    QFETCH(int, key);
    QFETCH(bool, onSysInfo);
    QFETCH(bool, closes);
    GuiFrame gui;
    AboutWindow* about = openAbout(gui);
    QVERIFY(about);
    // Waits for the window's own first focus. Moving the focus earlier could be undone when that
    // one arrives.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(about->okButton));
    if (onSysInfo)
        about->systemInfoButton->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(!gui.frame().isOpen(ChildKind::About), closes);
    // Closing the about window brings a welcome window back, so one flag gives the expected state
    // of both.
    QCOMPARE(gui.frame().isOpen(ChildKind::Welcome), closes);
    QCOMPARE(gui.boxes.shown.size(), closes ? 0 : 1); // System Info with nothing to start says so
}

// Tab reaches each window's link; Enter or Space on it opens it, and the about window stays open.
void TestInfoWindows::linksOpenByKeyboard_data() {
    QTest::addColumn<bool>("about");
    QTest::addColumn<int>("key");
    QTest::newRow("help, Enter") << false << int(Qt::Key_Return);
    QTest::newRow("help, Space") << false << int(Qt::Key_Space);
    QTest::newRow("about, Enter") << true << int(Qt::Key_Return);
    QTest::newRow("about, keypad Enter") << true << int(Qt::Key_Enter);
    QTest::newRow("about, Space") << true << int(Qt::Key_Space);
}

void TestInfoWindows::linksOpenByKeyboard() {
    QFETCH(bool, about);
    QFETCH(int, key);
    GuiFrame gui;
    LinkLabel* link = nullptr;
    if (about) {
        AboutWindow* window = openAbout(gui);
        QVERIFY(window);
        link = window->webLink;
    } else {
        gui.clickMenu(QStringLiteral("xfrmhelp1"));
        auto* window = gui.child<HelpWindow>(ChildKind::Help);
        QVERIFY(window);
        window->setFocus();
        link = window->softwareLink;
    }
    // At most four Tabs are sent, each to the widget that has the focus at that moment, since the
    // previous Tab moved it. If the link is not reached by then, the comparison below fails
    // instead of the loop running on.
    for (int presses = 0; presses < 4 && QApplication::focusWidget() != link; ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(link));
    QVERIFY(!link->accessibleDescription().isEmpty());
    QTest::keyClick(link, Qt::Key(key));
    QCOMPARE(gui.desktop.opened, QStringList{about ? MAKER_WEB_ADDRESS : MAKER_SOFTWARE_ADDRESS});
    QVERIFY(gui.frame().isOpen(about ? ChildKind::About : ChildKind::Help));
}

// The rows fix the order of the search: the first key's program, then MSINFO32.EXE in the second
// key's folder if that file exists, then a tool on PATH. The message is expected when nothing is
// found or when the start fails.
void TestInfoWindows::systemInfo_data() {
    QTest::addColumn<QByteArray>("path");     // the PATH value of the first key, "-" for none
    QTest::addColumn<QByteArray>("location"); // the MSINFO value of the second key, "-" for none
    QTest::addColumn<bool>("locationFile");   // its MSINFO32.EXE exists
    QTest::addColumn<QString>("toolOnPath");  // a tool found on PATH, empty for none
    QTest::addColumn<bool>("startResult");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<bool>("message");

    const QString tool = QStringLiteral("/usr/bin/hardinfo");
    QTest::newRow("nothing") << QByteArray("-") << QByteArray("-") << false << QString() << true << QStringList{}
                             << true;
    // The first key's program is started although only C:\Other\MSINFO32.EXE is entered among the
    // launcher's files, so its path is used without that file check. The other two sources are
    // present too, which shows that the first key wins.
    QTest::newRow("the first key") << QByteArray("C:\\Tools\\info.exe") << QByteArray("C:\\Other") << true << tool
                                   << true << QStringList{QStringLiteral("C:\\Tools\\info.exe")} << false;
    // Here a second program and a tool are at hand as well, yet one start is expected: a failed
    // start leads to the message, not to the next source.
    QTest::newRow("the first key, start fails")
        << QByteArray("C:\\Tools\\info.exe") << QByteArray("C:\\Other") << true << tool << false
        << QStringList{QStringLiteral("C:\\Tools\\info.exe")} << true;
    QTest::newRow("the second key") << QByteArray("-") << QByteArray("C:\\Other") << true << tool << true
                                    << QStringList{QStringLiteral("C:\\Other\\MSINFO32.EXE")} << false;
    QTest::newRow("the second key, no program there, a tool")
        << QByteArray("-") << QByteArray("C:\\Other") << false << tool << true << QStringList{tool} << false;
    QTest::newRow("a tool on PATH") << QByteArray("-") << QByteArray("-") << false << tool << true << QStringList{tool}
                                    << false;
    QTest::newRow("a tool on PATH, start fails")
        << QByteArray("-") << QByteArray("-") << false << tool << false << QStringList{tool} << true;
}

void TestInfoWindows::systemInfo() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, location);
    QFETCH(bool, locationFile);
    QFETCH(QString, toolOnPath);
    QFETCH(bool, startResult);
    QFETCH(QStringList, started);
    QFETCH(bool, message);

    GuiFrame gui;
    if (path != "-")
        gui.keyValues.addString(kSysInfoKey, QStringLiteral("PATH"), path);
    if (location != "-")
        gui.keyValues.addString(kSysInfoLocationKey, QStringLiteral("MSINFO"), location);
    if (locationFile)
        gui.launcher.files.insert(QString::fromLatin1(location) + QStringLiteral("\\MSINFO32.EXE"));
    // The lookup goes by bare name, so /usr/bin/hardinfo is entered under hardinfo with the full
    // path as the answer.
    if (!toolOnPath.isEmpty())
        gui.launcher.onPath.insert(QFileInfo(toolOnPath).fileName(), toolOnPath);
    gui.launcher.startResult = startResult;

    AboutWindow* about = openAbout(gui);
    QVERIFY(about);
    QTest::mouseClick(about->systemInfoButton, Qt::LeftButton);
    // The list holds attempts, including those the launcher answered with false.
    QCOMPARE(gui.launcher.started, started);
    QCOMPARE(gui.boxes.shown,
             message ? QStringList{QStringLiteral("System Information Is Unavailable At This Time")} : QStringList{});
    // The as_const keeps the range loop from detaching, and so copying, the Qt list. Each key that
    // was asked for must have been asked for with read access only.
    for (quint32 access : std::as_const(gui.keyValues.accessAsked))
        QCOMPARE(access, KEY_READ_ACCESS);
    QVERIFY(gui.frame().isOpen(ChildKind::About));
}

// The types are registry type numbers: 1 is a string, 3 binary data and 4 a 32-bit number, while 0
// is this table's own mark for a value that is missing. A failed call empties keyVal; a type that
// is not handled counts as success and leaves it alone.
void TestInfoWindows::getKeyValue_data() {
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("value"); // keyVal after the call; it starts as "before"

    const QString key = QStringLiteral("Key");
    QTest::newRow("no such key") << QStringLiteral("Other") << 1u << QByteArray("x") << false << QString();
    QTest::newRow("key refused") << QStringLiteral("Refused") << 1u << QByteArray("x") << false << QString();
    QTest::newRow("no such value") << key << 0u << QByteArray() << false << QString();
    // The length is given because a QByteArray made from a plain literal would end at the first
    // zero byte. Here 14 characters and the closing zero make 15.
    QTest::newRow("string") << key << 1u << QByteArray("C:\\Tools\\x.exe\0", 15) << true
                            << QStringLiteral("C:\\Tools\\x.exe");
    QTest::newRow("string cut at its first zero")
        << key << 1u << QByteArray("abc\0def\0", 8) << true << QStringLiteral("abc");
    QTest::newRow("string without a zero") << key << 1u << QByteArray("abc") << true << QStringLiteral("abc");
    QTest::newRow("empty string") << key << 1u << QByteArray("\0", 1) << true << QString();
    QTest::newRow("string, Windows-1252")
        << key << 1u << QByteArray("caf\xe9\0", 5) << true << QStringLiteral("caf\u00e9");
    // The limit is 1024 bytes of data: exactly that many are read in full even with no closing
    // zero, and one more makes the call fail.
    QTest::newRow("string filling the buffer")
        << key << 1u << QByteArray(1024, 'a') << true << QString(1024, QLatin1Char('a'));
    QTest::newRow("string past the buffer") << key << 1u << QByteArray(1025, 'a') << false << QString();
    // The bytes are stored lowest first, so 40 e2 01 00 is read as 0001E240, which is 123456, and
    // written as eight hexadecimal digits in capitals.
    QTest::newRow("number") << key << 4u << QByteArray("\x40\xe2\x01\x00", 4) << true << QStringLiteral("0001E240");
    // A zero byte does not end a number as it ends a string: 00 01 00 00 is 00000100, with its
    // leading zeros kept.
    QTest::newRow("number with zero bytes")
        << key << 4u << QByteArray("\x00\x01\x00\x00", 4) << true << QStringLiteral("00000100");
    QTest::newRow("other type leaves it") << key << 3u << QByteArray("\x01\x02", 2) << true << QStringLiteral("before");
}

void TestInfoWindows::getKeyValue() {
    QFETCH(QString, keyName);
    QFETCH(quint32, type);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, result);
    QFETCH(QString, value);

    FakeKeyValues source;
    // For type 0 the key exists but holds only a value of another name, so the call gets past the
    // key and fails at the value.
    if (type != 0)
        source.add(QStringLiteral("Key"), QStringLiteral("Value"), {type, bytes});
    else
        source.add(QStringLiteral("Key"), QStringLiteral("Another"), {1, QByteArray("x")});
    // The refused key does hold the value asked for, so only the refusal can make that row fail.
    source.add(QStringLiteral("Refused"), QStringLiteral("Value"), {1, QByteArray("x")});
    source.refuse(QStringLiteral("Refused"));

    QString keyVal = QStringLiteral("before");
    QCOMPARE(GetKeyValue(source, KeyRoot::LocalMachine, keyName, QStringLiteral("Value"), keyVal), result);
    // An empty and a null QString compare equal, so the rows expecting QString() accept either.
    QCOMPARE(keyVal, value);
    // One entry means the key was asked for once, also when it is absent or refused.
    QCOMPARE(source.accessAsked, QList<quint32>{KEY_READ_ACCESS});

    // The program's own source has no keys at all.
    keyVal = QStringLiteral("before");
    // keyVal was set again just before, so finding it empty shows that this failed call cleared
    // it.
    QVERIFY(!GetKeyValue(NoKeyValues(), KeyRoot::LocalMachine, keyName, QStringLiteral("Value"), keyVal));
    QCOMPARE(keyVal, QString());
}

// The real launcher, on a PATH made for the test: a tool there is found and started, with no arguments; with none
// there the real System Info says it is unavailable.
void TestInfoWindows::realLauncherFindsAndStartsATool() {
    QTemporaryDir bin;
    const QString marker = bin.path() + QStringLiteral("/started");
    // Only the last name of the list is put in the directory, so StartSysInfo has to get past all
    // the earlier names to find it.
    const QString tool = bin.path() + QStringLiteral("/") + SYSTEM_INFORMATION_TOOLS.last();
    {
        // The inner block closes the file, which writes out its content before anything tries to
        // run it.
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes its argument count to the marker file. It needs no other program, as
        // echo is built into the shell and /bin/sh is named in full, so it works although PATH
        // holds just this directory.
        script.write(QStringLiteral("#!/bin/sh\necho \"$#\" > '%1'\n").arg(marker).toUtf8());
    }
    const QByteArray oldPath = qgetenv("PATH");
    // Puts the old PATH back however the test ends, since a failed check returns from the middle
    // of the function.
    const auto restore = qScopeGuard([&] { qputenv("PATH", oldPath); });
    qputenv("PATH", QFile::encodeName(bin.path()));

    SystemProgramLauncher launcher;
    QCOMPARE(launcher.findOnPath(SYSTEM_INFORMATION_TOOLS.last()), QString()); // not executable yet
    QVERIFY(!StartSysInfo(NoKeyValues(), launcher));
    QVERIFY(!launcher.start(bin.path() + QStringLiteral("/missing")));

    // Adds the owner's execute right to the rights the file already has. The checks above depend
    // on its absence, so they must stay before this line.
    QVERIFY(QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner));
    QCOMPARE(launcher.findOnPath(SYSTEM_INFORMATION_TOOLS.last()), tool);
    QVERIFY(launcher.fileExists(tool));
    // A directory exists at this path, but it does not count as a file.
    QVERIFY(!launcher.fileExists(bin.path()));
    QVERIFY(StartSysInfo(NoKeyValues(), launcher));
    // Gives an empty array as long as the marker can't be opened, so it can be called again and
    // again while the script is still on its way.
    const auto written = [&] {
        QFile started(marker);
        return started.open(QIODevice::ReadOnly) ? started.readAll() : QByteArray();
    };
    // The script runs as a separate process and may finish after StartSysInfo has returned, so the
    // marker is polled.
    QTRY_COMPARE(written(), QByteArray("0\n")); // started with no arguments
}

// Supplies main with a QApplication, which the windows need. The moc file included after it is
// required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestInfoWindows)
#include "tst_info_windows.moc"
