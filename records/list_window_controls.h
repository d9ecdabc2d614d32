#pragma once

#include <QRect>
#include <QString>

#include <array>

class QLabel;
class QPushButton;
class QWidget;
class RecordListPanel;
class RecordNumberEntry;

// Where the controls of a window that lists the records and asks for a number stand, in twips, and what the
// labels say.
struct ListWindowPlaces {
    QRect list;
    QString title; // Label1(1), 13.5-point bold
    QRect titlePlace;
    QString prompt; // Label1(0), 12-point bold, the entry's label
    QRect promptPlace;
    QRect entry;
    QRect button; // "Continue"
    QRect note;   // the note about an empty list
};

// The controls of the select and edit-list windows, children of the window, with their given object names.
struct ListWindowControls {
    RecordListPanel* Text1 = nullptr;
    std::array<QLabel*, 2> Label1{};
    RecordNumberEntry* Text2 = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label2 = nullptr;
};

ListWindowControls buildListWindowControls(QWidget* window, const ListWindowPlaces& places);
