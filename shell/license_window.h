#pragma once

#include <QDialog>
#include <QString>

class MessageBoxes;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The terms gate: the program's first window. Until the terms are accepted it shows them and lets the
// user accept them or leave; once accepted (remembered in "agree.dat") it lets the frame open without being seen.
// A dialog, so that assistive technology announces it as one, with its caption.
class LicenseWindow : public QDialog {
    Q_OBJECT
public:
    // directory: where "agree.dat" is; termsDirectory: where "license.txt" is (the same directory when not given).
    LicenseWindow(const QString& directory, MessageBoxes& messages, QWidget* parent = nullptr);
    LicenseWindow(const QString& directory, const QString& termsDirectory, MessageBoxes& messages,
                  QWidget* parent = nullptr);

    // Reads "agree.dat": when the terms are accepted, says accepted() at once and stays hidden; otherwise fills
    // termsBox with the terms and shows the window, which waits for the user.
    void load();

    // The terms text as loaded, lines ended by CR LF.
    const QString& termsText() const { return m_terms; }

    // Escape, "Cancel" and the close box all end here (the dialog's close rejects it): unless the user has
    // decided by "Next >", this declines.
    void reject() override;

    QLabel* titleLabel = nullptr;
    QLabel* instructionLabel = nullptr;
    QPlainTextEdit* termsBox = nullptr;
    QRadioButton* acceptOption = nullptr;
    QRadioButton* declineOption = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* cancelButton = nullptr;

signals:
    // The terms are accepted: the frame opens. The gate has closed, or never showed.
    void accepted();
    // The terms were not accepted: the program ends. "agree.dat" is as it was.
    void declined();

private:
    void decide();

    QString m_directory;
    QString m_termsDirectory;
    MessageBoxes& m_messages;
    QString m_terms;
    bool m_decided = false;
};

// The message when the acceptance could not be saved; reason says why.
QString acceptanceNotSavedText(const QString& reason);
