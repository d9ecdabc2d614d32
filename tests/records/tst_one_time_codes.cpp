#include "gui_frame.h"
#include "gui_windows_helpers.h"
#include "records/login_commands.h"
#include "records/one_time_code_view.h"
#include "store/one_time_code.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QtTest>

#include <dlfcn.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// RFC 6238's SHA1 key: its codes at known times are known.
const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
const QString kAddress = QStringLiteral("otpauth://totp/Bank:ann?secret=%1&digits=8").arg(kSecret);

QDateTime at(qint64 unixMs) {
    return QDateTime::fromMSecsSinceEpoch(unixMs, Qt::UTC);
}

// The accessibility events sent for one object, as they would have reached the bus.
QList<QAccessible::Event> g_events;
QObject* g_watched = nullptr;
void recordEvent(QAccessibleEvent* event) {
    if (event->object() == g_watched)
        g_events.append(event->type());
}

// The toolkit sends accessibility events only while a reader listens: this says one does.
bool switchAccessibilityOn() {
    void* integration = dlsym(RTLD_DEFAULT, "_ZN22QGuiApplicationPrivate20platform_integrationE");
    void* accessibility = dlsym(RTLD_DEFAULT, "_ZNK20QPlatformIntegration13accessibilityEv");
    void* setActive = dlsym(RTLD_DEFAULT, "_ZN22QPlatformAccessibility9setActiveEb");
    if (!integration || !accessibility || !setActive || !*static_cast<void**>(integration))
        return false;
    void* platform = reinterpret_cast<void* (*)(const void*)>(accessibility)(*static_cast<void**>(integration));
    if (!platform)
        return false;
    reinterpret_cast<void (*)(void*, bool)>(setActive)(platform, true);
    return QAccessible::isActive();
}

} // namespace

class TestOneTimeCodes : public QObject {
    Q_OBJECT
private slots:
    void viewShowsTheCodeAndCountsDown();
    void viewShowsNothingWithoutACode();
    void viewTimerRunsOnlyWhileShown();
    void viewSpeaksOnFocusNotEverySecond();
    void copyCommand();
    void copyCommandDisabledWithoutACode_data();
    void copyCommandDisabledWithoutACode();
};

void TestOneTimeCodes::viewShowsTheCodeAndCountsDown() {
    FixedClock clock;
    clock.now = at(59000);
    QWidget window;
    OneTimeCodeView view(clock, &window);
    view.setCode(kAddress);
    window.show();
    QVERIFY(view.isVisible());
    QCOMPARE(view.shownCode(), QStringLiteral("9428 7082"));
    QCOMPARE(view.secondsLeft(), 1);
    QCOMPARE(view.shownText(), QStringLiteral("One-time code: 9428 7082 (1 s)"));

    QSignalSpy changed(&view, &OneTimeCodeView::codeChanged);
    clock.now = at(60000);
    view.refresh();
    QCOMPARE(view.secondsLeft(), 30);
    QVERIFY(view.shownCode() != QStringLiteral("9428 7082"));
    QCOMPARE(changed.count(), 1);
    clock.now = at(61500);
    view.refresh();
    QCOMPARE(view.secondsLeft(), 29);
    QCOMPARE(changed.count(), 1);

    // The timer reads the clock by itself as the seconds pass.
    clock.now = at(1111111109000);
    QTRY_COMPARE_WITH_TIMEOUT(view.shownCode(), QStringLiteral("0708 1804"), 3000);
    QCOMPARE(view.secondsLeft(), 1);
}

void TestOneTimeCodes::viewShowsNothingWithoutACode() {
    FixedClock clock;
    QWidget window;
    OneTimeCodeView view(clock, &window);
    window.show();
    view.setCode(QString());
    QVERIFY(!view.isVisible());
    QVERIFY(!view.ticking());

    // A stored code that cannot be read says why, and counts nothing.
    view.setCode(QStringLiteral("otpauth://totp/x?secret=%1&digits=9").arg(kSecret));
    QVERIFY(view.isVisible());
    QVERIFY(!view.hasReadableCode());
    QVERIFY(!view.ticking());
    QVERIFY2(view.shownText().contains(QStringLiteral("\"9\" digits")), qPrintable(view.shownText()));
    QCOMPARE(view.shownCode(), QString());
}

void TestOneTimeCodes::viewTimerRunsOnlyWhileShown() {
    FixedClock clock;
    QWidget window;
    OneTimeCodeView view(clock, &window);
    view.setCode(kSecret);
    QVERIFY(!view.ticking()); // the window is not shown yet
    window.show();
    QVERIFY(view.ticking());
    window.hide();
    QVERIFY(!view.ticking());
    window.show();
    QVERIFY(view.ticking());
    view.setCode(QString());
    QVERIFY(!view.ticking());
}

