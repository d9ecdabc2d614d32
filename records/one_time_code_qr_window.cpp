#include "records/one_time_code_qr_window.h"

#include "platform/qr_code.h"
#include "platform/records_window.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Paints the image itself: a QPixmap of it would be a copy that nothing wipes.
class QrPicture : public QWidget {
public:
    QrPicture(QImage& image, QWidget* parent)
        : QWidget(parent)
        , m_image(image) {
        setFixedSize(image.size());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }

private:
    QImage& m_image;
};

} // namespace

OneTimeCodeQrWindow::OneTimeCodeQrWindow(QImage code, QWidget* parent)
    : QDialog(parent)
    , m_image(std::move(code)) {
    setObjectName(QStringLiteral("oneTimeCodeQr"));
    setWindowTitle(QCoreApplication::translate("OneTimeCodeQrWindow", "QR Code"));
    setAccessibleName(QCoreApplication::translate("OneTimeCodeQrWindow", "QR code of the one-time code"));
    markShowsRecords(*this);

    auto* layout = new QVBoxLayout(this);
    picture = new QrPicture(m_image, this);
    picture->setObjectName(QStringLiteral("qrPicture"));
    picture->setAccessibleName(QCoreApplication::translate("OneTimeCodeQrWindow", "QR code"));
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    auto* hint =
        new QLabel(QCoreApplication::translate("OneTimeCodeQrWindow",
                                               "Scan it with the authenticator on your phone, then close this window."),
                   this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    closeButton = buttons->button(QDialogButtonBox::Close);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    closeButton->setFocus();
}

OneTimeCodeQrWindow::~OneTimeCodeQrWindow() {
    wipeImage(m_image);
}
