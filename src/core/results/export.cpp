#include "core/results/export.h"

#include <bit>
#include <cerrno>
#include <cstdio>

#include "core/base/fileio.h"
#include "core/base/leftover_temps.h"
#include "core/base/values.h"
#include "core/hook/ram_address.h"
#include "core/settings/systems.h"

namespace {

std::string Format(const char* format, auto... args) {
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string Line(std::uint32_t first, std::uint32_t value, const char* format) {
    return Format(format, static_cast<unsigned>(first), static_cast<unsigned>(value));
}

// Code lines that write the value as the result held it, in the notation the cheat tab parses.
// Each line writes the width its value has: N64 80 and Playstation 30 are 8-bit writes, N64 81
// and Playstation 80 16-bit ones, Playstation 2 and PC types 0, 1 and 2 write 1, 2 and 4 bytes.
std::string Codes(std::uint64_t address, std::uint64_t v, std::uint32_t size,
                  std::uint32_t system) {
    if (!CodeAddressFits(address, system, size)) {
        return {};  // never a line with a cut address
    }
    const auto a = static_cast<std::uint32_t>(address);
    const auto part = [&](unsigned j) { return static_cast<std::uint32_t>(ShortFromU64(v, j)); };
    const auto high = static_cast<std::uint32_t>(v >> 32);
    const auto low = static_cast<std::uint32_t>(v);
    const std::uint32_t off = a & 0xFFFFFF;
    std::vector<std::string> lines;
    const SystemInfo* info = FindSystemInfo(system);
    if (info == nullptr) {
        return AddressText(address);
    }
    switch (info->Notation) {
        case CodeNotation::N64: {
            const bool n64 = system == SYSTEM_N64;
            const std::uint32_t byteType = n64 ? 0x80 : 0x30;
            const std::uint32_t halfType = n64 ? 0x81 : 0x80;
            auto half = [&](std::uint32_t at, std::uint32_t value) {
                lines.push_back(
                    Line((halfType << 24) | ((off + at) & 0xFFFFFF), value, "%08X %04X"));
            };
            if (size == 1) {
                lines.push_back(Line((byteType << 24) | off, low & 0xFF, "%08X %04X"));
            } else if (size == 2) {
                half(0, low & 0xFFFF);
            } else if (size == 4) {
                // A big-endian console's halfword at a is the word's upper half; a
                // little-endian one's its lower half.
                half(0, n64 ? part(2) : part(3));
                half(2, n64 ? part(3) : part(2));
            } else {
                const unsigned order[4] = {0, 1, 2, 3};
                const unsigned psxOrder[4] = {3, 2, 1, 0};
                for (unsigned k = 0; k < 4; ++k) {
                    half(2 * k, part(n64 ? order[k] : psxOrder[k]));
                }
            }
            break;
        }
        case CodeNotation::Ps2:
        case CodeNotation::Pc: {
            // PC lines carry a whole 32-bit address after their type digit.
            const bool pc = system == SYSTEM_PC;
            auto write = [&](std::uint32_t type, std::uint32_t at, std::uint32_t value) {
                if (pc) {
                    lines.push_back(Format("%X%08X %08X", static_cast<unsigned>(type),
                                           static_cast<unsigned>(a + at),
                                           static_cast<unsigned>(value)));
                } else {
                    lines.push_back(
                        Line((type << 28) | ((a + at) & 0x0FFFFFFF), value, "%08X %08X"));
                }
            };
            if (size == 1) {
                write(0, 0, low & 0xFF);
            } else if (size == 2) {
                write(1, 0, low & 0xFFFF);
            } else if (size == 4) {
                write(2, 0, low);
            } else {
                write(2, 0, low);  // a little-endian 64-bit value: its low word comes first
                write(2, 4, high);
            }
            break;
        }
    }
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

std::string FloatText(std::uint64_t v, std::uint32_t size) {
    const double d = size == 4
                         ? static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(v)))
                         : std::bit_cast<double>(v);
    return Format("%f", d);
}

}  // namespace

