#include "shell/import_mapping_window.h"

#include "platform/records_window.h"
#include "platform/window_style.h"
#include "store/outside_text.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The choices each column's box offers, in order.
QList<ColumnMapping> choices() {
    QList<ColumnMapping> all{{ColumnChoice::None, -1}};
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        all.append({ColumnChoice::Field, k});
    all.append({{ColumnChoice::Notes, -1},
                {ColumnChoice::OneTimeCode, -1},
                {ColumnChoice::Tags, -1},
                {ColumnChoice::OwnField, -1}});
    return all;
}

QString choiceName(const ColumnMapping& choice, const QString& header) {
    switch (choice.choice) {
    case ColumnChoice::None:
        return QCoreApplication::translate("ImportMappingWindow", "Nothing");
    case ColumnChoice::Field:
        return ownExportColumns().value(choice.field);
    case ColumnChoice::Notes:
        return QCoreApplication::translate("ImportMappingWindow", "Notes");
    case ColumnChoice::OneTimeCode:
        return QCoreApplication::translate("ImportMappingWindow", "One-time code");
    case ColumnChoice::Tags:
        return QCoreApplication::translate("ImportMappingWindow", "Tags");
    case ColumnChoice::OwnField:
        return QCoreApplication::translate("ImportMappingWindow", "Own field \"%1\"").arg(header);
    }
    return {};
}

// The shown parts of a record: the eleven fields, then the extras a protected book keeps.
QStringList shownParts(const Record& r) {
    QStringList parts(r.fields.cbegin(), r.fields.cend());
    parts.append(r.extras.notes);
    parts.append(r.extras.oneTimeCode);
    parts.append(r.extras.tags.join(QStringLiteral(", ")));
    QStringList own;
    for (const OwnField& field : r.extras.ownFields)
        own.append(field.name + QStringLiteral(": ") + (field.hidden ? QStringLiteral("••••") : field.value));
    parts.append(own.join(QStringLiteral(", ")));
    return parts;
}

} // namespace

ImportMappingWindow::ImportMappingWindow(const CsvTable& table, bool plainBook, QWidget* parent)
    : QDialog(parent)
    , m_plainBook(plainBook) {
    setObjectName(QStringLiteral("importMappingWindow"));
    setWindowTitle(tr("Import: Choose the Columns"));
    setModal(true);
    markShowsRecords(*this); // its rows are logins: closed as Cancel when the book locks itself
    m_head.rows = table.rows.mid(0, SHOWN_ROWS + 1);
    const QStringList header = m_head.rows.isEmpty() ? QStringList() : m_head.rows.first().fields;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeNote(this, "mappingNote",
                               tr("The header of this file is of no layout this program knows. Say what each "
                                  "column is; the first rows below show how they would be filed.")));

    auto* form = new QFormLayout;
    const QList<ColumnMapping> offered = choices();
    const std::vector<ColumnMapping> guessed = guessedMapping(header);
    for (qsizetype c = 0; c < header.size(); ++c) {
        const QString name = quoteOutsideText(header.at(c).trimmed());
        auto* label = new QLabel(QCoreApplication::translate("ImportMappingWindow", "Column \"%1\":").arg(name), this);
        label->setObjectName(QStringLiteral("columnLabel%1").arg(c));
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("choiceBox%1").arg(c));
        for (const ColumnMapping& choice : offered)
            box->addItem(choiceName(choice, name));
        box->setCurrentIndex(std::max<int>(0, int(offered.indexOf(guessed[std::size_t(c)]))));
        box->setAccessibleName(QCoreApplication::translate("ImportMappingWindow", "Column \"%1\"").arg(name));
        QStringList values;
        for (qsizetype r = 1; r < m_head.rows.size() && values.size() < 3; ++r)
            values.append(quoteOutsideText(m_head.rows.at(r).fields.value(c).left(80)));
        m_firstValues.append(values.join(QStringLiteral(", ")));
        label->setBuddy(box);
        form->addRow(label, box);
        columnLabels.append(label);
        choiceBoxes.append(box);
        connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
            describeChoice(box);
            choiceChanged();
        });
    }
    // A file of many columns scrolls rather than growing past the screen.
    auto* formHolder = new QWidget(this);
    formHolder->setLayout(form);
    auto* formArea = new QScrollArea(this);
    formArea->setObjectName(QStringLiteral("columnsArea"));
    formArea->setWidget(formHolder);
    formArea->setWidgetResizable(true);
    formArea->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(formArea, 1);

    auto* rowsLabel = new QLabel(tr("&First rows as they would be filed:"), this);
    rowsTable = new QTableWidget(this);
    rowsTable->setObjectName(QStringLiteral("rowsTable"));
    rowsTable->setAccessibleName(tr("First rows as they would be filed"));
    rowsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rowsTable->setTabKeyNavigation(false);
    rowsLabel->setBuddy(rowsTable);
    QStringList parts = ownExportColumns();
    parts.append({tr("Notes"), tr("One-time code"), tr("Tags"), tr("Own fields")});
    rowsTable->setColumnCount(int(parts.size()));
    rowsTable->setHorizontalHeaderLabels(parts);
    layout->addWidget(rowsLabel);
    layout->addWidget(rowsTable, 1);

    whyLabel = makeNote(this, "whyLabel",
                        tr("OK is not offered while no column is the Website, the Web Location or the User Name: "
                           "choose one of them for a column."));
    layout->addWidget(whyLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setAccessibleName(tr("OK"));
    okButton->setAccessibleDescription(tr("Goes on to the import preview"));
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAccessibleName(tr("Cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (QComboBox* box : choiceBoxes)
        describeChoice(box);
    choiceChanged();
    resize(720, 620);
    if (!choiceBoxes.isEmpty())
        choiceBoxes.first()->setFocus();
}

std::vector<ColumnMapping> ImportMappingWindow::mapping() const {
    const QList<ColumnMapping> offered = choices();
    std::vector<ColumnMapping> chosen;
    chosen.reserve(std::size_t(choiceBoxes.size()));
    for (const QComboBox* box : choiceBoxes)
        chosen.push_back(offered.value(box->currentIndex()));
    return chosen;
}

// A screen reader takes the header from the box's label, and would take the choice from the box's text or selection,
// neither of which this toolkit's combo box offers it: the description carries the choice, said as the box is
// reached.
void ImportMappingWindow::describeChoice(QComboBox* box) {
    const QString description = QCoreApplication::translate("ImportMappingWindow", "%1. First values: %2")
                                    .arg(box->currentText(), m_firstValues.value(choiceBoxes.indexOf(box)));
    if (box->accessibleDescription() != description)
        box->setAccessibleDescription(description);
}

void ImportMappingWindow::choiceChanged() {
    const std::vector<ColumnMapping> chosen = mapping();
    const bool login = mappingNamesALogin(chosen);
    okButton->setEnabled(login);
    okButton->setDefault(login);
    cancelButton->setDefault(!login);
    whyLabel->setVisible(!login);
    // The first rows planned as the whole file will be, against no book: the duplicates are the preview's to say.
    const ImportPlanResult planned = planMappedImport(m_head, chosen, {}, !m_plainBook);
    const QList<Record>& records = planned.plan.records;
    rowsTable->setRowCount(int(records.size()));
    for (int r = 0; r < records.size(); ++r) {
        const QStringList parts = shownParts(records.at(r));
        for (int c = 0; c < parts.size(); ++c)
            rowsTable->setItem(r, c, new QTableWidgetItem(quoteOutsideText(parts.at(c))));
    }
}
