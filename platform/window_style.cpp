/*
 * Builds the labels and buttons the windows have in common and supplies their fonts and colours.
 * makeNote extends what makeLabel returns, while titleFont and makeButton take their fonts from
 * windowFont. The new widgets belong to the parent passed in, which deletes them.
 */
#include "platform/window_style.h"

#include "platform/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

QFont windowFont(qreal pointSize, bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void setBackgroundColour(QWidget* window, const QColor& colour) {
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, colour);
    window->setPalette(pal);
    // A child widget paints its own background only with auto-fill on; otherwise the parent's
    // shows.
    window->setAutoFillBackground(true);
}

QFont titleFont() {
    return windowFont(13.5, true);
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* makeNote(QWidget* parent, const char* name, const QString& text) {
    QLabel* label = makeLabel(parent, name, text);
    label->setWordWrap(true);
    // This is a copy: a later setText must be matched here, or a screen reader keeps the old text.
    label->setAccessibleName(text);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QRect& place, bool bold) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(windowFont(12, bold));
    button->setAutoDefault(true); // Enter presses the button that has the focus
    placeTwips(button, place);
    return button;
}

QColor titleTextColour() {
    return QGuiApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
}

void growToText(QLabel* label) {
    // Takes the larger of each dimension: a 100 x 20 label with a 130 x 16 hint becomes 130 x 20.
    label->resize(label->size().expandedTo(label->sizeHint()));
}
