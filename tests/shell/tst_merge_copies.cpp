// The conflict copies a sync tool leaves beside the book, in the real frame: offered once per run at the start and
// after a change, previewed (by keyboard and screen reader), merged in one change, kept as earlier books; "Merge
// Copies..." in the Book menu on demand; a copy that cannot be merged said once and left where it is.
#include "gui_frame.h"
#include "gui_modal_driver.h"
#include "gui_windows_helpers.h"
#include "records/add_window.h"
#include "records/record_field_panel.h"
#include "shell/master_password_window.h"
#include "shell/merge_preview_window.h"
#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/earlier_books.h"
#include "store/merge/book_merge.h"
#include "store/record_file.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {
const QString kCopy = QStringLiteral("/pbook (Ann's conflicted copy 2031-07-04).dat");
const QString kPassword = QStringLiteral("merge windows' password");

QStringList websitesIn(const QString& dir, std::shared_ptr<BookKey> key = nullptr) {
    QStringList out;
    RecordFile file(dir, std::move(key));
    [&] { QVERIFY(file.readRecords([&](int, const RecordLines& lines) { out.append(lines.field(0)); }).ok()); }();
    return out;
}

// A plain book of "A" and "B" and, beside it, the copy the other machine made of it with "C" added.
void plainBookWithCopy(GuiFrame& g) {
    RecordFile file(g.dir(), nullptr);
    QVERIFY(file.addRecord(makeRecord("A")).ok());
    const QByteArray synced = g.store.readBytes();
    QVERIFY(file.addRecord(makeRecord("B")).ok());
    writeFile(g.dir() + kCopy, synced + storedBytes({makeRecord("C")}));
}

QAction* mergeCommand(GuiFrame& gui) {
    return gui.frame().bookMenu()->findChild<QAction*>("xmerge");
}
} // namespace

class TestMergeCopies : public QObject {
    Q_OBJECT

private slots:
    void offeredAtStartMergedOncePerRun();
    void cancelLeavesTheCopy();
    void offeredAfterAChangesClosingMessage();
    void nothingToMerge();
    void copyThatCannotBeMergedIsSaidOnce();
    void unionPreviewWarns_data();
    void unionPreviewWarns();
    void copyUnderAnotherPasswordAsksForIt_data();
    void copyUnderAnotherPasswordAsksForIt();
};

void TestMergeCopies::offeredAtStartMergedOncePerRun() {
    auto driver = std::make_unique<ModalDriver>(stepsFor<MergePreviewWindow>({[](MergePreviewWindow* preview) {
        QVERIFY2(preview->summaryLabel->text().contains("brings: 1 added, 0 changed, 0 deleted"),
                 qPrintable(preview->summaryLabel->text()));
        QVERIFY(preview->summaryLabel->text().contains("Dropbox"));
        QCOMPARE(preview->itemsList->count(), 1);
        QCOMPARE(preview->itemsList->item(0)->text(), QString("Added there: C"));
        // Only this machine's earlier books are here, none the other machine kept: no base to tell a deletion by, a
        // union, and the warning line says what that means.
        QVERIFY(preview->warningLabel->isVisibleTo(preview));
        QVERIFY(preview->warningLabel->text().startsWith("No earlier book that both copies come from was found"));
        checkKeyboardAndNames(preview, {preview->itemsList, preview->mergeButton, preview->cancelButton});
        QTest::mouseClick(preview->mergeButton, Qt::LeftButton);
    }}));
    GuiFrame gui(nullptr, nullptr, plainBookWithCopy);
    QTRY_VERIFY(driver->done());
    driver.reset(); // the second preview is expected by a driver of its own
    QTRY_COMPARE(gui.boxes.shown.size(), 2);
    QCOMPARE(gui.boxes.shown.at(0),
             QString("A sync tool left 1 copy of the book beside it, changed on another machine. Merge the changes "
                     "into the book now?"));
    QCOMPARE(gui.boxes.askedButtons.at(0), (QStringList{"Merge", "Not Now"}));
    QCOMPARE(gui.boxes.shown.at(1), QString("The copy was merged: 1 added, 0 changed, 0 deleted, 0 changed on both "
                                            "sides. The copy is kept among the earlier books."));
    QCOMPARE(websitesIn(gui.dir()), (QStringList{"A", "B", "C"}));
    QVERIFY(!QFile::exists(gui.dir() + kCopy));
    // A copy arriving later in the run is not offered after a change: once per run. The menu merges it.
    writeFile(gui.dir() + "/pbook.sync-conflict-20310704-120000-ABCDEF7.dat", gui.store.readBytes());
    gui.boxes.shown.clear();
    gui.frame().changeFiled();
    QTest::qWait(50);
    QVERIFY(gui.boxes.shown.isEmpty());
    ModalDriver second(stepsFor<MergePreviewWindow>({[](MergePreviewWindow* preview) {
        QVERIFY(preview->summaryLabel->text().contains("brings nothing new"));
        QTest::keyClick(preview, Qt::Key_Return);
    }}));
    mergeCommand(gui)->trigger();
    QVERIFY(second.done());
    QCOMPARE(gui.boxes.shown, QStringList{"The copy brought nothing new. The copy is kept among the earlier books."});
}

