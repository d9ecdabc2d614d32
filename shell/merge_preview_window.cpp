#include "shell/merge_preview_window.h"

#include "platform/records_window.h"
#include "platform/window_style.h"
#include "store/merge/book_merge.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString partsOf(const MergeItem& item) {
    QStringList names;
    for (int part : item.parts)
        names.append(recordPartName(part));
    return names.join(QStringLiteral(", "));
}

QString itemText(const MergeItem& item, const MergeReport& report) {
    switch (item.kind) {
    case MergeItem::Kind::Added:
        return QCoreApplication::translate("MergePreviewWindow", "Added there: %1").arg(item.website);
    case MergeItem::Kind::Changed:
        return QCoreApplication::translate("MergePreviewWindow", "Changed there: %1 (%2)")
            .arg(item.website, partsOf(item));
    case MergeItem::Kind::Deleted:
        return item.droppedEdit
                   ? QCoreApplication::translate("MergePreviewWindow",
                                                 "Deleted there: %1; the change made to it here is dropped")
                         .arg(item.website)
                   : QCoreApplication::translate("MergePreviewWindow", "Deleted there: %1").arg(item.website);
    case MergeItem::Kind::Conflict:
        return QCoreApplication::translate(
                   "MergePreviewWindow",
                   "Changed on both sides: %1 (%2); the newer value stays, the other is kept as an own field")
            .arg(item.website, partsOf(item));
    case MergeItem::Kind::Revived:
        if (report.olderThanMarks)
            return QCoreApplication::translate("MergePreviewWindow",
                                               "Deleted here, still in the older copy: %1 comes back")
                .arg(item.website);
        return QCoreApplication::translate("MergePreviewWindow", "Deleted here, changed there later: %1 comes back")
            .arg(item.website);
    }
    return {};
}

QString summary(const CopyMerge& merge) {
    const MergeReport& r = merge.report;
    if (r.changesNothing())
        return QCoreApplication::translate(
                   "MergePreviewWindow",
                   "The copy \"%1\" (left by %2) brings nothing new. Merge keeps it among the earlier books.")
            .arg(QFile::decodeName(merge.copy.path), syncToolName(merge.copy.tool));
    return QCoreApplication::translate(
               "MergePreviewWindow",
               "The copy \"%1\" (left by %2) brings: %3 added, %4 changed, %5 deleted, %6 changed on both sides. The "
               "book as it is now is kept among the earlier books, so the merge can be undone.")
        .arg(QFile::decodeName(merge.copy.path), syncToolName(merge.copy.tool))
        .arg(r.count(MergeItem::Kind::Added) + r.count(MergeItem::Kind::Revived))
        .arg(r.count(MergeItem::Kind::Changed))
        .arg(r.count(MergeItem::Kind::Deleted))
        .arg(r.count(MergeItem::Kind::Conflict));
}
} // namespace

MergePreviewWindow::MergePreviewWindow(const CopyMerge& merge, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("mergePreviewWindow"));
    setWindowTitle(QCoreApplication::translate("MergePreviewWindow", "Merge Copies"));
    setModal(true);
    markShowsRecords(*this); // its rows name logins: closed as Cancel when the book locks itself
    auto* layout = new QVBoxLayout(this);

    summaryLabel = makeNote(this, "summaryLabel", summary(merge));
    layout->addWidget(summaryLabel);

    itemsLabel = new QLabel(QCoreApplication::translate("MergePreviewWindow", "&What the copy brings:"), this);
    itemsLabel->setObjectName(QStringLiteral("itemsLabel"));
    itemsList = new QListWidget(this);
    itemsList->setObjectName(QStringLiteral("itemsList"));
    itemsList->setAccessibleName(QCoreApplication::translate("MergePreviewWindow", "What the copy brings"));
    itemsLabel->setBuddy(itemsList);
    for (const MergeItem& item : merge.report.items)
        itemsList->addItem(itemText(item, merge.report));
    layout->addWidget(itemsLabel);
    layout->addWidget(itemsList, 1);
    itemsLabel->setVisible(!merge.report.items.empty());
    itemsList->setVisible(!merge.report.items.empty());

    QString warning;
    if (merge.report.unionMerge && !merge.report.changesNothing())
        warning = merge.report.olderThanMarks
                      ? QCoreApplication::translate(
                            "MergePreviewWindow",
                            "The copy is older than every deletion this book still remembers, so every record of "
                            "both is kept once: records deleted since the copy was made may come back.")
                      : QCoreApplication::translate(
                            "MergePreviewWindow",
                            "No earlier book that both copies come from was found, so every record of both is kept "
                            "once: records deleted on one machine may come back.");
    warningLabel = makeNote(this, "warningLabel", warning);
    warningLabel->setVisible(!warningLabel->text().isEmpty());
    layout->addWidget(warningLabel);

    auto* buttons = new QDialogButtonBox(this);
    mergeButton =
        buttons->addButton(QCoreApplication::translate("MergePreviewWindow", "&Merge"), QDialogButtonBox::AcceptRole);
    mergeButton->setObjectName(QStringLiteral("mergeButton"));
    mergeButton->setAccessibleName(QCoreApplication::translate("MergePreviewWindow", "Merge"));
    mergeButton->setAccessibleDescription(
        QCoreApplication::translate("MergePreviewWindow", "Files what the copy brings in one change"));
    cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAccessibleName(QCoreApplication::translate("MergePreviewWindow", "Cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    resize(560, merge.report.items.empty() ? 200 : 420);
    mergeButton->setDefault(true);
    (merge.report.items.empty() ? static_cast<QWidget*>(mergeButton) : itemsList)->setFocus();
}
