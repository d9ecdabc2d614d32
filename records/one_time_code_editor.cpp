#include "records/one_time_code_editor.h"

#include "records/record_extras_panel.h"

#include "platform/child_window.h"
#include "platform/file_chooser.h"
#include "platform/line_edit_wipe.h"
#include "platform/message_boxes.h"
#include "platform/password_box.h"
#include "platform/platform_services.h"
#include "platform/qr_code.h"
#include "platform/twips.h"
#include "records/one_time_code_qr_window.h"
#include "store/one_time_code.h"
#include "store/protected_book.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

OneTimeCodeEditor::OneTimeCodeEditor(PlatformServices& services, std::function<QString()> qrLabel, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_label(std::move(qrLabel)) {
    setObjectName(QStringLiteral("oneTimeCodeEditor"));
    label = new QLabel(QCoreApplication::translate("OneTimeCodeEditor", "One-Time Code"), this);
    label->setObjectName(QStringLiteral("oneTimeCodeLabel"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    box = new PasswordBox(this);
    box->setObjectName(QStringLiteral("oneTimeCodeBox"));
    box->setAccessibleName(QCoreApplication::translate("OneTimeCodeEditor", "One-time code address or secret"));
    box->setMaxLength(static_cast<int>(ONE_TIME_CODE_MAX_TEXT) + 1); // one more, so that a longer text is refused
    label->setBuddy(box);
    box->installEventFilter(this);
    setFocusProxy(box); // a window's tab order reaches the box through the editor

    pictureButton = new QPushButton(QCoreApplication::translate("OneTimeCodeEditor", "From Picture..."), this);
    pictureButton->setObjectName(QStringLiteral("oneTimeCodeFromPicture"));
    showButton = new QPushButton(QCoreApplication::translate("OneTimeCodeEditor", "Show QR Code..."), this);
    showButton->setObjectName(QStringLiteral("oneTimeCodeShowQr"));
    // Laid out to the width it is given, as the rest of the extras panel it heads: the label and the box on one
    // line, the two buttons below, so that a narrow panel beside the window's controls shows all of it.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(box, 1);
    rows->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pictureButton);
    buttons->addWidget(showButton);
    rows->addLayout(buttons);
    setTabOrder(box, pictureButton);
    setTabOrder(pictureButton, showButton);

    connect(pictureButton, &QPushButton::clicked, this, &OneTimeCodeEditor::chooseFromPicture);
    connect(showButton, &QPushButton::clicked, this, &OneTimeCodeEditor::showQrCode);
    setAccepted(QString());
}

OneTimeCodeEditor::~OneTimeCodeEditor() {
    wipeLineEdit(*box);
    wipeText(m_code);
}

void OneTimeCodeEditor::setCode(const QString& text) {
    box->setText(text);
    setAccepted(text);
}

void OneTimeCodeEditor::setAccepted(const QString& text) {
    const bool changed = text != m_code;
    wipeText(m_code);
    m_code = text;
    showButton->setEnabled(readOneTimeCode(m_code).code.has_value());
    if (changed)
        emit codeChanged();
}

bool OneTimeCodeEditor::apply() {
    return take(box->text(), m_justRefused);
}

bool OneTimeCodeEditor::hasPendingText() const {
    return box->text().trimmed() != m_code;
}

bool OneTimeCodeEditor::take(const QString& given, bool quiet) {
    const QString text = given.trimmed();
    if (text == m_code)
        return true;
    if (!text.isEmpty()) {
        const OneTimeCodeReading read = readOneTimeCode(text);
        if (!read.code) {
            if (!quiet) {
                // Said once for a click that leaves the box and applies it; the flag lasts until the event loop
                // runs again.
                m_justRefused = true;
                QTimer::singleShot(0, this, [this] { m_justRefused = false; });
                m_services.messages.info(read.error);
            }
            return false;
        }
    }
    setAccepted(text);
    return true;
}

// The box is left for another control of its record window: not when a message box or a menu takes the focus for a
// while, nor when the window closes or another one is chosen. The toolkit names the new focus before it tells the
// box.
bool OneTimeCodeEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box && event->type() == QEvent::FocusOut) {
        QWidget* recordWindow = parentWidget();
        while (recordWindow && !qobject_cast<ChildWindow*>(recordWindow) && recordWindow->parentWidget())
            recordWindow = recordWindow->parentWidget();
        QWidget* next = QApplication::focusWidget();
        if (next && recordWindow && recordWindow->isAncestorOf(next) && recordWindow->isVisible())
            take(box->text(), false);
    }
    return QWidget::eventFilter(watched, event);
}

