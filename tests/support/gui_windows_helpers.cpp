#include "gui_windows_helpers.h"

#include "gui_frame.h"

#include "platform/twips.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

void enterNumberAndPress(QLineEdit* entry, const QString& typed, QPushButton* button) {
    QVERIFY(entry);
    QVERIFY(button);
    entry->setCursorPosition(entry->text().size());
    QTest::keyClicks(entry, typed);
    QTest::mouseClick(button, Qt::LeftButton);
}

QColor backgroundOf(const QWidget* window) {
    return window->palette().color(window->backgroundRole());
}

QStringList tabWalk(int presses) {
    QStringList names;
    QWidget* focus = QApplication::focusWidget();
    names.append(focus ? focus->objectName() : QString());
    for (int i = 0; i < presses && focus; ++i) {
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        names.append(focus ? focus->objectName() : QString());
    }
    return names;
}

void verifyOnlyExitCommand(const GuiFrame& gui, const QString& name) {
    QCOMPARE(gui.menuNames(), QStringList{name});
    QCOMPARE(gui.menuTexts(), QStringList{QStringLiteral("Exit")});
}

void verifyExitThenLogin(const GuiFrame& gui, const QString& name) {
    QCOMPARE(gui.menuNames(), (QStringList{name, QStringLiteral("xlogin")}));
    QCOMPARE(gui.menuTexts(), (QStringList{QStringLiteral("Exit"), QStringLiteral("Login")}));
}

void verifyLabelPlaced(const QLabel* label, const QRect& twips) {
    QVERIFY(label);
    const QRect place = twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
    QCOMPARE(label->pos(), place.topLeft());
    QVERIFY2(label->width() >= place.width() && label->height() >= place.height(), qPrintable(label->objectName()));
    QVERIFY2(label->width() >= label->sizeHint().width() && label->height() >= label->sizeHint().height(),
             qPrintable(label->objectName() + QStringLiteral(" cuts its text")));
}

void checkKeyboardAndNames(QWidget* window, const QList<QWidget*>& controls) {
    for (QWidget* control : controls) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        QVERIFY(face);
        QVERIFY2(!face->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
    }
    QWidget* start = window->focusWidget();
    QVERIFY(controls.contains(start));
    QList<QWidget*> visited{start};
    for (int i = 0; i < controls.size(); ++i) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        visited.append(window->focusWidget());
    }
    QCOMPARE(visited.last(), start);
    for (QWidget* control : controls)
        QVERIFY2(visited.contains(control), qPrintable(control->objectName()));
}
