/*
 * Builds a one-pointer cheat code for Gameboy DS or Playstation 2 that writes a value where a
 * console pointer path leads, and proves it by running it before handing it out. MakePointerCode
 * refuses systems, path lengths, widths and values the code forms cannot express, maps the path's
 * base and target to offsets in the RAM copy, and formats two code lines. RunsAsThePathSays parses
 * that text, makes it the only enabled code of a fresh database and applies it through the
 * system's engine to a CopyRam. The text is kept only if exactly the target bytes changed.
 */
#include "core/pointers/pointer_code.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "core/cheats/cheat_db.h"
#include "core/cheats/cheat_engine.h"
#include "core/cheats/cheat_ram.h"
#include "core/cheats/code_text.h"
#include "core/hook/ram_io.h"
#include "core/settings/systems.h"

namespace {

// The engine's view of a RAM copy.
class CopyRam : public RamIO {
  public:
    // The engine's reads and writes touch only these bytes, not the RAM they were taken from.
    explicit CopyRam(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}
    std::vector<std::uint8_t> bytes;

    // All or nothing: a zero-sized read, or one that would run past the copy, returns 0 and leaves
    // buffer untouched. The last parameter is ignored.
    int ReadRAM(std::uint64_t address, void* buffer, std::uint32_t size, std::uint32_t) override {
        if (size == 0 || address + size > bytes.size()) {
            return 0;
        }
        std::memcpy(buffer, bytes.data() + address, size);
        return static_cast<int>(size);
    }
    int WriteRAM(std::uint64_t address, std::uint64_t value, std::uint32_t size,
                 std::uint32_t) override {
        if (size == 0 || size > 8 || address + size > bytes.size()) {
            return 0;
        }
        // Little-endian, low byte first: value 0x1234 with size 2 stores 0x34, then 0x12.
        for (std::uint32_t k = 0; k < size; ++k) {
            bytes[address + k] = static_cast<std::uint8_t>(value >> (8 * k));
        }
        return static_cast<int>(size);
    }
};

// The width code: 4 gives 2, 2 gives 1, and anything else (only 1 once MakePointerCode has
// checked) gives 0.
std::uint32_t WidthCode(std::uint32_t width) {
    return width == 4 ? 2 : width == 2 ? 1 : 0;
}

// Runs text as the only code of a database of ram's system on a copy of ram; empty when it
// changed exactly the width bytes at offset to value.
std::string RunsAsThePathSays(const ConsoleRam& ram, const std::string& text, std::uint32_t offset,
                              std::uint32_t value, std::uint32_t width) {
    // A parse error is returned as the reason, in place of the engine check.
    const ParsedCode parsed = ParseCodeText(ram.System, text);
    if (!parsed.message.empty()) {
        return parsed.message;
    }
    auto db = NewCheatDB();
    db->CodeSystem = ram.System;
    CheatCode& code = db->Codes[0];
    SetCodeLines(code, parsed.lines);
    code.Enabled = 1;

    // The value's place holds something else first, so a code that writes nothing is seen.
    std::vector<std::uint8_t> expected(ram.Bytes.begin(), ram.Bytes.end());
    CopyRam copy(expected);
    // Each target byte in the copy starts as the complement of the byte wanted, so it differs in
    // every bit (wanted 0x7F starts as 0x80). expected keeps every other byte, so a write anywhere
    // else also fails the comparison.
    for (std::uint32_t k = 0; k < width; ++k) {
        expected[offset + k] = static_cast<std::uint8_t>(value >> (8 * k));
        copy.bytes[offset + k] = static_cast<std::uint8_t>(~expected[offset + k]);
    }
    CheatRam cheatRam(copy, copy.bytes.size() - 1);
    // MakePointerCode has already checked that the system is known, so this lookup is not null.
    if (FindSystemInfo(ram.System)->Engine == CodeEngine::Nds) {
        ApplyCodesNDS(cheatRam, *db, 0);
    } else {
        ApplyCodesPS2(cheatRam, *db, 0);
    }
    return copy.bytes == expected ? std::string()
                                  : "the engine would not write where the path leads with it";
}

}  // namespace

PointerCode MakePointerCode(const ConsoleRam& ram, const ConsolePointerPath& path,
                            std::uint32_t value, std::uint32_t width) {
    PointerCode code;
    const SystemInfo* s = FindSystemInfo(ram.System);
    // DS is chosen by engine, Playstation 2 only by this exact system.
    const bool ds = s != nullptr && s->Engine == CodeEngine::Nds;
    const bool ps2 = s != nullptr && ram.System == SYSTEM_PS2;
    if (!ds && !ps2) {
        code.Why = "no code form here writes through a pointer on " +
                   std::string(s != nullptr ? s->Name : "this system") +
                   ": only Gameboy DS and Playstation 2 codes do (type 6)";
        return code;
    }
    // Offsets has one entry per pointer followed; both code forms dereference exactly once.
    if (path.Offsets.size() != 1) {
        code.Why = "a code here follows one pointer; this path follows " +
                   std::to_string(path.Offsets.size()) +
                   ": keep checking after moves until a one-pointer path is left";
        return code;
    }
    if (width != 1 && width != 2 && width != 4) {
        code.Why = "a pointer code writes 1, 2 or 4 bytes, not " + std::to_string(width);
        return code;
    }
    // For example width 2 with value 0x12345 is refused, since 0x12345 >> 16 is 1.
    if (width < 4 && (value >> (8 * width)) != 0) {
        code.Why = "the value does not fit in " + std::to_string(width) + " bytes";
        return code;
    }
    const std::optional<std::uint32_t> base = ConsoleOffsetOf(ram, path.Base);
    const std::optional<std::uint32_t> to = FollowConsolePath(ram, path);
    const std::optional<std::uint32_t> at = to ? ConsoleOffsetOf(ram, *to) : std::nullopt;
    // The base must map too, since the first code line names it.
    if (!base || !at || *at + width > ram.Bytes.size()) {
        code.Why = "the path leads nowhere in this RAM: " + ConsolePathText(path);
        return code;
    }
    const std::uint32_t offset = path.Offsets.front();
    // The width code goes in the top byte of the second line's value: width 2 gives 0x01320000.
    if (ds) {
        // The engine tests the pointer itself first: "greater than 0" over its 4 bytes holds for
        // every pointer it would follow.
        code.Text = CodeLineText(ram.System, 6, *base, value) + "\r\n" +
                    CodeLineText(ram.System, 0, offset, (WidthCode(width) << 24) | 0x320000) +
                    "\r\n";
    } else {
        // Here the width code sits at bit 16 of the second line's address field and the offset is
        // its value: width 4 gives 0x00020000.
        code.Text = CodeLineText(ram.System, 6, *base, value) + "\r\n" +
                    CodeLineText(ram.System, 0, WidthCode(width) << 16, offset) + "\r\n";
    }
    // On a refusal Text is cleared, so exactly one of Text and Why is non-empty.
    if (std::string why = RunsAsThePathSays(ram, code.Text, *at, value, width); !why.empty()) {
        code.Why = why;
        code.Text.clear();
    }
    return code;
}
