#include "shell/copy_merge_command.h"

#include "platform/message_boxes.h"
#include "platform/wait_cursor.h"
#include "shell/master_password_window.h"
#include "shell/merge_preview_window.h"
#include "shell/security_menu.h"
#include "store/book.h"
#include "store/book_key.h"
#include "store/merge/book_merge.h"
#include "store/merge/conflict_copies.h"

#include <QCoreApplication>
#include <QFile>

namespace {
QString shown(const ConflictCopy& copy) {
    return QFile::decodeName(copy.path);
}

QString mergedText(const MergeReport& r) {
    if (r.changesNothing())
        return QCoreApplication::translate("CopyMergeCommand", "The copy brought nothing new.");
    return QCoreApplication::translate("CopyMergeCommand",
                                       "The copy was merged: %1 added, %2 changed, %3 deleted, %4 changed on both "
                                       "sides.")
        .arg(r.count(MergeItem::Kind::Added) + r.count(MergeItem::Kind::Revived))
        .arg(r.count(MergeItem::Kind::Changed))
        .arg(r.count(MergeItem::Kind::Deleted))
        .arg(r.count(MergeItem::Kind::Conflict));
}
} // namespace

CopyMergeCommand::CopyMergeCommand(Book& book, SecurityMenu& security, const PlatformServices& services,
                                   QWidget& window, std::function<bool()> closeRecordWindows)
    : QObject(&window)
    , m_book(book)
    , m_security(security)
    , m_services(services)
    , m_window(window)
    , m_closeRecordWindows(std::move(closeRecordWindows)) {}

void CopyMergeCommand::sayOnce(const ConflictCopy& copy, const QString& problem) {
    if (m_said.contains(copy.path))
        return;
    m_said.insert(copy.path);
    m_services.messages.info(
        QCoreApplication::translate("CopyMergeCommand", "The copy \"%1\" is not merged, and stays where it is. %2")
            .arg(shown(copy), problem));
}

void CopyMergeCommand::mergeCopies() {
    if (!m_security.ensureUnlocked())
        return;
    const StoreResult<std::vector<ConflictCopy>> found = findConflictCopies(m_book.directory());
    if (!found.ok()) {
        m_services.messages.info(found.error().message);
        return;
    }
    if (found.value().empty()) {
        m_services.messages.info(QCoreApplication::translate(
            "CopyMergeCommand", "There is no conflict copy of the book beside it: nothing to merge."));
        return;
    }
    // Asked on demand, each problem is said again.
    m_said.clear();
    for (const ConflictCopy& copy : found.value())
        if (!mergeOne(copy))
            return;
}

void CopyMergeCommand::offer() {
    if (m_offered)
        return;
    const StoreResult<std::vector<ConflictCopy>> found = findConflictCopies(m_book.directory());
    if (!found.ok() || found.value().empty())
        return;
    m_offered = true;
    if (!m_security.ensureUnlocked())
        return;
    const int n = int(found.value().size());
    if (!m_services.messages.ask(
            QCoreApplication::translate("CopyMergeCommand",
                                        "A sync tool left %n copy(ies) of the book beside it, changed on another "
                                        "machine. Merge the changes into the book now?",
                                        nullptr, n),
            QCoreApplication::translate("CopyMergeCommand", "Merge"),
            QCoreApplication::translate("CopyMergeCommand", "Not Now")))
        return;
    for (const ConflictCopy& copy : found.value())
        if (!mergeOne(copy))
            return;
}

bool CopyMergeCommand::mergeOne(const ConflictCopy& copy) {
    MessageBoxes& messages = m_services.messages;
    const std::shared_ptr<BookKey>& key = m_book.key();
    std::shared_ptr<BookKey> copyKey;
    StoreResult<CopyMerge> preview = [&] {
        const WaitCursor busy;
        return previewCopy(m_book.directory(), copy, key, nullptr, m_services.clock);
    }();
    if (!preview.ok() && preview.error().kind == StoreError::Kind::BookLocked) {
        // Under another master password: asked for; a copy whose password is not given stays for the next start.
        messages.info(QCoreApplication::translate("CopyMergeCommand",
                                                  "The copy \"%1\" is protected by another master password. Type that "
                                                  "password to merge it; the book keeps its own.")
                          .arg(shown(copy)));
        const bool opened = m_security.askMasterPassword(shown(copy), [&](MasterPasswords typed) {
            const WaitCursor busy;
            StoreResult<std::shared_ptr<BookKey>> derived = openCopyKey(copy, std::move(typed.current));
            if (!derived.ok())
                return outcomeOfPasswordCheck(derived.error(), messages);
            copyKey = derived.value();
            return MasterPasswordOutcome::Done;
        });
        if (!opened)
            return true;
        const WaitCursor busy;
        preview = previewCopy(m_book.directory(), copy, key, copyKey.get(), m_services.clock);
    }
    if (!preview.ok()) {
        sayOnce(copy, preview.error().message);
        return true;
    }
    MergePreviewWindow window(preview.value(), &m_window);
    if (window.exec() != QDialog::Accepted || !m_closeRecordWindows())
        return false;
    const CopyAfterMerge after = keepOrRemove(preview.value());
    const StoreResult<MergeReport> merged = [&] {
        const WaitCursor busy;
        return mergeCopy(m_book.directory(), copy, key, copyKey.get(), m_services.clock, after);
    }();
    if (!merged.ok()) {
        messages.info(QCoreApplication::translate("CopyMergeCommand", "Nothing was merged. ") + merged.error().message);
        return true;
    }
    if (!merged.value().copyNotKept.isEmpty()) {
        messages.info(mergedText(merged.value()) + QStringLiteral("\n\n") + merged.value().copyNotKept);
        return true;
    }
    messages.info(mergedText(merged.value()) + QLatin1Char(' ') +
                  (merged.value().copyRemoved
                       ? QCoreApplication::translate("CopyMergeCommand", "The copy is removed.")
                       : QCoreApplication::translate("CopyMergeCommand", "The copy is kept among the earlier books.")));
    return true;
}

CopyAfterMerge CopyMergeCommand::keepOrRemove(const CopyMerge& merge) {
    if (!merge.copyCannotStay)
        return CopyAfterMerge::Keep;
    const QString what =
        merge.copyProtected
            ? QCoreApplication::translate("CopyMergeCommand",
                                          "The copy \"%1\" is protected by another master password than the book.")
            : QCoreApplication::translate("CopyMergeCommand",
                                          "The copy \"%1\" is not protected by a master password, and the book is.");
    const QString choice = QCoreApplication::translate(
        "CopyMergeCommand",
        "Every earlier book of this book is protected by its own master password. Keep the copy among the earlier "
        "books, written anew under this book's master password, or remove it?\n\nWhat the copy brings is merged "
        "into the book either way. Removing it deletes the copy's file: it is then not listed among the earlier books "
        "and cannot be restored.");
    const bool keep = m_services.messages.ask(what.arg(shown(merge.copy)) + QLatin1Char(' ') + choice,
                                              QCoreApplication::translate("CopyMergeCommand", "Keep as Earlier Book"),
                                              QCoreApplication::translate("CopyMergeCommand", "Remove Copy"));
    return keep ? CopyAfterMerge::Keep : CopyAfterMerge::RemoveIfItCannotStay;
}
