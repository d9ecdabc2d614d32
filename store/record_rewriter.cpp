#include "store/record_rewriter.h"

#include <QCoreApplication>

#include "store/book_key.h"
#include "store/data_file_rewrite.h"
#include "store/record_identity.h"
#include "store/store_errors.h"
#include "store/store_files.h"
#include "store/text_codec.h"

#include <optional>

namespace {
// Takes record n out of the file and adds the replacement, when there is one, at the end of the others; the
// rewrite then sorts them by name.
StoreResult<RewriteOutcome> rewrite(const QString& directory, const BookKey* key, const Clock& clock,
                                    StoreMemory& memory, int n, const Record& asRead,
                                    const std::optional<Record>& replacement, const ChangeOptions& options) {
    const QString path = appFilePath(directory, DATA_FILE_NAME);
    RewriteOutcome outcome;
    Rewrite change;
    change.note = options.note.value_or(
        replacement ? ChangeNote{SAVE_EDIT_COMMAND, (*replacement)[RecordField::Website], true, {}}
                    : ChangeNote{DELETE_RECORD_COMMAND, asRead[RecordField::Website], true, {}});
    change.plainOverEmptiedBook = options.plainOverEmptiedBook;
    change.copyName = REWRITE_COPY_NAME;
    change.key = key;
    change.clock = &clock;
    change.change = [&](RecordSpans& records, RecordChange& context) -> StoreStatus {
        const BookEncoding text = context.text;
        if (replacement) {
            if (StoreStatus storable = checkStorable(*replacement, path, text); !storable.ok())
                return storable;
        }
        const auto count = static_cast<qsizetype>(records.size());
        if (n < 1 || n > count)
            return storeError(StoreError::Kind::BadRecordNumber,
                              QCoreApplication::translate("Store",
                                                          "There is no record %1 in \"%2\", which holds %n record(s).",
                                                          nullptr, int(count))
                                  .arg(n)
                                  .arg(path));
        const auto target = records.begin() + (n - 1);
        // In a protected book the record is also the same one: a record read before the book gave its records their
        // identities (an older protected book, upgraded by this change) is the one with the same content.
        const bool identities = text == BookEncoding::Utf8;
        const Record stored = decodeRecord(target->block, text, identities);
        const bool same = stored.sameContent(asRead) &&
                          (!identities || asRead.identity.isEmpty() || stored.identity == asRead.identity);
        if (!same)
            return storeError(StoreError::Kind::RecordChanged,
                              QCoreApplication::translate(
                                  "Store", "Record %1 of \"%2\" is no longer the record that was read (the file was "
                                           "changed meanwhile).")
                                  .arg(n)
                                  .arg(path));
        outcome.recordCount = static_cast<int>(count);
        outcome.position =
            n == 1 ? RecordPosition::First : (n == count ? RecordPosition::Last : RecordPosition::Middle);
        records.erase(target);
        if (replacement) {
            memory.added.resize(0);
            if (identities) {
                Record filed = *replacement;
                filed.identity = changedIdentity(stored, filed, context.now);
                appendEncodedRecord(filed, text, memory.added);
            } else {
                appendEncodedRecord(*replacement, text, memory.added);
            }
            records.push_back(encodedSpan(memory.added));
        } else if (identities) {
            context.deleted.push_back(DeletionMark{stored.identity.id, context.now});
        }
        return {};
    };
    if (StoreStatus written = rewriteDataFile(directory, change, memory); !written.ok())
        return written.error();
    return outcome;
}
} // namespace

RecordRewriter::RecordRewriter(QString directory, std::shared_ptr<BookKey> key, const Clock& clock)
    : m_directory(std::move(directory))
    , m_key(std::move(key))
    , m_clock(&clock)
    , m_memory(std::make_unique<StoreMemory>()) {}

RecordRewriter::~RecordRewriter() = default;
RecordRewriter::RecordRewriter(RecordRewriter&&) noexcept = default;
RecordRewriter& RecordRewriter::operator=(RecordRewriter&&) noexcept = default;

StoreResult<RewriteOutcome> RecordRewriter::replaceRecord(int n, const Record& asRead, const Record& replacement,
                                                          const ChangeOptions& options) {
    return rewrite(m_directory, m_key.get(), *m_clock, *m_memory, n, asRead, replacement, options);
}

StoreResult<RewriteOutcome> RecordRewriter::removeRecord(int n, const Record& asRead, const ChangeOptions& options) {
    return rewrite(m_directory, m_key.get(), *m_clock, *m_memory, n, asRead, std::nullopt, options);
}
