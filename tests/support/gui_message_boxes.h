#pragma once

#include "platform/message_boxes.h"

#include <QList>
#include <QStringList>

#include <functional>

// The question's text as a person reads it, written out here so that a wrong text in the program fails the tests.
inline const QString ASKED_TO_CONTINUE = QStringLiteral("Do you want to continue ? ");

// Stands in for the real message boxes in GUI tests: records every text shown and answers the Yes/No question
// and every question of its own from a queue of answers (Yes when the queue is empty); keeps the caption the frame set.
class RecordingMessageBoxes : public MessageBoxes {
public:
    void info(const QString& text) override {
        shown.append(text);
        if (whileShown)
            whileShown(text);
    }
    bool confirmContinue() override {
        shown.append(CONFIRM_CONTINUE_TEXT);
        if (whileShown)
            whileShown(CONFIRM_CONTINUE_TEXT);
        return answers.isEmpty() ? true : answers.takeFirst();
    }

    // Recorded as its text; answered from the same queue as confirmContinue().
    bool ask(const QString& text, const QString& yesText, const QString& noText) override {
        shown.append(text);
        askedButtons.append({yesText, noText});
        if (whileShown)
            whileShown(text);
        return answers.isEmpty() ? true : answers.takeFirst();
    }

    void setCaption(const QString& text) override { caption = text; }

    QStringList shown;
    QString caption;
    QList<bool> answers;
    QList<QStringList> askedButtons; // the two buttons of each ask(), in order
    // Called while each message box is open (before it is answered), with its text.
    std::function<void(const QString&)> whileShown;
};
