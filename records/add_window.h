#pragma once

#include "platform/child_window.h"

struct AppContext;
class QLabel;
class QPushButton;
class OneTimeCodeEditor;
class RecordFieldPanel;

// The add window: the user types the eleven fields of a new record and files it with "File Information".
class AddWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit AddWindow(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;
    bool hasUnfiledChanges() const override; // any box holds text

    RecordFieldPanel* panel() const { return m_panel; }

    QLabel* titleLabel = nullptr;
    QPushButton* fileButton = nullptr;
    QLabel* warningLabel = nullptr;
    OneTimeCodeEditor* oneTimeCode = nullptr; // below the warning

private:
    void fileInformation();

    AppContext& m_context;
    RecordFieldPanel* m_panel = nullptr;
};
