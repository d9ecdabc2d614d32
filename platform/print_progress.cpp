#include "platform/print_progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProgressDialog>

namespace {
// A print that ends within this long, and is not expected to run this long more, shows no box.
constexpr int kShowAfterMs = 2000;
} // namespace

QString printProgressText(int done, int pages) {
    return QCoreApplication::translate("PrintProgress", "%1 of %n pages printed", nullptr, pages).arg(done);
}

QtPrintProgress::QtPrintProgress() = default;
QtPrintProgress::~QtPrintProgress() = default;

void QtPrintProgress::start(int pages) {
    m_pages = std::max(pages, 1);
    // No parent: the box has one owner, this object, and outlives any window that closes during the print. Being
    // application-modal it still blocks every window of the program.
    m_box = std::make_unique<QProgressDialog>(printProgressText(0, m_pages),
                                              QCoreApplication::translate("PrintProgress", "Cancel"), 0, m_pages);
    m_box->setWindowTitle(QCoreApplication::translate("PrintProgress", "Print"));
    m_box->setWindowModality(Qt::ApplicationModal);
    m_box->setAutoReset(false);
    m_box->setAutoClose(false);
    // The box shows itself once the print has run for the minimum duration, or sooner, after its first few pages,
    // when the pages left are expected to take at least that long. Until it shows no event is handled, so nothing
    // else can be used meanwhile either.
    m_box->setMinimumDuration(kShowAfterMs);
    m_box->setValue(0);
}

bool QtPrintProgress::advance(int done) {
    if (!m_box)
        return true;
    m_box->setLabelText(printProgressText(done, m_pages));
    m_box->setValue(std::min(done, m_pages));
    return !m_box->wasCanceled();
}

void QtPrintProgress::finish() {
    m_box.reset();
}
