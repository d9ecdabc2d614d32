/*
 * Tests where the program keeps its data and finds its terms, first as a rule and then through a
 * real start. The rule tests change HOME and XDG_DATA_HOME in this process and call
 * findDataLocation directly. The layout test starts this same executable again with "--run", which
 * makes main() hand over to runAndAccept instead of the tests. That child clicks its way through
 * the terms and reports what it saw as "name:base64" lines on standard output, and the parent
 * decodes them and then looks at the files left behind.
 */
#include "records/record_list_panel.h"
#include "shell/agreement_file.h"
#include "shell/data_location.h"
#include "shell/license_window.h"
#include "shell/main_frame.h"
#include "shell/startup.h"
#include "store_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// HOME and XDG_DATA_HOME as a row gives them, put back as they were at the end of the test.
class Environment {
public:
    Environment() {
        // Whether a variable was set is kept apart from its value, because qgetenv gives an empty
        // array for an unset variable and for an empty one alike.
        for (const char* name : {"HOME", "XDG_DATA_HOME"})
            m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    ~Environment() {
        for (const Saved& s : m_saved)
            s.set ? qputenv(s.name, s.value) : qunsetenv(s.name);
    }
    // With unset true the value is ignored. An empty value still sets the variable, and the rows
    // below test both cases.
    static void set(const char* name, const QString& value, bool unset = false) {
        unset ? qunsetenv(name) : qputenv(name, QFile::encodeName(value));
    }

private:
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    QList<Saved> m_saved;
};

// The terms text the gate shows when there is no file to read.
QString builtInTerms() {
    QFile builtIn(BUILT_IN_TERMS);
    return builtIn.open(QIODevice::ReadOnly) ? joinTermsLines(builtIn.readAll()) : QString();
}

// Takes the first window of the type, hidden ones included, so callers have to check isVisible()
// themselves.
template <typename T> T* findTopLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w))
            return found;
    return nullptr;
}

// The program as it starts for real, from runProgram on the program directory given: once the terms show, prints
// them, accepts them, with a book opens "Select" and prints its list, and leaves. Exit codes above 9 tell what went
// wrong.
int runAndAccept(const QString& programDirectory, bool book) {
    // runProgram does not return until the program ends, so the clicks are queued beforehand and
    // run once its event loop turns.
    QTimer::singleShot(0, qApp, [book] {
        LicenseWindow* gate = findTopLevel<LicenseWindow>();
        if (!gate || !gate->isVisible()) {
            QCoreApplication::exit(10);
            return;
        }
        QTextStream out(stdout);
        // The terms span several lines, and the parent splits the output at line breaks and at the
        // first colon. Base64 contains neither.
        out << "terms:" << gate->termsText().toUtf8().toBase64() << '\n';
        QTest::mouseClick(gate->acceptOption, Qt::LeftButton);
        QTest::mouseClick(gate->nextButton, Qt::LeftButton);
        // Looked up right after the click, so the frame must be open by the time Next has been
        // handled.
        MainFrame* frame = findTopLevel<MainFrame>();
        if (!frame || !frame->isVisible()) {
            QCoreApplication::exit(11);
            return;
        }
        if (!book) {
            frame->findChild<QAction*>(QStringLiteral("xexit"))->trigger();
            return;
        }
        frame->findChild<QAction*>(QStringLiteral("xselect"))->trigger();
        const auto* list = frame->findChild<RecordListPanel*>();
        if (!list) {
            QCoreApplication::exit(12);
            return;
        }
        out << "list:" << list->toPlainText().toUtf8().toBase64() << '\n';
        // Written out before the exit is triggered, so that the report does not depend on how the
        // program ends.
        out.flush();
        frame->findChild<QAction*>(QStringLiteral("xexit"))->trigger();
    });
    // Well below the 60 seconds the parent waits, so a start that hangs gives exit code 13 and not
    // just a timeout.
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(13); }); // the program did not end
    return runProgram(programDirectory);
}

// Eleven lines, each starting with "x": the first goes on with the name Bank, the other ten have
// nothing after it.
const QByteArray kOneRecord = "xBank\r\n" + QByteArray("x\r\n").repeated(10);

} // namespace

class TestDataLocation : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void existingDirectoryKeepsItsMode();
    void layouts_data();
    void layouts();
};

