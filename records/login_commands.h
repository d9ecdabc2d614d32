#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

#include "store/record.h"

#include <QRect>

#include <chrono>
#include <functional>
#include <optional>

struct AppContext;
class QAction;
class QLabel;
class QMenu;
class QWidget;

inline const QKeySequence COPY_USER_NAME_SHORTCUT(Qt::CTRL | Qt::Key_B);
inline const QKeySequence COPY_PASSWORD_SHORTCUT(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
inline const QKeySequence OPEN_WEB_LOCATION_SHORTCUT(Qt::CTRL | Qt::SHIFT | Qt::Key_U);
inline const QKeySequence COPY_ONE_TIME_CODE_SHORTCUT(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
// Where the view and edit windows show the note: above their controls, where none lies.
inline const QRect LOGIN_NOTE_PLACE(120, 120, 6600, 375);

// The "Login" menu of a record window: copy the user name, the password or the current one-time code to the
// clipboard for secrets, and, where the window asks for it, open the web locations. What was copied is said in a note
// the window shows and a screen reader reads, never with the copied text. The commands only read the record; nothing
// is written.
class LoginCommands : public QObject {
    Q_OBJECT
public:
    // The record the commands act on; none when the window has none chosen.
    using RecordSource = std::function<std::optional<Record>()>;

    // The note is placed at `notePlace`, in twips from the window's client corner. With `withOpen`, the menu also
    // opens the web location.
    LoginCommands(QWidget* window, AppContext& context, RecordSource source, const QRect& notePlace, bool withOpen);

    QAction* menuAction() const; // the "Login" menu, for the window's menu bar
    QMenu* menu = nullptr;
    QAction* copyUserName = nullptr;
    QAction* copyPassword = nullptr;
    // With `withOpen`: the submenu "Open Web Location", one entry a web location of the record, filled in as it
    // opens: openWebLocation (the Web Location field, OPEN_WEB_LOCATION_SHORTCUT), then one entry for each further
    // web location, "openWebLocation(k)" for the k-th. Each opens as the field does: http and https only.
    QMenu* webLocationsMenu = nullptr;
    QAction* openWebLocation = nullptr; // null without it
    // Enabled while the record has a readable one-time code; the copy is cleared when the code changes, if that
    // comes before the clipboard's delay.
    QAction* copyOneTimeCode = nullptr;
    QLabel* note = nullptr;

    // Adds the copy commands to a box's context menu; a password box's own copies are noted as "Copy Password"'s.
    void addToContextMenu(QWidget* box);
    // Looks again whether the record has a readable one-time code (the window calls it when the code changes).
    void updateCommands();

    // Says that `what` went to the clipboard for secrets and when it clears.
    void announceCopy(const QString& what, std::chrono::milliseconds clearAfter);
    // The same, clearing after the clipboard's usual delay.
    void announceCopy(const QString& what);

private:
    void copyField(int field, const QString& what);
    void copyCode();
    // The further web locations' entries, from the record as it is now.
    void fillWebLocations();
    static QString menuText(const QString& location);
    // Opens the Web Location field (further < 0) or the record's further web location of that index.
    void openLocation(int further);
    void say(const QString& text);

    AppContext& m_context;
    std::optional<QString> field(int position);

    RecordSource m_source;
    bool m_copyAnnounced = false; // the note says a copy is on the clipboard
    bool m_hasCode = false;       // the record has a readable one-time code
};
