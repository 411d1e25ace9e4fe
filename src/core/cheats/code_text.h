#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/cheats/cheat_db.h"
#include "core/platform/user_dialogs.h"

// Code lines as the code box shows them, one per text line, in the notation of the database's
// system. The cheat tab owns the boxes and the list; these functions see only their texts.

struct CodeLines {
    int NumLines = 0;
    std::uint8_t LineType[MAX_CODE_LINES] = {};
    std::uint32_t LineAddress[MAX_CODE_LINES] = {};
    std::uint32_t LineValue[MAX_CODE_LINES] = {};
};

// The lines of a code text, or the message that refuses it (message empty on success).
struct ParsedCode {
    CodeLines lines;
    std::string message;
};

ParsedCode ParseCodeText(std::uint32_t codeSystem, std::string_view codeText);

// Puts parsed lines into a code slot, as they run: its other fields are left as they are.
void SetCodeLines(CheatCode& code, const CodeLines& lines);

// "Set Code": parses codeText and stores it with notesText into CheatDB slot slotIndex (the
// slot of the selected row; anything outside 0..999 means no code row is selected). Shows the
// refusal and returns 0, or stores, sets CheatDbChanged and returns 1. Only a stored code
// changes anything.
int ParseCode(UserDialogs& dialogs, CheatDBData& CheatDB, std::uint8_t& CheatDbChanged,
              std::string_view codeText, std::string_view notesText, int slotIndex);

// What the code box and the notes box show for a slot.
struct CodeView {
    int result = 0;        // 0 for no slot, else 1
    bool enabled = false;  // both boxes
    std::string codeText;
    std::string notesText;
};

CodeView ShowCode(const CheatDBData& CheatDB, int slotIndex);

// One code line as ShowCode shows it, without the line end; empty for a system with no notation.
std::string CodeLineText(std::uint32_t codeSystem, std::uint32_t type, std::uint32_t address,
                         std::uint32_t value);

// Removes every ch from the first length characters of the terminated text, in place; returns
// the new length. Stops at the terminator when it comes first.
int RemoveChar(char* text, int length, char ch);

// Lowest slot with no lines, or NO_CODE_SLOT when every slot holds a code.
int FindEmptyCode(const CheatDBData& CheatDB);