// An entry "a->b" in the first column makes a link named a that points to b. Names must be in
// alphabetical order, because the list is compared with a sorted directory listing.
void TestDataLocation::rule_data() {
    QTest::addColumn<QStringList>("besideProgram"); // files in <tmp>/prefix/bin
    QTest::addColumn<QString>("xdgDataHome");       // "-": unset; "@" stands for the temporary directory
    QTest::addColumn<QString>("dataDirectory");     // expected, "@" as above
    QTest::addColumn<QString>("termsDirectory");

    const QString bin = QStringLiteral("@/prefix/bin");
    const QString shared = QStringLiteral("@/prefix/share/varnolet");
    QTest::newRow("agree.dat beside the program") << QStringList{"agree.dat"} << "@/data" << bin << bin;
    // A link to nowhere does not count as existing for a check that follows links, and yet it must
    // decide just as a real file does.
    QTest::newRow("agree.dat beside the program, a link to nowhere")
        << QStringList{"agree.dat->nowhere"} << "@/data" << bin << bin;
    QTest::newRow("no agree.dat: XDG_DATA_HOME") << QStringList{} << "@/data"
                                                 << "@/data/varnolet" << shared;
    QTest::newRow("no agree.dat, only license.txt and a book beside the program")
        << QStringList{"license.txt", "pbook.dat"} << "@/data"
        << "@/data/varnolet" << shared;
    QTest::newRow("XDG_DATA_HOME unset") << QStringList{} << "-"
                                         << "@/home/.local/share/varnolet" << shared;
    QTest::newRow("XDG_DATA_HOME empty") << QStringList{} << ""
                                         << "@/home/.local/share/varnolet" << shared;
    // A relative path is treated like an unset or empty variable: the fallback under HOME is used,
    // and nothing is made relative to the current directory.
    QTest::newRow("XDG_DATA_HOME relative") << QStringList{} << "data"
                                            << "@/home/.local/share/varnolet" << shared;
}

// The program directory is writable here (and root may write any): only "agree.dat" decides.
void TestDataLocation::rule() {
    QFETCH(QStringList, besideProgram);
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, dataDirectory);
    QFETCH(QString, termsDirectory);
    QTemporaryDir tmp;
    // Takes the string by value, since replace() changes it in place.
    const auto resolve = [&](QString s) { return s.replace(QLatin1Char('@'), tmp.path()); };
    const QString bin = resolve(QStringLiteral("@/prefix/bin"));
    QVERIFY(QDir().mkpath(bin));
    for (const QString& entry : besideProgram) {
        // "agree.dat->nowhere" splits in two, the link's name and its target; a plain name gives
        // one part and becomes a file.
        const QStringList link = entry.split(QStringLiteral("->"));
        if (link.size() == 2)
            QVERIFY(QFile::link(link[1], bin + QLatin1Char('/') + link[0]));
        else
            writeFile(bin + QLatin1Char('/') + entry, "no\r\n");
    }
    Environment environment;
    // HOME is moved as well, so the rows that fall back to it create their folders inside the
    // temporary directory and not in the real home.
    Environment::set("HOME", resolve(QStringLiteral("@/home")));
    Environment::set("XDG_DATA_HOME", resolve(xdgDataHome), xdgDataHome == QLatin1String("-"));

    const DataLocation where = findDataLocation(bin);
    QCOMPARE(where.dataDirectory, resolve(dataDirectory));
    QCOMPARE(where.termsDirectory, resolve(termsDirectory));
    // With the data beside the program, neither of the other places may have been created. In the
    // other rows the loop below climbs from the data directory to the temporary one, for instance
    // varnolet, share, .local and home.
    if (where.dataDirectory == bin) {
        QVERIFY(!QFileInfo::exists(resolve(QStringLiteral("@/data"))));
        QVERIFY(!QFileInfo::exists(resolve(QStringLiteral("@/home"))));
        return;
    }
    // Created, with every missing parent, for the user alone.
    for (QString dir = where.dataDirectory; dir != tmp.path(); dir = QFileInfo(dir).path())
        QCOMPARE(fileMode(dir), 0700);
    // The program's own directory must hold what the row put there and nothing more.
    QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), besideProgram);
}

