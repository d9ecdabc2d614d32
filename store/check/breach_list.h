#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A breach list the user downloaded: a text file of lines "HASH:COUNT", the SHA-1 of each breached password in
// upper-case hex, sorted by hash. It can be tens of gigabytes: it is never read whole, only searched in place with
// pread and a binary search, a bounded number of reads per password. Opened read-only, regular files only.
class BreachList {
public:
    // Opens the file at path; on failure isOpen() is false and error() says why (not a regular file, unreadable).
    explicit BreachList(const QString& path);
    ~BreachList();
    BreachList(const BreachList&) = delete;
    BreachList& operator=(const BreachList&) = delete;

    bool isOpen() const;
    QString error() const; // the last failure, naming the place in the file; empty when none

    struct Lookup {
        bool ok = true;   // false: the search met a bad line or disorder, or a read failed (error() says where)
        qint64 count = 0; // 0: not in the list
        int reads = 0;    // how many reads of the file the search took
    };
    // Looks up the SHA-1 (20 bytes) of a password; hex compared ignoring case.
    Lookup find(const QByteArray& sha1) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
