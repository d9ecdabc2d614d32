#include "platform/system_info.h"

#include "store/text_codec.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString kSysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kSysInfoValue = QStringLiteral("PATH");
const QString kSysInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString kSysInfoLocationValue = QStringLiteral("MSINFO");
const QString kSysInfoProgram = QStringLiteral("\\MSINFO32.EXE");

} // namespace

const QStringList SYSTEM_INFORMATION_TOOLS = {
    QStringLiteral("kinfocenter"),
    QStringLiteral("hardinfo2"),
    QStringLiteral("hardinfo"),
    QStringLiteral("cpu-x"),
};

bool GetKeyValue(const KeyValueSource& source, KeyRoot keyRoot, const QString& keyName, const QString& subKeyRef,
                 QString& keyVal) {
    // Reading a value needs no right to change the key, and asking for more than read access is refused to
    // ordinary users where access is enforced.
    const std::unique_ptr<KeyValueSource::Key> key = source.openKey(keyRoot, keyName, KEY_READ_ACCESS);
    if (!key) {
        keyVal.clear();
        return false;
    }
    const std::optional<KeyValueData> value = key->value(subKeyRef);
    if (!value || value->bytes.size() > KEY_VALUE_BUFFER_SIZE) {
        keyVal.clear();
        return false;
    }
    switch (static_cast<KeyValueType>(value->type)) {
    case KeyValueType::String: {
        const qsizetype end = value->bytes.indexOf('\0');
        keyVal = decodeWindows1252(QByteArrayView(value->bytes).first(end < 0 ? value->bytes.size() : end));
        break;
    }
    case KeyValueType::Number32: {
        // All four bytes count: a zero byte inside a number is a digit, not its end.
        QString hex;
        for (qsizetype i = value->bytes.size() - 1; i >= 0; --i)
            hex += QStringLiteral("%1").arg(quint8(value->bytes[i]), 2, 16, QLatin1Char('0')).toUpper();
        keyVal = hex;
        break;
    }
    default:
        break;
    }
    return true;
}

bool StartSysInfo(const KeyValueSource& source, ProgramLauncher& launcher) {
    QString path;
    if (GetKeyValue(source, KeyRoot::LocalMachine, kSysInfoKey, kSysInfoValue, path))
        return launcher.start(path);
    QString directory;
    if (GetKeyValue(source, KeyRoot::LocalMachine, kSysInfoLocationKey, kSysInfoLocationValue, directory)) {
        const QString program = directory + kSysInfoProgram;
        if (launcher.fileExists(program))
            return launcher.start(program);
    }
    for (const QString& tool : SYSTEM_INFORMATION_TOOLS) {
        const QString program = launcher.findOnPath(tool);
        if (!program.isEmpty())
            return launcher.start(program);
    }
    return false;
}

bool SystemProgramLauncher::fileExists(const QString& path) const {
    return QFileInfo(path).isFile();
}

QString SystemProgramLauncher::findOnPath(const QString& name) const {
    return QStandardPaths::findExecutable(name);
}

bool SystemProgramLauncher::start(const QString& program) {
    return QProcess::startDetached(program, {});
}
