#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Window positions and sizes are given in twips, 1/1440 inch. At the 96 logical dots per inch Qt works in, one
// device-independent pixel is 15 twips; Qt's high-DPI scaling does the rest.
inline constexpr int TWIPS_PER_PIXEL = 15;

constexpr int twipsToPixels(int twips) {
    return twips / TWIPS_PER_PIXEL;
}
inline QPoint twipsPoint(int x, int y) {
    return {twipsToPixels(x), twipsToPixels(y)};
}
inline QSize twipsSize(int width, int height) {
    return {twipsToPixels(width), twipsToPixels(height)};
}
inline QRect twipsRect(int x, int y, int width, int height) {
    return {twipsPoint(x, y), twipsSize(width, height)};
}

// Places a control at x,y (twips from its parent's client corner) with the given size in twips.
void placeTwips(QWidget* widget, int x, int y, int width, int height);
void placeTwips(QWidget* widget, const QRect& twips);
// Moves a control to x,y (twips) and lets it keep its own size hint.
void moveTwips(QWidget* widget, int x, int y);
