/*
 * Converts twips to whole pixels before handing them to Qt, dropping the fraction: 2000 twips give
 * 133 pixels.
 */
#include "platform/twips.h"

#include <QWidget>

void placeTwips(QWidget* widget, int x, int y, int width, int height) {
    widget->setGeometry(twipsRect(x, y, width, height));
}

void placeTwips(QWidget* widget, const QRect& twips) {
    placeTwips(widget, twips.x(), twips.y(), twips.width(), twips.height());
}

void moveTwips(QWidget* widget, int x, int y) {
    widget->move(twipsPoint(x, y));
    // The size hint follows text and font, so both must be set before the call.
    widget->adjustSize();
}
