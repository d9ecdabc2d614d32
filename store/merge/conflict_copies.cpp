#include "store/merge/conflict_copies.h"

#include "store/data_file_rewrite.h"
#include "store/earlier_book_keeping.h"
#include "store/store_errors.h"
#include "store/store_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <dirent.h>
#include <vector>

namespace {
// The real file's name split at its last dot: "pbook" and ".dat" (no extension: the whole name and none).
struct BookName {
    QString stem;
    QString extension;
};

BookName splitName(const QByteArray& bookName) {
    const QString name = QFile::decodeName(bookName.mid(bookName.lastIndexOf('/') + 1));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

// The name forms, after the stem and before the extension, each capturing the date (and time) it gives.
struct NameForm {
    SyncTool tool;
    const char* pattern;
    const char* timeFormat; // of the captured groups joined by nothing
};

constexpr NameForm kForms[] = {
    {SyncTool::Syncthing, R"(\.sync-conflict-(\d{8})-(\d{6})-[A-Za-z0-9]+)", "yyyyMMddHHmmss"},
    {SyncTool::Nextcloud, R"( \(conflicted copy (\d{4}-\d\d-\d\d) (\d{6})\))", "yyyy-MM-ddHHmmss"},
    {SyncTool::Dropbox, R"( \([^()/]+'s conflicted copy (\d{4}-\d\d-\d\d)\))", "yyyy-MM-dd"},
    // A host name: letters, digits and hyphens, not starting with a hyphen.
    {SyncTool::OneDrive, R"(-[A-Za-z0-9][A-Za-z0-9-]{0,62})", nullptr},
};

struct Match {
    SyncTool tool;
    QDateTime named;
};

std::optional<Match> matchName(const QByteArray& bookName, const QByteArray& fileName) {
    const BookName book = splitName(bookName);
    const QString name = QFile::decodeName(fileName);
    if (!name.startsWith(book.stem) || !name.endsWith(book.extension) ||
        name.size() <= book.stem.size() + book.extension.size())
        return std::nullopt;
    const QString middle = name.mid(book.stem.size(), name.size() - book.stem.size() - book.extension.size());
    // Compiled once: a look at a folder of many files matches each name against the four.
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> out;
        for (const NameForm& form : kForms)
            out.emplace_back(QRegularExpression::anchoredPattern(QLatin1String(form.pattern)));
        return out;
    }();
    for (std::size_t i = 0; i < std::size(kForms); ++i) {
        const NameForm& form = kForms[i];
        const QRegularExpressionMatch m = patterns[i].match(middle);
        if (!m.hasMatch())
            continue;
        // The program's own earlier books are named "pbook-<time>.dat": they live in their folder, but one put
        // beside the book is no copy a sync tool left.
        if (form.tool == SyncTool::OneDrive && isEarlierBookName(bookName, fileName))
            return std::nullopt;
        Match found{form.tool, {}};
        if (form.timeFormat) {
            QString captured;
            for (int group = 1; group <= m.lastCapturedIndex(); ++group)
                captured += m.captured(group);
            found.named = QDateTime::fromString(captured, QLatin1String(form.timeFormat));
        }
        return found;
    }
    return std::nullopt;
}
} // namespace

QString syncToolName(SyncTool tool) {
    switch (tool) {
    case SyncTool::Syncthing:
        return QStringLiteral("Syncthing");
    case SyncTool::Nextcloud:
        return QStringLiteral("Nextcloud");
    case SyncTool::Dropbox:
        return QStringLiteral("Dropbox");
    case SyncTool::OneDrive:
        return QStringLiteral("OneDrive");
    }
    return {};
}

std::optional<SyncTool> conflictCopyTool(const QByteArray& bookName, const QByteArray& fileName) {
    if (const std::optional<Match> m = matchName(bookName, fileName))
        return m->tool;
    return std::nullopt;
}

StoreResult<std::vector<ConflictCopy>> findConflictCopies(const QString& directory) {
    const StoreResult<QByteArray> book = realDataFile(directory);
    if (!book.ok())
        return book.error();
    const QByteArray folder = nativeDirectoryOf(book.value());
    std::vector<ConflictCopy> copies;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return copies; // no folder, no copies: the book itself is missing too
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (const std::optional<Match> m = matchName(book.value(), name))
            copies.push_back(ConflictCopy{folder + '/' + name, name, m->tool, m->named});
    }
    ::closedir(dir);
    std::sort(copies.begin(), copies.end(),
              [](const ConflictCopy& a, const ConflictCopy& b) { return a.name < b.name; });
    return copies;
}