void OneTimeCodeEditor::chooseFromPicture() {
    const QString path = m_services.files.chooseFileToOpen(
        window(), QCoreApplication::translate("OneTimeCodeEditor", "Choose a Picture of a QR Code"),
        QCoreApplication::translate("OneTimeCodeEditor",
                                    "Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.pbm *.pgm *.ppm);;All Files (*)"));
    if (path.isEmpty())
        return;
    QrReading read = readQrCodeFile(path);
    if (!read.error.isEmpty()) {
        m_services.messages.info(
            QCoreApplication::translate("OneTimeCodeEditor", "No one-time code was set. %1").arg(read.error));
        return;
    }
    // The text itself is not quoted: a code that is not one may be anything.
    if (!read.text.trimmed().startsWith(QLatin1String("otpauth://"), Qt::CaseInsensitive)) {
        wipeText(read.text);
        m_services.messages.info(QCoreApplication::translate(
            "OneTimeCodeEditor",
            "The QR code in the picture is not the otpauth:// address of a one-time code. No one-time code was set."));
        return;
    }
    const OneTimeCodeReading code = readOneTimeCode(read.text);
    if (!code.code) {
        wipeText(read.text);
        m_services.messages.info(
            QCoreApplication::translate("OneTimeCodeEditor", "No one-time code was set. %1").arg(code.error));
        return;
    }
    box->setText(read.text.trimmed());
    setAccepted(read.text.trimmed());
    wipeText(read.text);
}

void OneTimeCodeEditor::showQrCode() {
    std::optional<OneTimeCode> code = readOneTimeCode(m_code).code;
    if (!code)
        return;
    if (!m_services.messages.ask(
            QCoreApplication::translate("OneTimeCodeEditor",
                                        "The QR code shows the one-time code's secret on the screen: anyone who sees "
                                        "it, or a camera pointed at it, can make the codes too. Show it?"),
            QCoreApplication::translate("OneTimeCodeEditor", "Show"),
            QCoreApplication::translate("OneTimeCodeEditor", "Cancel"))) {
        wipeBytes(code->secret.data(), code->secret.size());
        return;
    }
    QString address = oneTimeCodeAddress(*code, m_label ? m_label() : QString());
    wipeBytes(code->secret.data(), code->secret.size());
    QImage picture = makeQrCode(address);
    wipeText(address);
    if (picture.isNull()) {
        m_services.messages.info(
            QCoreApplication::translate("OneTimeCodeEditor", "The QR code of this one-time code cannot be made."));
        return;
    }
    // Locking the book closes the window this editor is in, and the QR window with it, inside its own event loop.
    QPointer<OneTimeCodeQrWindow> shown = new OneTimeCodeQrWindow(std::move(picture), this);
    shown->exec();
    delete shown.data();
}

RecordExtrasPanel* addEditableExtras(PlatformServices& services, QWidget* window, std::function<QString()> website,
                                     OneTimeCodeEditor*& editor) {
    auto* panel = new RecordExtrasPanel(ExtrasPanelMode::Edit, window);
    panel->setSecretClipboard(services.clipboard);
    // The one-time code's row heads the panel: only a protected book holds a code.
    editor = new OneTimeCodeEditor(services, std::move(website), window);
    panel->setCodeWidget(editor);
    OneTimeCodeEditor* const code = editor;
    QObject::connect(code, &OneTimeCodeEditor::codeChanged, panel,
                     [panel, code] { panel->setOneTimeCode(code->code()); });
    return panel;
}
