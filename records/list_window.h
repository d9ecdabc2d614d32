#pragma once

#include "platform/child_window.h"
#include "records/record_finder.h"

#include <QColor>
#include <QRect>
#include <QString>

struct AppContext;
class QLabel;
class LoginCommands;
class QLineEdit;
class QPushButton;
class RecordListPanel;
class RecordNumberEntry;

// Whether a list window sets its list header before the data file is opened (edit-list and print windows) or only
// once it has opened (select window: with a missing file its panel keeps its initial " ").
enum class ListHeaderTiming { BeforeOpen, AfterOpen };

// Kept on purpose: the select window's header has one blank fewer than the others (docs/kept-behaviour.md).
inline const QString SELECT_LIST_HEADER = QStringLiteral(QT_TRANSLATE_NOOP("ListWindow", "Rec.No.  Name"));
inline const QString EDIT_LIST_HEADER =
    QStringLiteral(QT_TRANSLATE_NOOP("ListWindow", "Rec.No.   Name")); // the print window's too

// What a list window shows and where. Places are in twips from the window's client corner.
struct ListWindowPlaces {
    QColor background;

    QRect list; // the numbered list
    QString header;
    ListHeaderTiming headerTiming = ListHeaderTiming::BeforeOpen;

    QRect title; // 13.5-point bold
    QString titleText;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;

    QRect prompt; // the number box's label, 12-point bold
    QString promptText;
    QString promptName = QStringLiteral("Label1(0)"); // its object name: the print window's is "S(0)"

    QRect entry; // the number box

    QRect button;       // the continue button, 12-point bold, which acts on the number
    QString buttonText; // empty: no continue button, the window makes its own buttons

    QRect note; // the note about an empty list

    QRect find; // the find box's label, then the box to its right, where none of the above lies
};

// The windows that list every record with its number and ask for one (select, edit-list, print). The base builds
// the list, the two labels, the number box, the number button and the note from the window's places, and fills
// the list; a window adds its own commands, tab order, focus and button handlers.
// A record chosen in the list (a click, the keys, its first letters) puts its number in the box as if typed there;
// a double click or Enter on it, and Enter in the box, press the button that acts on the number.
class ListWindow : public ChildWindow {
    Q_OBJECT
public:
    RecordListPanel* recordList = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* promptLabel = nullptr; // the number box's label
    RecordNumberEntry* numberBox = nullptr;
    QPushButton* continueButton = nullptr; // null when the places name no button
    QLabel* noteLabel = nullptr;
    QLabel* findLabel = nullptr;
    QLineEdit* findBox = nullptr;   // narrows the list as the user types; last in the tab order
    LoginCommands* login = nullptr; // the "Login" menu, in the windows that add it

protected:
    ListWindow(AppContext& context, const ListWindowPlaces& places, QWidget* parent);

    AppContext& context() const { return m_context; }

    // Gives the window the "Login" menu after its own, acting on the record of the chosen line; its note shows
    // below the find box.
    void addLoginCommands();

    // The button that acts on the number in the box: continueButton unless the window names another.
    void setNumberButton(QPushButton* button) { m_numberButton = button; }

    // Fills the list as the window loads: the header and an empty line, set before or after the file is opened as
    // the places say, then one line per record; on success recordCount becomes the number of records listed. On
    // any failure the panel keeps what it holds, recordCount keeps its value and LIST_FAILURE_TEXT is shown.
    bool fillList();

private:
    void showChosenNumber(int number);
    void actOnRecord(int number);
    void pressNumberButton();
    void showFound();
    void takeOnlyMatch();

    AppContext& m_context;
    QPushButton* m_numberButton = nullptr;
    QString m_header;
    ListHeaderTiming m_headerTiming;
    QRect m_findPlace;
    RecordFinder m_finder;
    int m_onlyMatch = 0;
    bool m_listShown = false; // the list shows the records read, not what it held before
};