void TestDataLocation::existingDirectoryKeepsItsMode() {
    QTemporaryDir tmp;
    const QString data = tmp.path() + QStringLiteral("/data/varnolet");
    QVERIFY(QDir().mkpath(data));
    // Owner rwx and group r-x, which is 0750. It differs from the 0700 given to new directories,
    // so a change of mode would show.
    QVERIFY(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    Environment environment;
    Environment::set("XDG_DATA_HOME", tmp.path() + QStringLiteral("/data"));
    QCOMPARE(findDataLocation(tmp.path()).dataDirectory, data);
    QCOMPARE(fileMode(data), 0750);
}

void TestDataLocation::layouts_data() {
    QTest::addColumn<bool>("perUser");       // agree.dat ("no") and license.txt beside the program
    QTest::addColumn<bool>("sharedTerms");   // <prefix>/share/varnolet/license.txt
    QTest::addColumn<QString>("termsShown"); // empty: the built-in copy
    QTest::addColumn<bool>("book");          // a book of one record, "Bank", where the data are to be
    // License files are written with "\n" and expected with "\r\n", as the gate shows them. This
    // row has both files, and the one beside the program must win.
    QTest::newRow("per-user install") << true << true << QStringLiteral("Own terms.\r\n") << true;
    QTest::newRow("system-wide, first start") << false << true << QStringLiteral("Shared terms.\r\n") << false;
    QTest::newRow("system-wide, a book, no shared terms") << false << false << QString() << true;
}

// Both layouts through the program's own start-up: which terms show, where the acceptance is kept, which book the
// frame reads; and the other place is left alone.
void TestDataLocation::layouts() {
    QFETCH(bool, perUser);
    QFETCH(bool, sharedTerms);
    QFETCH(QString, termsShown);
    QFETCH(bool, book);
    QTemporaryDir tmp;
    const QString bin = tmp.path() + QStringLiteral("/prefix/bin");
    const QString userData = tmp.path() + QStringLiteral("/data/varnolet");
    const QString dataDirectory = perUser ? bin : userData;
    QVERIFY(QDir().mkpath(bin));
    if (perUser) {
        writeFile(bin + QStringLiteral("/agree.dat"), "no\r\n");
        writeFile(bin + QStringLiteral("/license.txt"), "Own terms.\n");
    }
    if (sharedTerms)
        writeFile(tmp.path() + QStringLiteral("/prefix/share/varnolet/license.txt"), "Shared terms.\n");
    if (book) {
        // mkpath leaves the mode to the umask, and a directory that exists keeps its mode. It is
        // set to 0700 here so that the check at the end holds with a book as well as without.
        if (!perUser) {
            QVERIFY(QDir().mkpath(userData));
            QVERIFY(QFile::setPermissions(userData,
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        writeFile(dataDirectory + QStringLiteral("/pbook.dat"), kOneRecord);
    }

    QProcess program;
    // The variable is changed for the child alone, so no Environment object is needed here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.path() + QStringLiteral("/data"));
    program.setProcessEnvironment(env);
    // Error messages of the child go straight to the test's own error output, and standard output
    // stays free for the report.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The last argument is passed even when it is empty, because main() expects exactly four, the
    // program's name included.
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--run"), bin, book ? QStringLiteral("book") : QString()});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QMap<QByteArray, QString> said;
    // Lines without a colon, or with one at the very start, are not part of the report and are
    // passed over.
    for (const QByteArray& line : program.readAllStandardOutput().split('\n'))
        if (const qsizetype colon = line.indexOf(':'); colon > 0)
            said[line.left(colon)] = QString::fromUtf8(QByteArray::fromBase64(line.mid(colon + 1)));

    QCOMPARE(said.value("terms"), termsShown.isEmpty() ? builtInTerms() : termsShown);
    // Without a book the child prints no "list" line. The value is then empty and contains no
    // "Bank", which agrees with book being false.
    QCOMPARE(said.value("list").contains(QStringLiteral("Bank")), book);
    // In the per-user layout this replaces the "no" written above; in the system-wide one the file
    // is new.
    QCOMPARE(readFile(dataDirectory + QStringLiteral("/agree.dat")), QByteArray("yes\r\n"));
    QCOMPARE(fileMode(dataDirectory + QStringLiteral("/agree.dat")), 0600);
    if (perUser) {
        QVERIFY(!QFileInfo::exists(userData));
    } else {
        QCOMPARE(fileMode(userData), 0700);
        QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
}

// Written out in place of QTEST_MAIN because "--run" has to be caught before Qt Test reads the
// arguments. Each branch makes its own QApplication, which the timers and windows need.
int main(int argc, char* argv[]) {
    if (argc == 4 && qstrcmp(argv[1], "--run") == 0) {
        QApplication app(argc, argv);
        return runAndAccept(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "book") == 0);
    }
    QApplication app(argc, argv);
    TestDataLocation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_data_location.moc"
