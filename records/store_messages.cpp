#include "records/store_messages.h"

#include "store/store_result.h"

namespace {

const QString kParagraph = QStringLiteral("\r\n\r\n");

QString nothingChanged(RefusedChange change) {
    switch (change) {
    case RefusedChange::Add:
        return QStringLiteral("Nothing was added; the File is as it was.");
    case RefusedChange::Save:
        return QStringLiteral("Nothing was saved; the File is as it was.");
    case RefusedChange::Delete:
        break;
    }
    return QStringLiteral("Nothing was deleted; the File is as it was.");
}

// What failed, for every kind whose store message is the detail rather than the whole story.
QString headline(StoreError::Kind kind) {
    switch (kind) {
    case StoreError::Kind::RecordChanged:
    case StoreError::Kind::BadRecordNumber:
    case StoreError::Kind::ReadPastEnd:
        return QStringLiteral("This record was changed or removed in the File since this window was opened.");
    case StoreError::Kind::MissingFile:
        return QStringLiteral("The File \"pbook.dat\" is missing.");
    case StoreError::Kind::EmptyLine:
    case StoreError::Kind::DamagedFile:
    case StoreError::Kind::DamagedBook:
        return QStringLiteral("The File \"pbook.dat\" is damaged.");
    case StoreError::Kind::BookLocked:
        return QStringLiteral("The book is locked: unlock it with its master password first.");
    case StoreError::Kind::WrongPassword:
        return QStringLiteral("The master password is wrong.");
    case StoreError::Kind::Locked:
        return QStringLiteral("The File is in use by another running copy of Varnolet. Close that copy and try "
                              "again.");
    case StoreError::Kind::ReadOnly:
        return QStringLiteral("The book is read-only: its File \"pbook.dat\" may be read but not written. Make the "
                              "file writable to change the book.");
    case StoreError::Kind::NotStorable:
    case StoreError::Kind::IoFailure:
    case StoreError::Kind::WrongBookKind:
    case StoreError::Kind::EmptyPassword:
    case StoreError::Kind::EmptiedProtectedBook:
    case StoreError::Kind::None:
        break;
    }
    return QStringLiteral("The File \"pbook.dat\" could not be read or written.");
}

} // namespace

QString refusalText(const StoreError& error, RefusedChange change) {
    if (error.kind == StoreError::Kind::NotStorable) {
        const QString again = change == RefusedChange::Add
                                  ? QStringLiteral("Change that box and press \"File Information\" again.")
                                  : QStringLiteral("Change that box and try again.");
        return error.message + kParagraph + nothingChanged(change) + QLatin1Char(' ') + again;
    }
    QString text = headline(error.kind);
    if (!error.message.isEmpty())
        text += kParagraph + error.message;
    return text + kParagraph + nothingChanged(change);
}

QString unreadRecordText(RefusedChange change) {
    const QString cannot = change == RefusedChange::Delete ? QStringLiteral("deleted") : QStringLiteral("saved");
    return QStringLiteral("This window holds no record: the record could not be read when the window was opened, so "
                          "it cannot be %1.")
               .arg(cannot) +
           kParagraph + nothingChanged(change) + QStringLiteral(" Choose \"Exit\" and select the record again.");
}
