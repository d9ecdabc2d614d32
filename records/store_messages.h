#pragma once

#include "platform/message_boxes.h"
#include "store/store_result.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

// What the record windows tell the user when the data file cannot give them what they asked for, or refuses a
// change.

// A list that cannot be filled, or a record that cannot be read for the view or edit window.
// Kept on purpose: this text answers every failure to list the records (docs/kept-behaviour.md).
inline const QString LIST_FAILURE_TEXT =
    QStringLiteral(QT_TRANSLATE_NOOP("StoreMessages", "The Directory is empty.\r\n\r\nUse ADD NAME Option now"));

// The change the user asked for and did not get.
enum class RefusedChange { Add, Save, Delete };

// The message for a change the store refused: what failed (a headline for the error's kind with the store's own
// message as its detail; for a field that cannot be stored, the store's message alone, which names the field),
// then what happened to the File: nothing.
QString refusalText(const StoreError& error, RefusedChange change);

// The message for Save Edit or Delete Record in an edit window whose record could not be read when it opened.
QString unreadRecordText(RefusedChange change);

// Runs a change of the book (change(agreed)). When the store refuses it as a plain write over a protected book that
// is now empty (EmptiedProtectedBook), asks the store's question once with "Yes" and "No" and, on Yes, runs it
// again agreed. None when the user answered No: nothing was written, and nothing more is to be said.
template <typename Change>
auto runAskingForPlainBook(MessageBoxes& messages, const Change& change) -> std::optional<decltype(change(false))> {
    auto result = change(false);
    if (result.ok() || result.error().kind != StoreError::Kind::EmptiedProtectedBook)
        return result;
    if (!messages.ask(result.error().message, QCoreApplication::translate("StoreMessages", "Yes"),
                      QCoreApplication::translate("StoreMessages", "No")))
        return std::nullopt;
    return change(true);
}
