#pragma once

#include "store/store_result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct StoreMemory;

// One earlier book: the book as it was before one of its last changes.
struct EarlierBook {
    QString fileName; // its name in the folder of earlier books; what restore() takes
    QDateTime time;   // when the change that replaced it was made (UTC)
    // How many records it holds; none when the plain reader cannot read it (a protected book, or damaged).
    std::optional<qint64> recordCount;
};

// The earlier books of the book in a directory ("pbook.dat" there, or the final target of the link it is): the ones
// the store keeps before each change, listed and restored.
class EarlierBooks {
public:
    explicit EarlierBooks(QString directory);
    ~EarlierBooks();
    EarlierBooks(EarlierBooks&&) noexcept;
    EarlierBooks& operator=(EarlierBooks&&) noexcept;

    // The folder they are kept in, for messages.
    StoreResult<QString> folder() const;

    // Every earlier book, the newest first; none when none was kept yet.
    StoreResult<QList<EarlierBook>> list() const;

    // Makes the earlier book named fileName the book again, as a change like any other: the current book is kept
    // as an earlier book first, so a restore can be undone. Nothing changes when the two are the same.
    StoreStatus restore(const QString& fileName);

private:
    QString m_directory;
    std::unique_ptr<StoreMemory> m_memory; // kept between operations; holds nothing they rely on
};
