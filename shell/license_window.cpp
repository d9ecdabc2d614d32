#include "shell/license_window.h"

#include "platform/message_boxes.h"
#include "platform/twips.h"
#include "platform/window_style.h"
#include "shell/agreement_file.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

QString acceptanceNotSavedText(const QString& reason) {
    return QCoreApplication::translate(
               "LicenseWindow",
               "Your acceptance of the License could not be saved.\r\n\r\n%1\r\n\r\nThe program opens this "
               "time; the License will be shown again at the next start.")
        .arg(reason);
}

LicenseWindow::LicenseWindow(const QString& directory, MessageBoxes& messages, QWidget* parent)
    : LicenseWindow(directory, directory, messages, parent) {}

LicenseWindow::LicenseWindow(const QString& directory, const QString& termsDirectory, MessageBoxes& messages,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , m_directory(directory)
    , m_termsDirectory(termsDirectory)
    , m_messages(messages) {
    setObjectName(QStringLiteral("frmAgree"));
    setWindowTitle(QCoreApplication::translate("LicenseWindow", "License"));
    setGeometry(twipsRect(60, 450, 12840, 8490));

    titleLabel = makeLabel(this, "Label1", QCoreApplication::translate("LicenseWindow", "Software License Agreement"));
    titleLabel->setFont(windowFont(12, true));
    placeTwips(titleLabel, 4320, 480, 3855, 495);
    growToText(titleLabel);

    instructionLabel = makeLabel(
        this, "Label2",
        QString(40, QLatin1Char(' ')) +
            QCoreApplication::translate("LicenseWindow", "You must read the License Agreement in order to continue."));
    instructionLabel->setFont(windowFont(9.75, true));
    setBackgroundColour(instructionLabel, titleTextColour());
    placeTwips(instructionLabel, 720, 960, 11895, 375);
    growToText(instructionLabel);

    termsBox = new QPlainTextEdit(this);
    termsBox->setObjectName(QStringLiteral("Text1"));
    termsBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    termsBox->setTabChangesFocus(true);
    QPalette textPalette = termsBox->palette();
    textPalette.setColor(QPalette::Base, titleTextColour());
    termsBox->setPalette(textPalette);
    placeTwips(termsBox, 3120, 1680, 7095, 4695);
    termsBox->setAccessibleName(titleLabel->text());

    // One group: both are children of this window and nothing else here is an option button.
    // Kept on purpose: the two blanks before "License." in both choices (docs/kept-behaviour.md).
    acceptOption =
        new QRadioButton(QCoreApplication::translate("LicenseWindow", "I accept terms of the  License."), this);
    acceptOption->setObjectName(QStringLiteral("Option1"));
    moveTwips(acceptOption, 5400, 6600);
    declineOption =
        new QRadioButton(QCoreApplication::translate("LicenseWindow", "I do not accept terms of the  License."), this);
    declineOption->setObjectName(QStringLiteral("Option2"));
    moveTwips(declineOption, 5400, 6960);

    nextButton = new QPushButton(QCoreApplication::translate("LicenseWindow", "Next >"), this);
    nextButton->setObjectName(QStringLiteral("Command1"));
    nextButton->setAutoDefault(true); // Enter presses the button that has the focus
    placeTwips(nextButton, 4560, 7440, 1815, 615);
    cancelButton = new QPushButton(QCoreApplication::translate("LicenseWindow", "Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Command2"));
    cancelButton->setAutoDefault(true);
    placeTwips(cancelButton, 6840, 7440, 1575, 615);

    setTabOrder(termsBox, acceptOption);
    setTabOrder(acceptOption, declineOption);
    setTabOrder(declineOption, nextButton);
    setTabOrder(nextButton, cancelButton);
    termsBox->setFocus();

    connect(nextButton, &QPushButton::clicked, this, &LicenseWindow::decide);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void LicenseWindow::load() {
    if (termsAccepted(m_directory)) {
        m_decided = true;
        emit accepted();
        return;
    }
    m_terms = readTerms(m_termsDirectory);
    termsBox->setPlainText(m_terms);
    show();
}

void LicenseWindow::decide() {
    m_decided = true;
    if (!acceptOption->isChecked()) {
        close();
        emit declined();
        return;
    }
    const QString problem = saveAcceptance(m_directory);
    if (!problem.isEmpty())
        m_messages.info(acceptanceNotSavedText(problem));
    // The frame first: with no window left open the program would end.
    emit accepted();
    close();
}

void LicenseWindow::reject() {
    QDialog::reject();
    // Cancel, Escape and the close box leave as "Next >" without acceptance does.
    if (!m_decided) {
        m_decided = true;
        emit declined();
    }
}
