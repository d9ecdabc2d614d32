#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The system printer as the print window uses it: a document of text lines in one font. The first setFont()
// finds the printer and its paper; beginJob() then creates the job, which lasts until endDoc() or abortJob().
class LinePrinter {
public:
    virtual ~LinePrinter() = default;

    // Chooses the font, by name and size in points, for the lines that follow. The first call also finds the
    // system's default printer and its paper, but creates no job at the print system; false when there is no
    // printer, and then problem() says why.
    virtual bool setFont(const QString& name, int size) = 0;
    // Creates the job on the printer setFont() found and opens its document; false when the printer refused it,
    // and then no job exists and problem() says why.
    virtual bool beginJob() = 0;
    // The room on a page of the job under way, in the font's character grid: how many columns a line holds from
    // column 1 at the left edge of the printable area to its right edge, and how many lines fit from the top of
    // the printable area to its foot. Known once setFont() has found the printer; text past them is not printed.
    virtual int columns() const = 0;
    virtual int linesPerPage() const = 0;
    // One line: the items printed one directly after the other, the first starting at column `position` of the
    // font's character grid (the left edge is column 1).
    virtual void printLine(int position, const QStringList& items) = 0;
    // An empty line.
    virtual void endLine() = 0;
    // Starts a new page; false when the printer failed, and then the job is dropped.
    virtual bool newPage() = 0;
    // Ends the document and hands the job to the printer; false when the printer did not take it, and then
    // nothing of it is printed.
    virtual bool endDoc() = 0;
    // Drops the job under way, or the printer setFont() found: nothing of it is printed. Does nothing when neither.
    virtual void abortJob() = 0;
    // Why the last call that returned false failed, for the user.
    virtual QString problem() const = 0;
};

// The real printer: the system's default print queue, reached through the print system's own library (CUPS).
// The pages are drawn as PDF in memory and streamed to the queue as they are drawn; no copy of a listing is
// written to a file.
std::unique_ptr<LinePrinter> makeSystemPrinter();
