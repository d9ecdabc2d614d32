/*
 * Shows the license, takes the user's answer and reports it by the signal accepted or declined.
 * Connect to both signals before calling load, because an acceptance already on disk emits
 * accepted from inside load and the window is never shown. Otherwise load fills in the terms and
 * shows the window; "Next >" then decides by the option buttons, and the other ways out end in
 * reject. The flag m_decided ties these paths together, so that closing the window after an answer
 * does not report a second one.
 */
#include "shell/agreement_window.h"

#include "platform/message_boxes.h"
#include "platform/twips.h"
#include "platform/window_style.h"
#include "shell/agreement_file.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

QString acceptanceNotSavedText(const QString& reason) {
    return QStringLiteral("Your acceptance of the License could not be saved.\r\n\r\n%1\r\n\r\nThe program opens this "
                          "time; the License will be shown again at the next start.")
        .arg(reason);
}

// Builds the widgets but reads no file and shows nothing; both wait for load.
// Qt::CustomizeWindowHint switches off the default title bar hints, so only the listed ones are
// requested.
frmAgree::frmAgree(const QString& directory, MessageBoxes& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , m_directory(directory)
    , m_messages(messages) {
    setObjectName(QStringLiteral("frmAgree"));
    setWindowTitle(QStringLiteral("License"));
    setGeometry(twipsRect(60, 450, 12840, 8490));

    Label1 = makeLabel(this, "Label1", QStringLiteral("Software License Agreement"));
    Label1->setFont(windowFont(12, true));
    placeTwips(Label1, 4320, 480, 3855, 495);
    growToText(Label1);

    Label2 = makeLabel(this, "Label2",
                       QString(40, QLatin1Char(' ')) +
                           QStringLiteral("You must read the License Agreement in order to continue."));
    Label2->setFont(windowFont(9.75, true));
    setBackgroundColour(Label2, titleTextColour());
    placeTwips(Label2, 720, 960, 11895, 375);
    growToText(Label2);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Otherwise Tab would be typed into the text box and the keyboard could not move on to the
    // option buttons with it.
    Text1->setTabChangesFocus(true);
    QPalette textPalette = Text1->palette();
    textPalette.setColor(QPalette::Base, titleTextColour());
    Text1->setPalette(textPalette);
    placeTwips(Text1, 3120, 1680, 7095, 4695);
    Text1->setAccessibleName(Label1->text());

    // One group: both are children of this window and nothing else here is an option button.
    Option1 = new QRadioButton(QStringLiteral("I accept terms of the  License."), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    moveTwips(Option1, 5400, 6600);
    Option2 = new QRadioButton(QStringLiteral("I do not accept terms of the  License."), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    moveTwips(Option2, 5400, 6960);

    Command1 = new QPushButton(QStringLiteral("Next >"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(true); // Enter presses the button that has the focus
    placeTwips(Command1, 4560, 7440, 1815, 615);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(true);
    placeTwips(Command2, 6840, 7440, 1575, 615);

    // Each call places its second widget right after its first, so the pairs have to follow the
    // chain from start to end.
    setTabOrder(Text1, Option1);
    setTabOrder(Option1, Option2);
    setTabOrder(Option2, Command1);
    setTabOrder(Command1, Command2);
    Text1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &frmAgree::Command1_Click);
    // Cancel needs no handler of its own: closing a visible QDialog calls reject, which reports
    // the refusal.
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
}

void frmAgree::load() {
    if (termsAccepted(m_directory)) {
        m_decided = true;
        emit accepted();
        return;
    }
    m_terms = readTerms(m_directory);
    Text1->setPlainText(m_terms);
    show();
}

void frmAgree::Command1_Click() {
    // Set before close, which runs reject at once; otherwise declining would emit declined twice,
    // and accepting would be followed by declined.
    m_decided = true;
    // The constructor checks neither option, so "Next >" without a choice counts as declining.
    if (!Option1->isChecked()) {
        close();
        emit declined();
        return;
    }
    // A failed save is reported but does not hold the user back: accepted is emitted either way.
    const QString problem = saveAcceptance(m_directory);
    if (!problem.isEmpty())
        m_messages.info(acceptanceNotSavedText(problem));
    // The frame first: with no window left open the program would end.
    emit accepted();
    close();
}

void frmAgree::reject() {
    // The dialog is hidden before declined goes out, the same order as in Command1_Click.
    QDialog::reject();
    // Cancel, Escape and the close box leave as "Next >" without acceptance does.
    if (!m_decided) {
        m_decided = true;
        emit declined();
    }
}
