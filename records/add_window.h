#pragma once

#include "platform/child_window.h"

struct AppContext;
class QLabel;
class QPushButton;
class OneTimeCodeEditor;
class RecordExtrasPanel;
class RecordFieldPanel;
struct Record;

// The add window: the user types the eleven fields of a new record (in a protected book its extras too) and files it
// with "File Information".
class AddWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit AddWindow(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;
    bool hasUnfiledChanges() const override; // any box holds text, or an extra was added

    RecordFieldPanel* panel() const { return m_panel; }
    RecordExtrasPanel* extrasPanel() const { return m_extras; } // none in a plain book
    // The record the window would file: the eleven boxes and the extras.
    Record currentRecord() const;

    QLabel* titleLabel = nullptr;
    QPushButton* fileButton = nullptr;
    QLabel* warningLabel = nullptr;
    QLabel* extrasNote = nullptr;             // a plain book's note in the panel's place
    OneTimeCodeEditor* oneTimeCode = nullptr; // at the head of the panel; none in a plain book

private:
    void fileInformation();

    AppContext& m_context;
    RecordFieldPanel* m_panel = nullptr;
    RecordExtrasPanel* m_extras = nullptr;
};
