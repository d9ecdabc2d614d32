#pragma once

#include <QLineEdit>

// The small box in which the user types a record number. Starts with the text " " (one blank, which reads as 0);
// 12-point text.
class RecordNumberEntry : public QLineEdit {
    Q_OBJECT
public:
    explicit RecordNumberEntry(QWidget* parent = nullptr);

    // parseNumber() of the box's text.
    double number() const;
};