void TestMergeCopies::cancelLeavesTheCopy() {
    ModalDriver driver(stepsFor<MergePreviewWindow>(
        {[](MergePreviewWindow* preview) { QTest::mouseClick(preview->cancelButton, Qt::LeftButton); }}));
    GuiFrame gui(nullptr, nullptr, plainBookWithCopy);
    QTRY_VERIFY(driver.done());
    QCOMPARE(websitesIn(gui.dir()), (QStringList{"A", "B"}));
    QVERIFY(QFile::exists(gui.dir() + kCopy));
}

void TestMergeCopies::offeredAfterAChangesClosingMessage() {
    GuiFrame gui;
    QTest::qWait(20);
    QVERIFY(gui.boxes.shown.isEmpty());
    // A copy arrives while the program runs; the next change's closing message is followed by the offer ("Not Now").
    QVERIFY(RecordFile(gui.dir(), nullptr).addRecord(makeRecord("A")).ok());
    writeFile(gui.dir() + kCopy, gui.store.readBytes() + storedBytes({makeRecord("C")}));
    gui.boxes.answers = {true, false};
    gui.clickMenu("xadd");
    AddWindow* form = gui.child<AddWindow>(ChildKind::Add);
    QVERIFY(form);
    QTest::keyClicks(form->panel()->fieldBoxes[0], "B");
    QTest::mouseClick(form->fileButton, Qt::LeftButton);
    QTRY_COMPARE(gui.boxes.shown.size(), 3);
    QCOMPARE(gui.boxes.shown.at(1), QString("Information put into the File"));
    QVERIFY(gui.boxes.shown.at(2).startsWith("A sync tool left 1 copy of the book"));
    QVERIFY(QFile::exists(gui.dir() + kCopy));
    QCOMPARE(websitesIn(gui.dir()), (QStringList{"A", "B"}));
}

void TestMergeCopies::nothingToMerge() {
    GuiFrame gui;
    QTest::qWait(20);
    QVERIFY(gui.boxes.shown.isEmpty()); // nothing offered at the start
    mergeCommand(gui)->trigger();
    QCOMPARE(gui.boxes.shown, QStringList{"There is no conflict copy of the book beside it: nothing to merge."});
}

void TestMergeCopies::copyThatCannotBeMergedIsSaidOnce() {
    GuiFrame gui(nullptr, nullptr, [](GuiFrame& g) {
        QVERIFY(RecordFile(g.dir(), nullptr).addRecord(makeRecord("A")).ok());
        QVERIFY(QDir().mkdir(g.dir() + kCopy)); // named as a copy, but a folder
    });
    QTRY_COMPARE(gui.boxes.shown.size(), 2);
    QVERIFY2(gui.boxes.shown.at(1).startsWith("The copy \"" + gui.dir() + kCopy +
                                              "\" is not merged, and stays where "
                                              "it is. "),
             qPrintable(gui.boxes.shown.at(1)));
    QVERIFY(QFileInfo(gui.dir() + kCopy).isDir());
    // Asked for on demand, it is said again.
    gui.boxes.shown.clear();
    mergeCommand(gui)->trigger();
    QCOMPARE(gui.boxes.shown.size(), 1);
    QVERIFY(gui.boxes.shown.at(0).contains("is not a regular file"));
}

void TestMergeCopies::unionPreviewWarns_data() {
    QTest::addColumn<bool>("olderThanMarks");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("item");
    QTest::newRow("no common earlier book") << false << "No earlier book that both copies come from was found"
                                            << "Deleted here, changed there later: A comes back";
    QTest::newRow("older than the deletion marks kept")
        << true << "The copy is older than every deletion this book still remembers"
        << "Deleted here, still in the older copy: A comes back";
}

void TestMergeCopies::unionPreviewWarns() {
    QFETCH(bool, olderThanMarks);
    QFETCH(QString, warning);
    QFETCH(QString, item);
    CopyMerge merge;
    merge.copy.path = "/x/pbook.sync-conflict-20310704-120000-ABCDEF7.dat";
    merge.report.unionMerge = true;
    merge.report.olderThanMarks = olderThanMarks;
    merge.report.items.push_back(MergeItem{MergeItem::Kind::Revived, "A", {}, false});
    MergePreviewWindow preview(merge);
    QVERIFY(preview.warningLabel->isVisibleTo(&preview));
    QVERIFY2(preview.warningLabel->text().startsWith(warning), qPrintable(preview.warningLabel->text()));
    QVERIFY(preview.warningLabel->text().endsWith("may come back."));
    QCOMPARE(preview.itemsList->item(0)->text(), item);
}

