#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

// How long a copied secret stays on the clipboard.
inline constexpr std::chrono::milliseconds SECRET_CLIPBOARD_DELAY{15000};

// The clipboard for user names and passwords: a copy that clipboard managers are asked not to keep, and that is
// cleared again after a delay, at lock and when the program ends, but only while the clipboard still holds it.
// Tests put a recording stand-in in its place.
class SecretClipboard : public QObject {
    Q_OBJECT
public:
    explicit SecretClipboard(QObject* parent = nullptr)
        : QObject(parent) {}
    ~SecretClipboard() override = default;

    // Puts the text on the clipboard (not the primary selection), cleared after delay(); false when no clipboard
    // took it.
    bool copy(const QString& text) { return copyClearingAfter(text, delay()); }
    // The same, cleared after `clearAfter` instead (a one-time code: when it changes, if that comes first).
    virtual bool copyClearingAfter(const QString& text, std::chrono::milliseconds clearAfter) = 0;
    // Empties the clipboard now if it still holds this program's last copy; anything copied since stays.
    virtual void clearNow() = 0;
    // The delay after which a copy is cleared, for the note the user reads.
    virtual std::chrono::milliseconds delay() const = 0;

signals:
    // The last copy left the clipboard: cleared after the delay, at lock or at the end, or replaced by something
    // another program (or another part of this one) put there. A newer copy of its own replaces it silently.
    void cleared();
};

// The real clipboard: the text with the type "x-kde-passwordManagerHint" = "secret" beside it. It clears itself as
// the application is about to quit, before the toolkit hands the clipboard to a clipboard manager.
class QtSecretClipboard : public SecretClipboard {
    Q_OBJECT
public:
    explicit QtSecretClipboard(std::chrono::milliseconds delay = SECRET_CLIPBOARD_DELAY, QObject* parent = nullptr);
    ~QtSecretClipboard() override;

    bool copyClearingAfter(const QString& text, std::chrono::milliseconds clearAfter) override;
    void clearNow() override;
    std::chrono::milliseconds delay() const override { return m_delay; }

private:
    bool holdsOurCopy() const;
    void clipboardChanged();

    std::chrono::milliseconds m_delay;
    QTimer m_timer;
    bool m_copied = false;
};
