#pragma once

#include "platform/desktop_opener.h"
#include "platform/file_chooser.h"
#include "platform/secret_clipboard.h"
#include "platform/system_info.h"

#include <QMap>
#include <QSet>
#include <QStringList>

// Stands in for the desktop's opener: records every address handed to it and answers `result`.
class RecordingDesktopOpener : public DesktopOpener {
public:
    bool open(const QString& address) override {
        opened.append(address);
        return result;
    }

    QStringList opened;
    bool result = true;
};

// Stands in for the clipboard for secrets: holds the last copy until it is cleared, and records every copy.
class RecordingSecretClipboard : public SecretClipboard {
public:
    bool copyClearingAfter(const QString& text, std::chrono::milliseconds clearAfter) override {
        copies.append(text);
        clearTimes.append(clearAfter);
        if (available)
            held = text;
        return available;
    }
    void clearNow() override {
        const bool hadCopy = !held.isEmpty();
        held.clear();
        ++clears;
        if (hadCopy)
            emit cleared();
    }
    std::chrono::milliseconds delay() const override { return SECRET_CLIPBOARD_DELAY; }

    QStringList copies;
    QList<std::chrono::milliseconds> clearTimes; // each copy's, in order
    QString held;
    int clears = 0;
    bool available = true;
};

// Answers the file choosers from a queue (cancelled when it is empty) and notes what was asked.
class ScriptedFileChooser : public FileChooser {
public:
    QString chooseFileToOpen(QWidget*, const QString& caption, const QString& filter) override {
        filters.append(filter);
        return answer(QStringLiteral("open ") + caption);
    }
    QString chooseFileToSave(QWidget*, const QString& caption, const QString& filter,
                             const QString& suggestedName) override {
        filters.append(filter);
        suggested.append(suggestedName);
        return answer(QStringLiteral("save ") + caption);
    }
    QStringList answers;
    QStringList asked;
    QStringList filters;   // each chooser's filter, in order
    QStringList suggested; // the names the save choosers suggested

private:
    QString answer(const QString& what) {
        asked.append(what);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// Key-value source made in a test: keys by name, each with its values. Records the access every open asked for.
class FakeKeyValues : public KeyValueSource {
public:
    using Values = QMap<QString, KeyValueData>;

    void add(const QString& keyName, const QString& valueName, const KeyValueData& value) {
        m_keys[keyName][valueName] = value;
    }
    void addString(const QString& keyName, const QString& valueName, const QByteArray& text) {
        add(keyName, valueName, {1, text + QByteArray(1, '\0')});
    }
    // A key that exists but may not be opened.
    void refuse(const QString& keyName) { m_refused.insert(keyName); }

    std::unique_ptr<Key> openKey(KeyRoot root, const QString& keyName, quint32 access) const override;

    mutable QList<quint32> accessAsked;

private:
    QMap<QString, Values> m_keys;
    QSet<QString> m_refused;
};

// Stands in for the program launcher: the files and the programs on PATH are what the test says; records every
// start and answers it from `startResult`.
class RecordingLauncher : public ProgramLauncher {
public:
    bool fileExists(const QString& path) const override { return files.contains(path); }
    QString findOnPath(const QString& name) const override { return onPath.value(name); }
    bool start(const QString& program) override {
        started.append(program);
        return startResult;
    }

    QSet<QString> files;
    QMap<QString, QString> onPath; // name -> full path
    QStringList started;
    bool startResult = true;
};
