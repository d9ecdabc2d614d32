#pragma once

#include "platform/child_window.h"
#include "records/store_messages.h"
#include "store/record.h"

struct AppContext;
class QLabel;
class QPushButton;
class LoginCommands;
class OneTimeCodeEditor;
class RecordExtrasPanel;
class RecordFieldPanel;

// The edit window: shows one record for editing (in a protected book its extras too); "Save Edit" writes the boxes over
// it and "Delete Record" removes it. Both act on the record this window read when it opened, whatever record number was
// entered since.
class EditWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit EditWindow(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;
    bool hasUnfiledChanges() const override; // a box or an extra differs from the record as read

    RecordFieldPanel* panel() const { return m_panel; }
    RecordExtrasPanel* extrasPanel() const { return m_extras; } // none in a plain book
    QLabel* extrasNote = nullptr;                               // a plain book's note in the panel's place
    LoginCommands* login = nullptr;                             // the "Login" menu after "Exit"
    // Sets the one-time code, at the head of the panel; none in a plain book.
    OneTimeCodeEditor* oneTimeCode = nullptr;
    // The number of the record shown (the whole part of the number entered; 0 when that names no record), and
    // whether the whole record could be read.
    int recordNumber() const { return m_recordNumber; }
    bool recordRead() const { return m_recordRead; }

    QLabel* titleLabel = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* deleteButton = nullptr;

private:
    // Save Edit (RefusedChange::Save) and Delete Record (RefusedChange::Delete): the question, the change of the
    // record as read, the new count, the boxes emptied, the message, the window closed; on a refusal the window
    // stays as it is.
    void changeRecord(RefusedChange change);
    Record currentRecord() const; // the boxes' fields and extras
    Record editedRecord() const;  // the same, with the identity of the record as read

    AppContext& m_context;
    RecordFieldPanel* m_panel = nullptr;
    RecordExtrasPanel* m_extras = nullptr;
    int m_recordNumber = 0;
    Record m_asRead;
    bool m_recordRead = false;
};
