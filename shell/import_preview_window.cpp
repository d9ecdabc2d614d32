#include "shell/import_preview_window.h"

#include "platform/records_window.h"
#include "platform/window_style.h"
#include "store/login_import.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString rows(qsizetype n) {
    return QCoreApplication::translate("ImportPreviewWindow", "%n row(s)", nullptr, int(n));
}

// The line numbers, the first few of them when there are many: a note of thousands of numbers says no more and
// takes long to lay out.
QString lineList(const QList<qint64>& lines) {
    constexpr qsizetype kListed = 50;
    QStringList numbers;
    for (qsizetype i = 0; i < std::min(lines.size(), kListed); ++i)
        numbers.append(QString::number(lines.at(i)));
    QString text = numbers.join(QStringLiteral(", "));
    if (lines.size() > kListed)
        text +=
            QCoreApplication::translate("ImportPreviewWindow", " and %n more", nullptr, int(lines.size() - kListed));
    return text;
}

QString summary(const ImportPlan& plan, const QString& path) {
    return QCoreApplication::translate("ImportPreviewWindow",
                                       "The file \"%1\" (%2) holds %3. %4 will be added to the book; %5 will not.")
        .arg(path, plan.layout, rows(plan.rowsTotal), rows(plan.records.size()), rows(plan.skipped.size()));
}

QString notes(const ImportPlan& plan, bool plainBook) {
    QStringList text;
    if (!plan.joinedLines.isEmpty())
        text.append(QCoreApplication::translate(
                        "ImportPreviewWindow",
                        "A field holds no line break, so each line break inside a field becomes \"%1\": "
                        "in the row(s) of line(s) %2.",
                        nullptr, int(plan.joinedLines.size()))
                        .arg(IMPORT_LINE_BREAK, lineList(plan.joinedLines)));
    if (plainBook && plan.hasSkipped(ImportSkip::NotStorable))
        text.append(QCoreApplication::translate(
            "ImportPreviewWindow", "This book is plain and stores the characters of Windows-1252 only. Protecting "
                                   "it first with a master password (Security, Set Master Password...) lets it "
                                   "store every alphabet, and then these rows are added too."));
    if (plan.records.isEmpty())
        text.append(QCoreApplication::translate("ImportPreviewWindow", "No row can be added."));
    return text.join(QStringLiteral("\n\n"));
}

} // namespace

ImportPreviewWindow::ImportPreviewWindow(const ImportPlan& plan, const QString& path, bool plainBook, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("importPreviewWindow"));
    setWindowTitle(QCoreApplication::translate("ImportPreviewWindow", "Import"));
    setModal(true);
    markShowsRecords(*this); // its rows are logins: closed as Cancel when the book locks itself
    auto* layout = new QVBoxLayout(this);

    summaryLabel = makeNote(this, "summaryLabel", summary(plan, path));
    layout->addWidget(summaryLabel);

    skippedLabel =
        new QLabel(QCoreApplication::translate("ImportPreviewWindow", "&Rows that will not be added:"), this);
    skippedLabel->setObjectName(QStringLiteral("skippedLabel"));
    skippedList = new QListWidget(this);
    skippedList->setObjectName(QStringLiteral("skippedList"));
    skippedList->setAccessibleName(QCoreApplication::translate("ImportPreviewWindow", "Rows that will not be added"));
    skippedLabel->setBuddy(skippedList);
    for (const SkippedRow& row : plan.skipped)
        skippedList->addItem(row.text);
    layout->addWidget(skippedLabel);
    layout->addWidget(skippedList, 1);
    skippedLabel->setVisible(!plan.skipped.isEmpty());
    skippedList->setVisible(!plan.skipped.isEmpty());

    notesLabel = makeNote(this, "notesLabel", notes(plan, plainBook));
    notesLabel->setVisible(!notesLabel->text().isEmpty());
    layout->addWidget(notesLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setAccessibleName(QCoreApplication::translate("ImportPreviewWindow", "OK"));
    okButton->setAccessibleDescription(
        QCoreApplication::translate("ImportPreviewWindow", "Adds %1 to the book").arg(rows(plan.records.size())));
    okButton->setEnabled(!plan.records.isEmpty());
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAccessibleName(QCoreApplication::translate("ImportPreviewWindow", "Cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    resize(560, plan.skipped.isEmpty() ? 200 : 420);
    (plan.records.isEmpty() ? cancelButton : okButton)->setDefault(true);
    (plan.records.isEmpty() ? cancelButton : okButton)->setFocus();
}
