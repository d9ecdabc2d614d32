#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The root a key is looked up under.
enum class KeyRoot {
    LocalMachine,
};

// The types of stored value the program tells apart.
enum class KeyValueType : quint32 {
    String = 1,
    Number32 = 4, // four bytes, least significant first
};

// One stored value: its type code and its bytes as stored.
struct KeyValueData {
    quint32 type = 0;
    QByteArray bytes;
};

// A source of named values under hierarchical keys, where the operating system keeps one. Tests make their own.
class KeyValueSource {
public:
    // An open key; closed when destroyed.
    class Key {
    public:
        virtual ~Key() = default;
        // The value of that name, or nothing when the key holds none.
        virtual std::optional<KeyValueData> value(const QString& name) const = 0;
    };

    virtual ~KeyValueSource() = default;
    // Opens the key for the access asked for; nullptr when there is no such key or the access is refused.
    virtual std::unique_ptr<Key> openKey(KeyRoot root, const QString& keyName, quint32 access) const = 0;
};

// Read access to a key's values: all a lookup needs.
inline constexpr quint32 KEY_READ_ACCESS = 0x20019;
// The size of the buffer a value is read into, in characters; a larger value cannot be read.
inline constexpr int KEY_VALUE_BUFFER_SIZE = 1024;

// This platform keeps no such values: every key is missing.
class NoKeyValues : public KeyValueSource {
public:
    std::unique_ptr<Key> openKey(KeyRoot, const QString&, quint32) const override { return nullptr; }
};

// Looks up the value subKeyRef of the key keyName under keyRoot. When the key cannot be opened or holds no such
// value (or one larger than the buffer), keyVal becomes empty and the result is false. Otherwise the result is
// true and keyVal becomes: for a string, its text up to its first zero character; for a 32-bit number, its four
// bytes in hexadecimal, last byte first, two digits each ("0001E240" for 123456); for any other type it stays as
// it was.
bool GetKeyValue(const KeyValueSource& source, KeyRoot keyRoot, const QString& keyName, const QString& subKeyRef,
                 QString& keyVal);

// Starting other programs, and the file tests that go with it. Tests put a recording stand-in in its place.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;

    virtual bool fileExists(const QString& path) const = 0;
    // The full path of the first executable program of that name on PATH; empty when there is none.
    virtual QString findOnPath(const QString& name) const = 0;
    // Starts the program on its own, with no arguments and no shell, in a normal window; does not wait for it.
    // False when it could not be started.
    virtual bool start(const QString& program) = 0;
};

// The real launcher: the file system, PATH and QProcess::startDetached.
class SystemProgramLauncher : public ProgramLauncher {
public:
    bool fileExists(const QString& path) const override;
    QString findOnPath(const QString& name) const override;
    bool start(const QString& program) override;
};

// The desktops' own system-information tools, looked for on PATH in this order.
extern const QStringList SYSTEM_INFORMATION_TOOLS;

inline const QString SYSTEM_INFO_UNAVAILABLE_TEXT =
    QStringLiteral(QT_TRANSLATE_NOOP("SystemInfo", "System Information Is Unavailable At This Time"));

// Starts the operating system's system-information tool: the program the values name where the system keeps
// them, otherwise the first of SYSTEM_INFORMATION_TOOLS found on PATH. False when none could be started; the
// caller then says SYSTEM_INFO_UNAVAILABLE_TEXT.
bool StartSysInfo(const KeyValueSource& source, ProgramLauncher& launcher);
