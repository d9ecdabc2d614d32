#include "platform/window_style.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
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
    window->setAutoFillBackground(true);
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QColor titleTextColour() {
    return QGuiApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
}

void growToText(QLabel* label) {
    label->resize(label->size().expandedTo(label->sizeHint()));
}