void TestOneTimeCodes::viewSpeaksOnFocusNotEverySecond() {
    if (!switchAccessibilityOn())
        QSKIP("the toolkit's accessibility cannot be switched on here");
    QAccessible::installUpdateHandler(&recordEvent);
    FixedClock clock;
    clock.now = at(30000);
    QWidget window;
    auto* before = new QLabel(QStringLiteral("x"), &window);
    before->setFocusPolicy(Qt::StrongFocus);
    OneTimeCodeView view(clock, &window);
    view.move(0, 40);
    view.setCode(kSecret);
    window.show();
    window.activateWindow();
    g_watched = &view;
    g_events.clear();

    for (qint64 ms = 31000; ms < 60000; ms += 1000) {
        clock.now = at(ms);
        view.refresh();
    }
    QCOMPARE(view.secondsLeft(), 1);
    QCOMPARE(g_events, QList<QAccessible::Event>{}); // the seconds counted down in silence

    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    QCOMPARE(view.accessibleName(), QStringLiteral("One-time code"));
    const QString code = groupedOneTimeCode(oneTimeCodeAt(*readOneTimeCode(kSecret).code, 59000));
    QCOMPARE(view.accessibleDescription(), code + QStringLiteral(", 1 second left"));
    QVERIFY(g_events.contains(QAccessible::DescriptionChanged));
    QVERIFY(g_events.contains(QAccessible::Focus));

    // A new code is said once.
    g_events.clear();
    clock.now = at(60000);
    view.refresh();
    QCOMPARE(g_events, QList<QAccessible::Event>{QAccessible::DescriptionChanged});
    QVERIFY(view.accessibleDescription().endsWith(QStringLiteral(", 30 seconds left")));
    g_watched = nullptr;
    QAccessible::installUpdateHandler(nullptr);
}

// The copy goes to the clipboard for secrets, cleared when the code changes if that comes before the delay; the note
// says so, never with the code.
void TestOneTimeCodes::copyCommand() {
    GuiFrame gui;
    gui.closeAllChildren();
    QWidget window;
    Record record = makeRecord(QStringLiteral("Bank"));
    record.extras.oneTimeCode = kAddress;
    LoginCommands login(
        &window, gui.frame().context(), [&] { return std::optional<Record>(record); }, LOGIN_NOTE_PLACE, false);
    window.addAction(login.menuAction());
    window.show();
    QVERIFY(login.copyOneTimeCode->isEnabled());
    QCOMPARE(login.copyOneTimeCode->text(), QStringLiteral("Copy One-Time Code"));
    QCOMPARE(login.copyOneTimeCode->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));

    gui.clock.now = at(1111111109300); // 0.7 s before the code changes
    login.copyOneTimeCode->trigger();
    QCOMPARE(gui.clipboard.held, QStringLiteral("07081804"));
    QVERIFY(gui.clipboard.clearTimes.last() == 700ms);
    QCOMPARE(login.note->text(), QStringLiteral("One-time code copied; the clipboard clears in 1 s"));

    gui.clock.now = at(1111111111000); // 29 s before it changes: the delay comes first
    login.copyOneTimeCode->trigger();
    QCOMPARE(gui.clipboard.held, QStringLiteral("14050471"));
    QVERIFY(gui.clipboard.clearTimes.last() == 15000ms);
    QCOMPARE(login.note->text(), QStringLiteral("One-time code copied; the clipboard clears in 15 s"));
    QVERIFY(!login.note->text().contains(gui.clipboard.held));

    gui.clipboard.clearNow();
    QCOMPARE(login.note->text(), QStringLiteral("The clipboard was cleared."));

    gui.clipboard.available = false;
    login.copyOneTimeCode->trigger();
    QCOMPARE(gui.boxes.shown.last(), QStringLiteral("One-time code not copied: the clipboard is not available."));
}

void TestOneTimeCodes::copyCommandDisabledWithoutACode_data() {
    QTest::addColumn<QString>("code");
    QTest::newRow("none") << QString();
    QTest::newRow("unreadable") << QStringLiteral("otpauth://hotp/x?secret=%1").arg(kSecret);
}
void TestOneTimeCodes::copyCommandDisabledWithoutACode() {
    QFETCH(QString, code);
    GuiFrame gui;
    gui.closeAllChildren();
    QWidget window;
    Record record = makeRecord(QStringLiteral("Bank"));
    record.extras.oneTimeCode = code;
    LoginCommands login(
        &window, gui.frame().context(), [&] { return std::optional<Record>(record); }, LOGIN_NOTE_PLACE, false);
    QVERIFY(!login.copyOneTimeCode->isEnabled());
    QVERIFY(login.copyPassword->isEnabled());
    record.extras.oneTimeCode = kSecret; // the window says when its code changes
    login.updateCommands();
    QVERIFY(login.copyOneTimeCode->isEnabled());
}

QTEST_MAIN(TestOneTimeCodes)
#include "tst_one_time_codes.moc"
