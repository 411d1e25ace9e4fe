/*
 * Records each message, then answers from the queue. An empty queue gives OK to an Ok-only box and
 * Cancel to any other.
 */
#include "core/platform/scripted_dialogs.h"

MsgAnswer ScriptedDialogs::message(std::string_view caption, std::string_view text,
                                   MsgButtons buttons) {
    shown.push_back({std::string(caption), std::string(text), buttons});
    if (!answers.empty()) {
        MsgAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
}
