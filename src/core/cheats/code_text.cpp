/*
 * Turns code-box text into the fixed line arrays of a code slot, and turns stored lines back into
 * text. ParseCodeText strips blanks and carriage returns and splits on line feeds. It checks each
 * line's length against the system's notation, which decides where the type, address and value
 * digits split. ParseCode adds the slot and notes checks before SetCodeLines and the notes copy
 * change anything. CodeLineText and ShowCode print stored lines in the same notation, and
 * FindEmptyCode looks for a free slot.
 */
#include "core/cheats/code_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/settings/systems.h"

namespace {

// Digits of the type and address fields; the value takes the rest of the line.
struct LineForm {
    std::size_t typeDigits;
    std::size_t addressDigits;
};

std::uint32_t HexField(std::string_view digits) {
    std::uint32_t v = 0;
    // An empty or unparsable field yields 0, since from_chars leaves v untouched on failure.
    std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    return v;
}

bool ValidSlot(int slot) {
    return slot >= 0 && slot < MAX_CODES;
}

// The form of a line of this length, or the message for a wrong length. Systems with no
// notation give neither: their lines are passed over.
struct LengthCheck {
    bool known;
    LineForm form;
    const char* message;
};

// For example, a 17-digit PC line splits into 1 type, 8 address and 8 value digits, and a 16-digit
// one into 1, 7 and 8. An N64 line always takes 2 and 6, which leaves 4 value digits in a 12-digit
// line and 8 in a 16-digit one.
LengthCheck CheckLength(std::uint32_t codeSystem, std::size_t length) {
    const SystemInfo* system = FindSystemInfo(codeSystem);
    if (system == nullptr) {
        return {false, {}, nullptr};
    }
    switch (system->Notation) {
        case CodeNotation::Pc:
            if (length == 16 || length == 17) {
                return {true, {1, length - 9}, nullptr};
            }
            return {
                true, {}, "PC codes are 16-17 digits long, you dumb son of a bitch. (ParseCode)"};
        case CodeNotation::N64:
            if (length == 12 || length == 16) {
                return {true, {2, 6}, nullptr};
            }
            return {true,
                    {},
                    "N64 and PS1 codes are 12 or 16 digits long, you dumb son of a bitch. "
                    "(ParseCode)"};
        case CodeNotation::Ps2:
            if (length == 16) {
                return {true, {1, 7}, nullptr};
            }
            return {
                true, {}, "PS2/GBA codes are 16 digits long, you dumb son of a bitch. (ParseCode)"};
    }
    return {false, {}, nullptr};
}

}  // namespace

int RemoveChar(char* text, int length, char ch) {
    int kept = 0;
    // The loop stops early at a terminator. The write index never passes the read index, so the
    // text is compacted in place.
    for (int i = 0; i < length && text[i] != '\0'; ++i) {
        if (text[i] != ch) {
            text[kept++] = text[i];
        }
    }
    // The terminator goes at index kept, which can equal length, so the buffer needs one byte past
    // length; the NUL that ParseCodeText pushes provides it.
    text[kept] = '\0';
    return kept;
}

ParsedCode ParseCodeText(std::uint32_t codeSystem, std::string_view codeText) {
    ParsedCode parsed;
    // The text is read as the C string the code box would give.
    std::vector<char> buffer(codeText.begin(), codeText.end());
    buffer.push_back('\0');
    // Blanks go first, then carriage returns, so "01002000 00FF\r" reduces to the 12 digits of one
    // N64 line.
    int length = RemoveChar(buffer.data(), static_cast<int>(codeText.size()), ' ');
    length = RemoveChar(buffer.data(), length, '\r');
    const std::string_view text(buffer.data(), static_cast<std::size_t>(length));

    CodeLines& lines = parsed.lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        // Steps past the line feed. A last line with no line feed ends the loop because start then
        // exceeds the size.
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        // This check comes before the length test. So a code that already holds MAX_CODE_LINES
        // lines is refused as soon as another non-empty line follows, even one of unknown
        // notation.
        if (lines.NumLines == MAX_CODE_LINES) {
            char message[64];
            std::snprintf(message, sizeof message, "Max is %u lines per code. (ParseCode)",
                          static_cast<unsigned>(MAX_CODE_LINES));
            parsed.message = message;
            return parsed;
        }
        const LengthCheck check = CheckLength(codeSystem, line.size());
        // A system with no notation produces no lines, so its whole text ends in the no-codes
        // message below.
        if (!check.known) {
            continue;
        }
        if (check.message) {
            parsed.message = check.message;
            return parsed;
        }
        if (!isHex(line)) {
            parsed.message = "Bad code input. Hex motherfucker! Do you speak it? (ParseCode)";
            return parsed;
        }
        const LineForm form = check.form;
        const int n = lines.NumLines++;
        lines.LineType[n] = static_cast<std::uint8_t>(HexField(line.substr(0, form.typeDigits)));
        lines.LineAddress[n] = HexField(line.substr(form.typeDigits, form.addressDigits));
        lines.LineValue[n] = HexField(line.substr(form.typeDigits + form.addressDigits));
    }
    if (lines.NumLines == 0) {
        parsed.message = "No codes found. Enter codes to match the system type. (ParseCode)";
    }
    return parsed;
}

