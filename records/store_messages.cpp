#include "records/store_messages.h"

#include <QCoreApplication>

#include "store/store_result.h"

namespace {

const QString kParagraph = QStringLiteral("\r\n\r\n");

QString nothingChanged(RefusedChange change) {
    switch (change) {
    case RefusedChange::Add:
        return QCoreApplication::translate("StoreMessages", "Nothing was added; the File is as it was.");
    case RefusedChange::Save:
        return QCoreApplication::translate("StoreMessages", "Nothing was saved; the File is as it was.");
    case RefusedChange::Delete:
        break;
    }
    return QCoreApplication::translate("StoreMessages", "Nothing was deleted; the File is as it was.");
}

// What failed, for every kind whose store message is the detail rather than the whole story.
QString headline(StoreError::Kind kind) {
    switch (kind) {
    case StoreError::Kind::RecordChanged:
    case StoreError::Kind::BadRecordNumber:
    case StoreError::Kind::ReadPastEnd:
        return QCoreApplication::translate(
            "StoreMessages", "This record was changed or removed in the File since this window was opened.");
    case StoreError::Kind::MissingFile:
        return QCoreApplication::translate("StoreMessages", "The File \"pbook.dat\" is missing.");
    case StoreError::Kind::EmptyLine:
    case StoreError::Kind::DamagedFile:
    case StoreError::Kind::DamagedBook:
        return QCoreApplication::translate("StoreMessages", "The File \"pbook.dat\" is damaged.");
    case StoreError::Kind::BookLocked:
        return QCoreApplication::translate("StoreMessages",
                                           "The book is locked: unlock it with its master password first.");
    case StoreError::Kind::WrongPassword:
        return QCoreApplication::translate("StoreMessages", "The master password is wrong.");
    case StoreError::Kind::Locked:
        return QCoreApplication::translate(
            "StoreMessages", "The File is in use by another running copy of Varnolet. Close that copy and try "
                             "again.");
    case StoreError::Kind::ReadOnly:
        return QCoreApplication::translate(
            "StoreMessages", "The book is read-only: its File \"pbook.dat\" may be read but not written. Make the "
                             "file writable to change the book.");
    case StoreError::Kind::NotStorable:
    case StoreError::Kind::IoFailure:
    case StoreError::Kind::WrongBookKind:
    case StoreError::Kind::EmptyPassword:
    case StoreError::Kind::EmptiedProtectedBook:
    case StoreError::Kind::None:
        break;
    }
    return QCoreApplication::translate("StoreMessages", "The File \"pbook.dat\" could not be read or written.");
}

} // namespace

QString refusalText(const StoreError& error, RefusedChange change) {
    if (error.kind == StoreError::Kind::NotStorable) {
        const QString again =
            change == RefusedChange::Add
                ? QCoreApplication::translate("StoreMessages", "Change that box and press \"File Information\" again.")
                : QCoreApplication::translate("StoreMessages", "Change that box and try again.");
        return error.message + kParagraph + nothingChanged(change) + QLatin1Char(' ') + again;
    }
    QString text = headline(error.kind);
    if (!error.message.isEmpty())
        text += kParagraph + error.message;
    return text + kParagraph + nothingChanged(change);
}

QString unreadRecordText(RefusedChange change) {
    const QString cannot = change == RefusedChange::Delete ? QCoreApplication::translate("StoreMessages", "deleted")
                                                           : QCoreApplication::translate("StoreMessages", "saved");
    return QCoreApplication::translate(
               "StoreMessages",
               "This window holds no record: the record could not be read when the window was opened, so "
               "it cannot be %1.")
               .arg(cannot) +
           kParagraph + nothingChanged(change) +
           QCoreApplication::translate("StoreMessages", " Choose \"Exit\" and select the record again.");
}
