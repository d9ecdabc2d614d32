#include "shell/import_preview_window.h"

#include "platform/records_window.h"
#include "platform/window_style.h"
#include "store/login_import.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString rows(qsizetype n) {
    return QCoreApplication::translate("ImportPreviewWindow", "%n row(s)", nullptr, int(n));
}

QString summary(const ImportPlan& plan, const QString& path) {
    return QCoreApplication::translate("ImportPreviewWindow",
                                       "The file \"%1\" (%2) holds %3. %4 will be added to the book; %5 will not.")
        .arg(path, plan.layout, rows(plan.rowsTotal), rows(plan.records.size()), rows(plan.skipped.size()));
}

QString notes(const ImportPlan& plan, bool plainBook) {
    QStringList text;
    const auto said = [&](qsizetype n, const QString& sentence) {
        if (n > 0)
            text.append(sentence);
    };
    if (!plan.unusedColumns.isEmpty()) {
        QStringList columns;
        for (const UnusedColumn& column : plan.unusedColumns)
            columns.append(QCoreApplication::translate("ImportPreviewWindow", "\"%1\" (filled in %2)")
                               .arg(column.name, rows(column.filled)));
        text.append(QCoreApplication::translate("ImportPreviewWindow", "Columns the layout does not use: %1. %2")
                        .arg(columns.join(QStringLiteral(", ")),
                             plainBook
                                 ? QCoreApplication::translate("ImportPreviewWindow", "A plain book cannot keep them.")
                                 : QCoreApplication::translate("ImportPreviewWindow",
                                                               "Each is kept as an own field named after it.")));
    }
    if (!plan.joinedLines.isEmpty())
        text.append(QCoreApplication::translate("ImportPreviewWindow",
                                                "A field holds no line break, so each line break inside a field "
                                                "becomes \"%1\": in %n row(s).",
                                                nullptr, int(plan.joinedLines.size()))
                        .arg(IMPORT_LINE_BREAK));
    said(plan.notesWithLineBreaks,
         QCoreApplication::translate("ImportPreviewWindow", "Line breaks kept in the notes of %n row(s).", nullptr,
                                     int(plan.notesWithLineBreaks)));
    said(plan.codesKept, QCoreApplication::translate("ImportPreviewWindow",
                                                     "%n row(s) hold a one-time code this program cannot use (HOTP, "
                                                     "or malformed): each is kept as a hidden own field named after "
                                                     "its column.",
                                                     nullptr, int(plan.codesKept)));
    said(plan.shortRows, QCoreApplication::translate("ImportPreviewWindow",
                                                     "%n row(s) end before the header's last column: the fields they "
                                                     "lack are read as empty.",
                                                     nullptr, int(plan.shortRows)));
    const qsizetype trashed = plan.skippedCount(ImportSkip::Trashed);
    said(trashed, QCoreApplication::translate("ImportPreviewWindow",
                                              "%n row(s) in the trash or Recycle Bin of the source are not added.",
                                              nullptr, int(trashed)));
    const bool loses = std::any_of(plan.remarks.cbegin(), plan.remarks.cend(),
                                   [](const RemarkedRow& r) { return r.kind == ImportRemark::PlainBookLoses; });
    if (plainBook && (loses || plan.hasSkipped(ImportSkip::NotStorable)))
        text.append(QCoreApplication::translate(
            "ImportPreviewWindow", "This book is plain: it stores the characters of Windows-1252 and the eleven "
                                   "fields only. Protecting it first with a master password (Security, Set Master "
                                   "Password...) lets it store every alphabet, notes, one-time codes, further web "
                                   "locations, own fields and tags, and then nothing of these rows is lost."));
    if (plan.marksRead > 0)
        text.append(
            plainBook
                ? QCoreApplication::translate("ImportPreviewWindow",
                                              "%n row(s) are marks of records deleted; a plain book keeps none.",
                                              nullptr, int(plan.marksRead))
                : QCoreApplication::translate("ImportPreviewWindow",
                                              "%n row(s) are marks of records deleted: %1 kept with the book's, %2 "
                                              "the book holds already. A record of the book is never taken away by "
                                              "an import.",
                                              nullptr, int(plan.marksRead))
                      .arg(plan.marks.size())
                      .arg(plan.marksHeld));
    if (plan.records.isEmpty() && plan.marks.empty())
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

    remarksLabel = new QLabel(QCoreApplication::translate("ImportPreviewWindow", "Rows &added with a remark:"), this);
    remarksLabel->setObjectName(QStringLiteral("remarksLabel"));
    remarksList = new QListWidget(this);
    remarksList->setObjectName(QStringLiteral("remarksList"));
    remarksList->setAccessibleName(QCoreApplication::translate("ImportPreviewWindow", "Rows added with a remark"));
    remarksLabel->setBuddy(remarksList);
    for (const RemarkedRow& row : plan.remarks)
        remarksList->addItem(row.text);
    layout->addWidget(remarksLabel);
    layout->addWidget(remarksList, 1);
    remarksLabel->setVisible(!plan.remarks.isEmpty());
    remarksList->setVisible(!plan.remarks.isEmpty());

    // The notes may be long: they scroll rather than push the buttons off the screen.
    notesLabel = makeNote(this, "notesLabel", notes(plan, plainBook));
    auto* notesArea = new QScrollArea(this);
    notesArea->setObjectName(QStringLiteral("notesArea"));
    notesArea->setWidget(notesLabel);
    notesArea->setWidgetResizable(true);
    notesArea->setFrameShape(QFrame::NoFrame);
    notesArea->setFocusPolicy(Qt::NoFocus);
    notesArea->setVisible(!notesLabel->text().isEmpty());
    layout->addWidget(notesArea);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setAccessibleName(QCoreApplication::translate("ImportPreviewWindow", "OK"));
    okButton->setAccessibleDescription(
        QCoreApplication::translate("ImportPreviewWindow", "Adds %1 to the book").arg(rows(plan.records.size())));
    const bool files = !plan.records.isEmpty() || !plan.marks.empty();
    okButton->setEnabled(files);
    mapButton = buttons->addButton(QCoreApplication::translate("ImportPreviewWindow", "C&hoose Columns..."),
                                   QDialogButtonBox::ActionRole);
    mapButton->setObjectName(QStringLiteral("mapButton"));
    mapButton->setAccessibleName(QCoreApplication::translate("ImportPreviewWindow", "Choose Columns"));
    mapButton->setAccessibleDescription(
        QCoreApplication::translate("ImportPreviewWindow", "Says by hand what each column of the file is"));
    mapButton->setAutoDefault(false);
    connect(mapButton, &QPushButton::clicked, this, [this] { done(ChooseColumns); });
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAccessibleName(QCoreApplication::translate("ImportPreviewWindow", "Cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Wide enough for the summary's path and the notes to wrap at a readable width; tall enough for the lists.
    const int lists = int(!plan.skipped.isEmpty()) + int(!plan.remarks.isEmpty());
    resize(680, std::min(200 + 200 * lists + notesLabel->heightForWidth(640), 760));
    (files ? okButton : cancelButton)->setDefault(true);
    (files ? okButton : cancelButton)->setFocus();
}
