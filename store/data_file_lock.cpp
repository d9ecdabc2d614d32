#include "store/data_file_lock.h"

#include "store/record_file.h"
#include "store/store_errors.h"

namespace {
constexpr int kWaitMs = 2000;
}

DataFileLock::DataFileLock(const QString& directory)
    : m_dataFile(appFilePath(directory, QStringLiteral("/pbook.dat")))
    , m_lock(appFilePath(directory, QStringLiteral("/pbook.dat.lock"))) {}

StoreStatus DataFileLock::acquire() {
    if (m_lock.tryLock(kWaitMs))
        return {};
    const QString lockPath = m_dataFile + QStringLiteral(".lock");
    switch (m_lock.error()) {
    case QLockFile::LockFailedError:
        return storeError(StoreError::Kind::Locked,
                          QStringLiteral("Another running copy of the program is changing \"%1\" (lock \"%2\"); "
                                         "nothing was written.")
                              .arg(m_dataFile, lockPath));
    case QLockFile::PermissionError:
        return storeError(StoreError::Kind::IoFailure,
                          QStringLiteral("Could not create the lock \"%1\": the directory cannot be written; \"%2\" "
                                         "was left unchanged.")
                              .arg(lockPath, m_dataFile));
    default:
        return storeError(
            StoreError::Kind::IoFailure,
            QStringLiteral("Could not create the lock \"%1\"; \"%2\" was left unchanged.").arg(lockPath, m_dataFile));
    }
}
