#pragma once

#include "platform/platform_services.h"

#include <QByteArray>
#include <QObject>
#include <QSet>

#include <functional>

class Book;
class QWidget;
class SecurityMenu;
struct ConflictCopy;
struct CopyMerge;
enum class CopyAfterMerge;

// The conflict copies a sync tool leaves beside the book (store/merge/conflict_copies.h), merged into it: on demand
// ("Merge Copies..." in the Book menu, which says when there is nothing to merge), and offered at most once per run
// when the frame finds some, at the start (after the unlock) and after a change's closing message. Each copy is
// previewed (MergePreviewWindow) before anything is written; one under another master password asks for it. A copy
// that cannot be merged (damaged, another book, a link) is said once per run and left where it is.
class CopyMergeCommand : public QObject {
    Q_OBJECT
public:
    // closeRecordWindows: closes the record windows before the book changes as a whole (false when the user keeps
    // one holding unfiled changes: then nothing changes).
    CopyMergeCommand(Book& book, SecurityMenu& security, const PlatformServices& services, QWidget& window,
                     std::function<bool()> closeRecordWindows);

    // "Merge Copies...": every copy found, one after the other.
    void mergeCopies();
    // The offer: when copies are found and none was offered yet in this run, asks whether to merge them now.
    void offer();

private:
    // Merges one copy, asking for its password, previewing and filing it. False when the user stopped.
    bool mergeOne(const ConflictCopy& copy);
    // What becomes of a copy that cannot stay as it is once merged: the user chooses between keeping it as an
    // earlier book under the book's key (the default) and removing it.
    CopyAfterMerge keepOrRemove(const CopyMerge& merge);
    // Says a copy's problem, once per run for each copy.
    void sayOnce(const ConflictCopy& copy, const QString& problem);

    Book& m_book;
    SecurityMenu& m_security;
    PlatformServices m_services;
    QWidget& m_window;
    std::function<bool()> m_closeRecordWindows;
    bool m_offered = false;
    QSet<QByteArray> m_said; // the copies whose problem was said in this run
};
