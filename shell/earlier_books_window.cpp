#include "shell/earlier_books_window.h"

#include "platform/window_style.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

EarlierBooksWindow::EarlierBooksWindow(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("earlierBooksWindow"));
    setWindowTitle(QCoreApplication::translate("EarlierBooksWindow", "Earlier Books"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    introLabel =
        makeNote(this, "introLabel",
                 QCoreApplication::translate(
                     "EarlierBooksWindow",
                     "Before every change the book as it was is kept: the last 10. Restoring one makes it the book "
                     "again, protection included; the book as it is now is kept first, so a restore can be undone "
                     "too. A protected earlier book saved under another master password shows its count once that "
                     "password has opened it. Each row says what the change after it was."));
    layout->addWidget(introLabel);

    listLabel =
        new QLabel(QCoreApplication::translate("EarlierBooksWindow", "&Earlier books, the newest first:"), this);
    listLabel->setObjectName(QStringLiteral("listLabel"));
    bookList = new QTreeWidget(this);
    bookList->setObjectName(QStringLiteral("bookList"));
    bookList->setAccessibleName(QCoreApplication::translate("EarlierBooksWindow", "Earlier books"));
    bookList->setHeaderLabels({QCoreApplication::translate("EarlierBooksWindow", "Kept at"),
                               QCoreApplication::translate("EarlierBooksWindow", "Records"),
                               QCoreApplication::translate("EarlierBooksWindow", "Change after it")});
    bookList->setRootIsDecorated(false);
    bookList->setAllColumnsShowFocus(true);
    bookList->setSelectionMode(QAbstractItemView::SingleSelection);
    bookList->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    bookList->header()->setStretchLastSection(false);
    bookList->installEventFilter(this);
    listLabel->setBuddy(bookList);
    layout->addWidget(listLabel);
    layout->addWidget(bookList, 1);

    auto* buttons = new QDialogButtonBox(this);
    restoreButton = buttons->addButton(QCoreApplication::translate("EarlierBooksWindow", "&Restore..."),
                                       QDialogButtonBox::ActionRole);
    restoreButton->setObjectName(QStringLiteral("restoreButton"));
    restoreButton->setAccessibleName(QCoreApplication::translate("EarlierBooksWindow", "Restore"));
    closeButton = buttons->addButton(QDialogButtonBox::Close);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAccessibleName(QCoreApplication::translate("EarlierBooksWindow", "Close"));
    layout->addWidget(buttons);
    connect(restoreButton, &QPushButton::clicked, this, &EarlierBooksWindow::requestRestore);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(bookList, &QTreeWidget::itemDoubleClicked, this, &EarlierBooksWindow::requestRestore);
    connect(bookList, &QTreeWidget::currentItemChanged, this, &EarlierBooksWindow::updateButtons);

    resize(680, 360);
    bookList->setFocus();
    updateButtons();
}

QString EarlierBooksWindow::countText(const EarlierBookRow& row) {
    if (row.recordCount)
        return QString::number(*row.recordCount);
    return row.isProtected ? QCoreApplication::translate("EarlierBooksWindow", "unknown (protected)")
                           : QCoreApplication::translate("EarlierBooksWindow", "unknown (unreadable)");
}

void EarlierBooksWindow::setRows(const QList<EarlierBookRow>& rows) {
    m_rows = rows;
    bookList->clear();
    for (const EarlierBookRow& row : rows) {
        auto* item = new QTreeWidgetItem(bookList);
        item->setText(0, row.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        item->setText(1, countText(row));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, row.changeAfter);
    }
    bookList->resizeColumnToContents(0);
    bookList->resizeColumnToContents(1);
    if (!rows.isEmpty())
        bookList->setCurrentItem(bookList->topLevelItem(0));
    listLabel->setText(rows.isEmpty()
                           ? QCoreApplication::translate("EarlierBooksWindow", "No earlier book is kept yet.")
                           : QCoreApplication::translate("EarlierBooksWindow", "&Earlier books, the newest first:"));
    updateButtons();
}

void EarlierBooksWindow::setRecordCount(int row, qint64 count) {
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].recordCount = count;
    bookList->topLevelItem(row)->setText(1, countText(m_rows[row]));
    bookList->resizeColumnToContents(1);
}

int EarlierBooksWindow::currentRow() const {
    QTreeWidgetItem* item = bookList->currentItem();
    return item ? bookList->indexOfTopLevelItem(item) : -1;
}

void EarlierBooksWindow::updateButtons() {
    restoreButton->setEnabled(currentRow() >= 0);
}

void EarlierBooksWindow::requestRestore() {
    if (const int row = currentRow(); row >= 0)
        emit restoreRequested(row);
}

bool EarlierBooksWindow::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the list chooses the row, as activating it does, and does not end the window.
    if (watched == bookList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            requestRestore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
