#pragma once

#include <QString>

class QWidget;

// The one way windows speak to the user: a modal box with one OK button, or the Yes/No question before every add,
// save, delete and print. Tests put a recording stand-in in its place.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // A modal box with the text and one OK button; returns when the user has pressed OK.
    virtual void info(const QString& text) = 0;
    // "Do you want to continue ? " with Yes and No; true for Yes. No means nothing more is done.
    virtual bool confirmContinue() = 0;
    // A question of its own in one box, with two buttons; true for the first (yesText). The second means that
    // nothing more is done.
    virtual bool ask(const QString& text, const QString& yesText, const QString& noText) = 0;
    // The caption of every box from now on; the frame sets the application title when it opens.
    virtual void setCaption(const QString& caption) = 0;
};

// Kept on purpose: the blank before the question mark and the one after it (docs/kept-behaviour.md).
inline const QString CONFIRM_CONTINUE_TEXT =
    QStringLiteral(QT_TRANSLATE_NOOP("MessageBoxes", "Do you want to continue ? "));

// The real boxes, QMessageBox, captioned with the application title once the frame has set it.
class QtMessageBoxes : public MessageBoxes {
public:
    void setParentWindow(QWidget* parent) { m_parent = parent; }
    void setCaption(const QString& caption) override { m_caption = caption; }

    void info(const QString& text) override;
    bool confirmContinue() override;
    bool ask(const QString& text, const QString& yesText, const QString& noText) override;

private:
    QWidget* m_parent = nullptr;
    QString m_caption;
};
