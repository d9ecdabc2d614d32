#pragma once

#include "platform/child_window.h"
#include "store/check/book_check.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

struct AppContext;
class QAction;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

// What "Check Book..." keeps for the whole run, whichever check window comes and goes.
struct CheckBookChoices {
    // A plain book's records left out of the check: it has no room for a flag of its own, so the choice lasts
    // until the program ends. Keyed by website and user name (checkKey()), which an add's renumbering keeps.
    QSet<QString> plainIgnored;
    QString breachListPath; // the breach list chosen; empty: none
};

// The key a plain book's record is left out by.
QString checkKey(const QString& website, const QString& userName);

// One row of the check window: a finding, or with "Show Ignored" a record left out of the check.
struct CheckRow {
    int record = 0;       // the record's number; 0 for the one-time-code note
    QString website;      // as the book lists it
    QString what;         // what to fix, as the table shows it
    QString spoken;       // the row as a screen reader reads it: "record 12, bank.example, reused password, ..."
    bool ignored = false; // a record left out of the check, shown to be taken back
};

// The texts of a finding (no password or answer is in them): the table's, then the short one a reader speaks.
QString findingText(const CheckFinding& finding);
QString spokenFindingText(const CheckFinding& finding);

// "Check Book...": the records with something to fix, one row per finding, in the order the check gives. A row
// (Enter, a double click, "Open") opens its record's edit window; "Ignore in Check Book" leaves a record out (in a
// protected book as a flag the record keeps, filed as a change; in a plain book for the run), "Check Again" takes
// it back; "Breach List..." compares the passwords with a list the user downloaded; "Print" prints the rows. The
// window shows and speaks no password and no answer, and offers no copy. It is a record window: Lock closes it.
class CheckBookWindow : public ChildWindow {
    Q_OBJECT
public:
    CheckBookWindow(AppContext& context, CheckBookChoices& choices, QWidget* parent = nullptr);
    ~CheckBookWindow() override;

    ChildWindowTraits traits() const override;

    // Reads the book and checks it again, the rows following; a check that runs longer than progressAfterMs shows
    // its progress and a Cancel that keeps what was found so far.
    void runCheck();
    const CheckReport& report() const { return m_report; }
    const QList<CheckRow>& rows() const { return m_rows; }
    int progressAfterMs = 1000;

    QLabel* summaryLabel = nullptr; // how many records were checked, left out, whether the check was cancelled
    QLabel* plainNote = nullptr;    // a plain book: no old passwords, ignoring lasts for the run
    QLabel* breachNote = nullptr;   // the breach list in use, or what went wrong with it
    QTableWidget* findingsTable = nullptr;
    QCheckBox* showIgnoredBox = nullptr;
    QPushButton* openButton = nullptr;
    // "Ignore in Check Book" on a finding, "Check Again" on a record shown left out; the table's context menu has
    // the same command.
    QPushButton* ignoreButton = nullptr;
    QPushButton* breachListButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* closeButton = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* cancelButton = nullptr;
    QAction* ignoreAction = nullptr; // the table's context-menu command, as ignoreButton

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Who each record of the last check was: enough to find it again, nothing secret.
    struct CheckedRecord {
        QString website;
        QString key;   // checkKey()
        QByteArray id; // a protected book's record identity; empty in a plain book
        bool ignored = false;
    };

    void fillTable();
    void updateButtons();
    int currentRow() const;
    void openRecord();
    // Leaves the current row's record out of the check, or takes one shown left out back into it.
    void toggleIgnored();
    void chooseBreachList();
    void printRows();

    AppContext& m_context;
    CheckBookChoices& m_choices;
    CheckReport m_report;
    QList<CheckRow> m_rows;
    QList<CheckedRecord> m_checked; // by record number - 1
    bool m_protected = false;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_recheck = false; // asked again while it ran
    QString m_readError;
};