unsigned CodeAddressBits(std::uint32_t gameSystem) {
    const SystemInfo* s = FindSystemInfo(gameSystem);
    return s == nullptr ? 64 : s->CodeAddressBits;  // 64: the address alone, all its digits
}

bool CodeAddressFits(std::uint64_t address, std::uint32_t gameSystem, std::uint32_t valueSize) {
    const unsigned bits = CodeAddressBits(gameSystem);
    if (bits == 64) {
        return true;
    }
    const std::uint64_t above = address >> bits;
    // The console's own prefix above the field is what the code type stands for.
    const std::uint64_t prefix =
        std::uint64_t{GetSystemAddressMask(gameSystem, static_cast<int>(valueSize))} >> bits;
    return above == 0 || (prefix != 0 && above == prefix);
}

std::string ExportEntry(const ResultsList::Row& row, int column, std::uint32_t kind,
                        std::uint32_t valueSize, std::uint32_t gameSystem) {
    const std::string address = AddressText(row.Address);
    if (column < 0) {
        std::string text = address;
        for (const auto& v : row.Values) {
            text += ' ' + (kind == IDM_EXPORT_FLOAT_ALL && v ? FloatText(*v, valueSize)
                                                             : FormatResValue(kind, valueSize, v));
        }
        return text;
    }
    const std::optional<std::uint64_t> read = row.Values.at(static_cast<std::size_t>(column));
    if (!read) {
        // No code without the value; the others say it was not read, as the list does.
        return kind == IDM_EXPORT_CODES_ALL ? std::string() : address + ' ' + kNotReadText;
    }
    const std::uint64_t v = *read;
    if (kind == IDM_EXPORT_CODES_ALL) {
        return Codes(row.Address, v, valueSize, gameSystem);
    }
    if (kind == IDM_EXPORT_FLOAT_ALL) {
        return address + ' ' + FloatText(v, valueSize);
    }
    return address + ' ' + FormatResValue(kind, valueSize, v);
}

std::uint64_t ExportResults(UserDialogs& dialogs, const ResultsList& list, int column,
                            std::uint32_t kind, std::uint32_t gameSystem, const std::string& path,
                            const std::atomic<bool>* cancel) {
    if (!list.loaded() || column >= static_cast<int>(list.StepNumbers().size())) {
        return 0;
    }
    RemoveDeadTemps(path);
    AtomicFile file;
    if (!file.open(path)) {
        dialogs.error(ErrorText("Unable to open/create results file (ExportResults,1) -- Error %u",
                                static_cast<unsigned>(file.error())));
        return 0;
    }
    // A page at a time, so memory stays flat however many results there are.
    constexpr std::uint64_t kPage = 4096;
    std::uint64_t written = 0;
    for (std::uint64_t first = 0; first < list.MaxResNum(); first += kPage) {
        if (cancel && cancel->load()) {
            return 0;  // the file is dropped unwritten
        }
        std::string text;
        for (const auto& row : list.Page(first, kPage)) {
            if (kind == IDM_EXPORT_CODES_ALL &&
                !CodeAddressFits(row.Address, gameSystem, list.ValueSize())) {
                // The file is dropped unwritten: a partial export would pass for a whole one.
                dialogs.error("Result address " + AddressText(row.Address) +
                              " does not fit in a code line, whose addresses have " +
                              std::to_string(CodeAddressBits(gameSystem)) +
                              " bits. Export the values instead. (ExportResults,3)");
                return 0;
            }
            const std::string entry = ExportEntry(row, column, kind, list.ValueSize(), gameSystem);
            if (entry.empty()) {
                continue;  // a code of a value its step did not read
            }
            text += entry + '\n';
            ++written;
        }
        file.write(text.data(), text.size());
    }
    if (!file.commit()) {
        dialogs.error(ErrorText("Unable to write results file (ExportResults,2) -- Error %u",
                                static_cast<unsigned>(file.error())));
        return 0;
    }
    return written;
}
