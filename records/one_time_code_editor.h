#pragma once

#include <QWidget>

#include <functional>

struct PlatformServices;
class QLabel;
class QPushButton;
class SecretLineEdit;

// Where the add and edit windows set a record's one-time code: a box for an otpauth address or a Base32 secret
// (hidden as a password is, never the primary selection, wiped as the editor goes), "From Picture..." to read it from
// a picture of its QR code, and "Show QR Code..." to show it, after asking, for a phone to scan. A text that is not a
// readable code is refused as the box is left or the code applied, with readOneTimeCode's message, and sets nothing.
class OneTimeCodeEditor : public QWidget {
    Q_OBJECT
public:
    // `qrLabel`: what the QR code lists the code under when its text names no account (the record's website).
    OneTimeCodeEditor(PlatformServices& services, std::function<QString()> qrLabel, QWidget* parent = nullptr);
    ~OneTimeCodeEditor() override;

    // The code set: the record's as read (setCode), or what the user gave since and was accepted; empty: none.
    QString code() const { return m_code; }
    // Shows and sets the code as it is, readable or not (a record's code as read).
    void setCode(const QString& text);
    // Takes the box's text as the code when it changed: true when it is set (or nothing changed), false when it was
    // refused, which is said.
    bool apply();
    // The box holds a text not yet taken as the code (the box was not left since it was typed).
    bool hasPendingText() const;

    QLabel* label = nullptr;
    SecretLineEdit* box = nullptr;
    QPushButton* pictureButton = nullptr;
    QPushButton* showButton = nullptr;

signals:
    void codeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets the text as the code when it reads as one; else says why, unless `quiet`, and sets nothing.
    bool take(const QString& text, bool quiet);
    void setAccepted(const QString& text);
    void chooseFromPicture();
    void showQrCode();

    PlatformServices& m_services;
    std::function<QString()> m_label;
    QString m_code;
    bool m_justRefused = false;
};

class RecordExtrasPanel;

// The extras panel of an add or edit window of a protected book, headed by a one-time code editor (set into editor)
// whose accepted code the panel's extras carry from then on. website: what a QR code of the code is listed under.
RecordExtrasPanel* addEditableExtras(PlatformServices& services, QWidget* window, std::function<QString()> website,
                                     OneTimeCodeEditor*& editor);
