// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/text_table.h"

#include <QString>

class QWidget;

namespace tolvar {

// The tool's own message box: blue, framed in yellow, a large white text and the buttons
// of a set. Results: 1 Ok, 2 Cancel or Never, 6 Yes, 7 No; 0 when it closed by itself or
// by Escape.
enum MessageButtons { MsgOk = 0, MsgOkCancel = 1, MsgYesNoNever = 3, MsgYesNo = 4 };
enum MessageResult { ResultNone = 0, ResultOk = 1, ResultCancel = 2, ResultYes = 6, ResultNo = 7 };

class MessageBox;

struct MessageOptions {
    int buttons = MsgOk;
    int fontSize = 18;
    int alignment = 0; // 0 left, 1 right, 2 centre
    int timeoutMs = 0; // below 1: stays until a button is pressed
    bool modeless = false;
    // The result whose button Return presses; a question that destroys something names its
    // safe answer. Unset or not in the set: the first button.
    int defaultButton = ResultNone;
};

// Shows the message; modal unless options.modeless (then it returns 0 at once and the box
// stays open on its own).
int ShowMessage(const QString& text, const TextTable& texts, const MessageOptions& options,
                QWidget* parent = nullptr);

} // namespace tolvar
