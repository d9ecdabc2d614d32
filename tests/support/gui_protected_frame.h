#pragma once

#include "gui_frame.h"
#include "gui_modal_driver.h"
#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/record_file.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

// A frame on a protected book holding the records, unlocked with password as it opens, active, with no child open.
struct ProtectedGuiFrame {
    ProtectedGuiFrame(const QList<Record>& records, const QString& password) {
        auto unlock = std::make_unique<ModalDriver>(QList<ModalDriver::Step>{[password](QWidget* window) {
            auto* box = window->findChild<QLineEdit*>(QStringLiteral("currentBox"));
            QVERIFY(box);
            QTest::keyClicks(box, password);
            QTest::keyClick(box, Qt::Key_Return);
        }});
        gui = std::make_unique<GuiFrame>(nullptr, nullptr, [&](GuiFrame& g) {
            key = std::make_shared<BookKey>();
            QVERIFY(BookProtection(g.dir(), key).setMasterPassword(password, TEST_KDF_COST).ok());
            QVERIFY(RecordFile(g.dir(), key, g.clock).addRecords(records).ok());
        });
        QTRY_VERIFY(unlock->done());
        gui->closeAllChildren();
        gui->frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&gui->frame()));
    }
    // Record n as the book holds it now.
    Record stored(int n) const {
        const StoreResult<Record> read = RecordFile(gui->dir(), key).readRecord(n);
        return read.ok() ? read.value() : Record{};
    }

    std::shared_ptr<BookKey> key;
    std::unique_ptr<GuiFrame> gui;
};
