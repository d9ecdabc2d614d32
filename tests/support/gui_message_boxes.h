#pragma once

#include "platform/message_boxes.h"

#include <QList>
#include <QStringList>

// Stands in for the real message boxes in GUI tests: records every text shown and answers the Yes/No question
// from a queue of answers (Yes when the queue is empty).
class RecordingMessageBoxes : public MessageBoxes {
public:
    void info(const QString& text) override { shown.append(text); }
    bool confirmContinue() override {
        shown.append(CONFIRM_CONTINUE_TEXT);
        return answers.isEmpty() ? true : answers.takeFirst();
    }

    QStringList shown;
    QList<bool> answers;
};
