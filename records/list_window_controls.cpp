#include "records/list_window_controls.h"

#include "platform/twips.h"
#include "platform/window_style.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {
void placeTwips(QWidget* widget, const QRect& twips) {
    ::placeTwips(widget, twips.x(), twips.y(), twips.width(), twips.height());
}
} // namespace

ListWindowControls buildListWindowControls(QWidget* window, const ListWindowPlaces& places) {
    ListWindowControls c;
    c.Text1 = new RecordListPanel(window);
    c.Text1->setObjectName(QStringLiteral("Text1"));
    placeTwips(c.Text1, places.list);

    c.Label1[1] = new QLabel(places.title, window);
    c.Label1[1]->setObjectName(QStringLiteral("Label1(1)"));
    c.Label1[1]->setFont(windowFont(13.5, true));
    placeTwips(c.Label1[1], places.titlePlace);

    c.Label1[0] = new QLabel(places.prompt, window);
    c.Label1[0]->setObjectName(QStringLiteral("Label1(0)"));
    c.Label1[0]->setFont(windowFont(12, true));
    placeTwips(c.Label1[0], places.promptPlace);

    c.Text2 = new RecordNumberEntry(window);
    c.Text2->setObjectName(QStringLiteral("Text2"));
    placeTwips(c.Text2, places.entry);
    c.Label1[0]->setBuddy(c.Text2);
    // The places were made for a narrower font: a title that does not fit grows to the right.
    for (QLabel* label : c.Label1)
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());

    c.Command1 = new QPushButton(QStringLiteral("Continue"), window);
    c.Command1->setObjectName(QStringLiteral("Command1"));
    c.Command1->setFont(windowFont(12, true));
    c.Command1->setAutoDefault(true); // Enter presses the button that has the focus
    placeTwips(c.Command1, places.button);

    c.Label2 = new QLabel(QStringLiteral("Note:  If no Names appear use ADD NAME Option immediately."), window);
    c.Label2->setObjectName(QStringLiteral("Label2"));
    c.Label2->setFont(windowFont(12, true));
    c.Label2->setWordWrap(true);
    placeTwips(c.Label2, places.note);
    // Sized for a narrower font: the note wraps onto a second line, which the label makes room for.
    c.Label2->resize(c.Label2->width(), std::max(c.Label2->height(), c.Label2->heightForWidth(c.Label2->width())));
    return c;
}
