#include "shell/export_window.h"

#include "platform/window_style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ExportWindow::ExportWindow(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("exportWindow"));
    setWindowTitle(QCoreApplication::translate("ExportWindow", "Export"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    warningLabel =
        makeNote(this, "warningLabel",
                 QCoreApplication::translate(
                     "ExportWindow",
                     "The export file holds every password of the book in the clear, with every other field: anyone "
                     "who can read the file can read every login, even when the book is protected by a master "
                     "password. Keep the file where only you can read it, and delete it once it has served."));
    layout->addWidget(warningLabel);

    layoutLabel = new QLabel(QCoreApplication::translate("ExportWindow", "&Layout:"), this);
    layoutLabel->setObjectName(QStringLiteral("layoutLabel"));
    layoutBox = new QComboBox(this);
    layoutBox->setObjectName(QStringLiteral("layoutBox"));
    layoutBox->setAccessibleName(QCoreApplication::translate("ExportWindow", "Layout"));
    for (const ExportLayout choice : exportLayouts())
        layoutBox->addItem(exportLayoutName(choice), QVariant::fromValue(static_cast<int>(choice)));
    layoutLabel->setBuddy(layoutBox);
    // The screen reader takes no choice from this toolkit's combo box: the description carries it, said as the box is
    // reached.
    layoutBox->setAccessibleDescription(layoutBox->currentText());
    connect(layoutBox, &QComboBox::currentIndexChanged, layoutBox,
            [box = layoutBox] { box->setAccessibleDescription(box->currentText()); });
    layout->addWidget(layoutLabel);
    layout->addWidget(layoutBox);

    spreadsheetBox = new QCheckBox(QCoreApplication::translate("ExportWindow", "&Safe for spreadsheets"), this);
    spreadsheetBox->setObjectName(QStringLiteral("spreadsheetBox"));
    spreadsheetBox->setAccessibleName(QCoreApplication::translate("ExportWindow", "Safe for spreadsheets"));
    spreadsheetBox->setChecked(false);
    spreadsheetNote =
        makeNote(this, "spreadsheetNote",
                 QCoreApplication::translate(
                     "ExportWindow",
                     "A spreadsheet works out a field that begins with =, +, -, @, a tab or a carriage return as a "
                     "formula. Safe for spreadsheets puts an apostrophe in front of each such field, so that it is "
                     "shown as text. Such a file will not import back exactly: the apostrophes stay in the fields."));
    spreadsheetBox->setAccessibleDescription(spreadsheetNote->text());
    layout->addWidget(spreadsheetBox);
    layout->addWidget(spreadsheetNote);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setAccessibleName(QCoreApplication::translate("ExportWindow", "OK"));
    okButton->setAccessibleDescription(
        QCoreApplication::translate("ExportWindow", "Goes on to choose the file to write"));
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAccessibleName(QCoreApplication::translate("ExportWindow", "Cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    resize(520, 280);
    okButton->setDefault(true);
    layoutBox->setFocus();
}

ExportOptions ExportWindow::options() const {
    ExportOptions chosen;
    chosen.layout = static_cast<ExportLayout>(layoutBox->currentData().toInt());
    chosen.safeForSpreadsheets = spreadsheetBox->isChecked();
    return chosen;
}