int ParseCode(UserDialogs& dialogs, CheatDBData& CheatDB, std::uint8_t& CheatDbChanged,
              std::string_view codeText, std::string_view notesText, int slotIndex) {
    const ParsedCode parsed = ParseCodeText(CheatDB.CodeSystem, codeText);
    if (!parsed.message.empty()) {
        dialogs.error(parsed.message);
        return 0;
    }
    if (!ValidSlot(slotIndex)) {
        dialogs.error("Select a code entry from the fucking list. (ParseCode)");
        return 0;
    }
    CheatCode& code = CheatDB.Codes[slotIndex];
    // A note that does not fit is refused rather than cut.
    decltype(code.CodeNotes) notes;
    if (!SetFieldText(notes, notesText.substr(0, notesText.find('\0')))) {
        dialogs.error("Notes can hold at most " + std::to_string(sizeof notes - 1) +
                      " bytes. (ParseCode)");
        return 0;
    }
    SetCodeLines(code, parsed.lines);
    std::memcpy(code.CodeNotes, notes, sizeof notes);
    CheatDbChanged = 1;
    return 1;
}

std::string CodeLineText(std::uint32_t codeSystem, std::uint32_t type, std::uint32_t address,
                         std::uint32_t value) {
    char line[40];
    const SystemInfo* system = FindSystemInfo(codeSystem);
    if (system == nullptr) {
        return {};
    }
    switch (system->Notation) {
        case CodeNotation::Pc:
        case CodeNotation::Ps2:
            std::snprintf(line, sizeof line, "%01X%07X %08X", type, address, value);
            return line;
        case CodeNotation::N64:
            // A value that fits in 16 bits prints as four digits, so a line parsed from 12 digits
            // prints back the same. A 16-digit line with value 00001234 also comes back as 12
            // digits.
            std::snprintf(line, sizeof line, value <= 0xFFFF ? "%02X%06X %04X" : "%02X%06X %08X",
                          type, address, value);
            return line;
        default:
            return {};
    }
}

void SetCodeLines(CheatCode& code, const CodeLines& lines) {
    code.NumLines = lines.NumLines;
    std::memcpy(code.LineType, lines.LineType, sizeof code.LineType);
    std::memcpy(code.LineAddress, lines.LineAddress, sizeof code.LineAddress);
    std::memcpy(code.LineValue, lines.LineValue, sizeof code.LineValue);
}

CodeView ShowCode(const CheatDBData& CheatDB, int slotIndex) {
    CodeView view;
    if (!ValidSlot(slotIndex)) {
        return view;
    }
    view.result = 1;
    view.enabled = true;
    const CheatCode& code = CheatDB.Codes[slotIndex];
    if (code.NumLines <= 0) {
        return view;
    }
    // NumLines is clamped on both sides: a count of zero or less has already returned above, and a
    // larger one is cut to the array size.
    const int count = code.NumLines < MAX_CODE_LINES ? code.NumLines : MAX_CODE_LINES;
    for (int i = 0; i < count; ++i) {
        const std::string line = CodeLineText(CheatDB.CodeSystem, code.LineType[i],
                                              code.LineAddress[i], code.LineValue[i]);
        if (!line.empty()) {
            // Lines of a system without notation are left out, which can leave codeText empty
            // while result is still 1.
            view.codeText += line + "\r\n";
        }
    }
    view.notesText = std::string(FieldText(code.CodeNotes));
    return view;
}

int FindEmptyCode(const CheatDBData& CheatDB) {
    for (int slot = 0; slot < MAX_CODES; ++slot) {
        if (CheatDB.Codes[slot].NumLines == 0) {
            return slot;
        }
    }
    return NO_CODE_SLOT;
}
