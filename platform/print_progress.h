#pragma once

#include <QString>

#include <memory>

class QProgressDialog;

// How far a print has come, shown to the user, who may cancel it. A print that ends within a moment shows
// nothing. Tests put a recording stand-in in its place.
class PrintProgress {
public:
    virtual ~PrintProgress() = default;

    // A print of `pages` pages begins.
    virtual void start(int pages) = 0;
    // `done` of the pages are printed. False when the user has cancelled the print: nothing more is to be printed.
    virtual bool advance(int done) = 0;
    // The print has ended (printed, failed or cancelled): nothing of it is shown any more.
    virtual void finish() = 0;
};

// The text of the progress box, for `done` of `pages` pages.
QString printProgressText(int done, int pages);

// The real box: an application-modal progress box with a "Cancel" button, shown once the print has run for a
// moment and is not about to end. While it shows, each advance() lets the program handle its events (the box's
// own, repainting); the modality keeps every other window of the program from taking input until the print ends.
class QtPrintProgress : public PrintProgress {
public:
    QtPrintProgress();
    ~QtPrintProgress() override;

    void start(int pages) override;
    bool advance(int done) override;
    void finish() override;

private:
    std::unique_ptr<QProgressDialog> m_box;
    int m_pages = 0;
};
