#pragma once

#include <QDialog>
#include <QImage>

class QPushButton;

// The QR code of a one-time code, for a phone to scan: a small modal window whose title and accessible name never
// hold the secret. It shows records, so the idle lock closes it as Cancel (platform/records_window.h); it goes with
// the window that opened it when the book is locked. The picture is wiped as it closes.
class OneTimeCodeQrWindow : public QDialog {
    Q_OBJECT
public:
    explicit OneTimeCodeQrWindow(QImage code, QWidget* parent = nullptr);
    ~OneTimeCodeQrWindow() override;

    QWidget* picture = nullptr;
    QPushButton* closeButton = nullptr;

private:
    QImage m_image;
};