void TestMergeCopies::copyUnderAnotherPasswordAsksForIt_data() {
    QTest::addColumn<bool>("keep");
    QTest::newRow("kept as an earlier book") << true;
    QTest::newRow("removed") << false;
}

void TestMergeCopies::copyUnderAnotherPasswordAsksForIt() {
    // The book is protected; the copy is the same book whose master password the other machine changed. Once merged
    // it cannot stay as it is: the user keeps it as an earlier book under the book's password, or removes it.
    QFETCH(bool, keep);
    ModalDriver driver({[](QWidget* window) {
                            auto* unlock = as<MasterPasswordWindow>(window);
                            QVERIFY(unlock);
                            QTest::keyClicks(unlock->currentBox, kPassword);
                            QTest::mouseClick(unlock->okButton, Qt::LeftButton);
                        },
                        [](QWidget* window) {
                            auto* other = as<MasterPasswordWindow>(window);
                            QVERIFY(other);
                            QTest::keyClicks(other->currentBox, QStringLiteral("the other machine's"));
                            QTest::mouseClick(other->okButton, Qt::LeftButton);
                        },
                        [](QWidget* window) {
                            auto* preview = as<MergePreviewWindow>(window);
                            QVERIFY(preview);
                            QCOMPARE(preview->itemsList->item(0)->text(), QString("Added there: Other"));
                            QTest::mouseClick(preview->mergeButton, Qt::LeftButton);
                        }});
    GuiFrame gui(nullptr, nullptr, [keep](GuiFrame& g) {
        g.boxes.answers = {true, keep}; // the offer at the start, then keep or remove
        auto key = std::make_shared<BookKey>();
        BookProtection protection(g.dir(), key);
        QVERIFY(protection.setMasterPassword(kPassword, TEST_KDF_COST).ok());
        QVERIFY(RecordFile(g.dir(), key).addRecord(makeRecord("Mine")).ok());
        // The other machine: the same book, a record added, its password changed.
        QTemporaryDir other;
        writeFile(other.path() + "/pbook.dat", g.store.readBytes());
        auto otherKey = std::make_shared<BookKey>();
        BookProtection otherProtection(other.path(), otherKey);
        QVERIFY(otherProtection.unlock(kPassword).ok());
        QVERIFY(RecordFile(other.path(), otherKey).addRecord(makeRecord("Other")).ok());
        QVERIFY(otherProtection.changeMasterPassword(kPassword, "the other machine's", TEST_KDF_COST).ok());
        writeFile(g.dir() + "/pbook-LAPTOP.dat", readFile(other.path() + "/pbook.dat"));
    });
    QTRY_VERIFY(driver.done());
    QTRY_COMPARE(gui.boxes.shown.size(), 4);
    QVERIFY(gui.boxes.shown.at(1).contains("is protected by another master password"));
    QVERIFY2(gui.boxes.shown.at(2).contains("is protected by another master password than the book.") &&
                 gui.boxes.shown.at(2).contains("Removing it deletes the copy's file"),
             qPrintable(gui.boxes.shown.at(2)));
    QCOMPARE(gui.boxes.askedButtons.at(1), (QStringList{"Keep as Earlier Book", "Remove Copy"}));
    QVERIFY2(gui.boxes.shown.at(3).startsWith("The copy was merged: 1 added"), qPrintable(gui.boxes.shown.at(3)));
    QVERIFY(
        gui.boxes.shown.at(3).endsWith(keep ? "The copy is kept among the earlier books." : "The copy is removed."));
    QCOMPARE(websitesIn(gui.dir(), gui.frame().book().key()), (QStringList{"Mine", "Other"}));
    QVERIFY(!QFile::exists(gui.dir() + "/pbook-LAPTOP.dat"));
    // Kept, it is the earlier book of both records, and the book's own password opens it; removed, there is none.
    const StoreResult<QList<EarlierBook>> listed = EarlierBooks(gui.dir(), gui.frame().book().key()).list();
    QVERIFY(listed.ok());
    int ofBoth = 0;
    for (const EarlierBook& e : listed.value()) {
        QVERIFY2(e.recordCount.has_value(), qPrintable(e.fileName));
        ofBoth += *e.recordCount == 2 ? 1 : 0;
    }
    QCOMPARE(ofBoth, keep ? 1 : 0);
}

QTEST_MAIN(TestMergeCopies)
#include "tst_merge_copies.moc"
