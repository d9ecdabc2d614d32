#include "platform/secret_clipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QString kHintType = QStringLiteral("x-kde-passwordManagerHint");
const QString kOwnMarkType = QStringLiteral("application/x-varnolet-secret");

} // namespace

QtSecretClipboard::QtSecretClipboard(std::chrono::milliseconds delay, QObject* parent)
    : SecretClipboard(parent)
    , m_delay(delay) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QtSecretClipboard::clearNow);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &QtSecretClipboard::clipboardChanged);
    // The toolkit hands the clipboard to a clipboard manager while the application object is destroyed, after
    // the event loop has ended: the secret must be gone before that.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &QtSecretClipboard::clearNow);
}

QtSecretClipboard::~QtSecretClipboard() {
    clearNow();
}

bool QtSecretClipboard::copyClearingAfter(const QString& text, std::chrono::milliseconds clearAfter) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(kHintType, QByteArrayLiteral("secret"));
    data->setData(kOwnMarkType, QByteArray());
    clipboard->setMimeData(data, QClipboard::Clipboard);
    m_copied = holdsOurCopy();
    if (m_copied)
        m_timer.start(clearAfter);
    return m_copied;
}

bool QtSecretClipboard::holdsOurCopy() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    return data && data->hasFormat(kOwnMarkType);
}

// Someone else's copy took the clipboard: ours is gone, and there is nothing left to clear.
void QtSecretClipboard::clipboardChanged() {
    if (!m_copied || holdsOurCopy())
        return;
    m_copied = false;
    m_timer.stop();
    emit cleared();
}

void QtSecretClipboard::clearNow() {
    m_timer.stop();
    if (!m_copied)
        return;
    m_copied = false;
    if (holdsOurCopy())
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    emit cleared();
}
