#include "core/chain/value_input.h"

#include "core/base/values.h"
#include "core/search/search_params.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

int ValueBoxLimit(std::uint32_t type, std::uint32_t inputType, std::uint32_t size) {
    const std::uint32_t base = type == SEARCH_KNOWN_WILDCARDS ? 1 : inputType;
    switch (base) {
        case 0:
            return 31;
        case 2:
            return 32;
        default:
            return static_cast<int>(2 * size);
    }
}

std::uint32_t ValueBoxBase(std::uint32_t type, std::uint32_t inputType) {
    return (type & (SEARCH_BIT_TYPES | SEARCH_KNOWN_WILDCARDS)) != 0 ? 1 : inputType;
}

bool ValueTextAllowed(std::string_view text, std::uint32_t type, std::uint32_t inputType) {
    const std::uint32_t base = ValueBoxBase(type, inputType);
    for (char c : text) {
        bool ok = false;
        if (type == SEARCH_KNOWN_WILDCARDS && c == '*') {
            ok = true;
        } else if (base == 0) {
            ok = IsDigit(c) || c == '-';
        } else if (base == 2) {
            ok = IsDigit(c) || c == '.' || c == '-';
        } else {
            ok = FilterHexChar(c) != 0;
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool ExCellEditable(std::uint32_t flag, int column) {
    for (const ExOptionRow& row : kExOptions) {
        if (row.Flag == flag) {
            return (column == 1 && row.Values != ExValues::None) ||
                   (column == 2 && row.Values == ExValues::Two);
        }
    }
    return false;
}

int ExEditLimit(std::uint32_t flag, std::uint32_t size) {
    switch (flag) {
        case EXS_IGNORE_VALUE:
        case EXS_IGNORE_IN_RANGE:
        case EXS_IGNORE_OUT_OF_RANGE:
            return static_cast<int>(2 * size);
        case EXS_PART_OF_8BIT_VALUE:
        case EXS_PART_OF_8BIT_RANGE:
            return 2;
        case EXS_PART_OF_16BIT_VALUE:
        case EXS_PART_OF_16BIT_RANGE:
            return 4;
        case EXS_PART_OF_32BIT_VALUE:
        case EXS_PART_OF_32BIT_RANGE:
        case EXS_ADDRESS_RANGE:
            return 8;
        case EXS_PART_OF_64BIT_VALUE:
        case EXS_PART_OF_64BIT_RANGE:
            return 16;
        case EXS_EXCLUDE_CONSECUTIVE:
        case EXS_EXCLUDE_CONSECUTIVE_MATCHING:
        case EXS_INCLUDE_CONSECUTIVE:
        case EXS_INCLUDE_CONSECUTIVE_MATCHING:
            return 4;
        default:
            return 0;
    }
}
