/*
 * Decides what the Search page's value boxes and option cells accept, and turns their texts into
 * the numbers of SearchChoices. ValueBoxBase picks the base from the type's row. ValueTextAllowed
 * uses that base to filter typed characters, and ReadSearchTexts uses it to pick the notation it
 * reads in. ValueBoxLimit and ExEditLimit give the editors' lengths. The filters look at
 * characters alone, so whether a text is a whole value is settled only when ReadSearchTexts reads
 * it.
 */
#include "core/chain/value_input.h"

#include "core/base/values.h"
#include "core/chain/search_chain.h"
#include "core/search/search_params.h"
#include "core/search/value_text.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

int ValueBoxLimit(std::uint32_t type, std::uint32_t inputType, std::uint32_t size) {
    // The wildcard type counts as hexadecimal whatever inputType says, so its limit is two digits
    // per byte: size 4 gives 8 characters.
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
    return SearchTypeRow(type).Hex ? 1 : inputType;
}

bool ValueTextAllowed(std::string_view text, std::uint32_t type, std::uint32_t inputType) {
    const std::uint32_t base = ValueBoxBase(type, inputType);
    for (char c : text) {
        bool ok = false;
        // '*' passes only for the wildcard type; every other character is judged by the base, and
        // an empty text passes since nothing is checked.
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
    const int values = ExValueCount(flag);
    // Column 2 needs an option that takes two values; column 1 opens for one or two, and any other
    // column never opens.
    return (column == 1 && values >= 1) || (column == 2 && values == 2);
}

int ExEditLimit(std::uint32_t flag, std::uint32_t size) {
    const ExOptionRow* row = FindExOption(flag);
    if (row == nullptr || row->Values == ExValues::None) {
        return 0;
    }
    // An option's own digit count wins; without one, the limit is two hexadecimal digits per byte
    // of the option's value size.
    return row->EditDigits != 0 ? row->EditDigits : static_cast<int>(2 * ExValueSize(flag, size));
}

std::string ReadSearchTexts(const SearchTexts& texts, std::uint32_t inputType,
                            SearchChoices& choices) {
    // A box left empty stands for 0, as the window has always read it.
    auto box = [](const std::string& text) -> std::string_view {
        return text.empty() ? std::string_view("0") : std::string_view(text);
    };
    bool isSigned = false;
    for (const SearchTexts::Row& row : texts.Ticked) {
        // A ticked signed option makes the boxes read as signed, so this is found before any box
        // is read.
        isSigned = isSigned || row.Flag == EXS_SIGNED;
    }
    if (choices.Type == SEARCH_KNOWN_WILDCARDS) {
        const WildcardRead read = ReadWildcardText(box(texts.Value1), choices.Size);
        if (!read.ok()) {
            return read.Problem;
        }
        choices.Value1 = read.Value;
        // Wildcard text yields a value and a mask, and the mask is kept in Value2 in place of a
        // second value.
        choices.Value2 = read.Mask;
    } else {
        const std::uint32_t base = ValueBoxBase(choices.Type, inputType);
        const ValueNotation notation = base == 0   ? ValueNotation::Decimal
                                       : base == 2 ? ValueNotation::Float
                                                   : ValueNotation::Hexadecimal;
        const ValueFormat format{notation, choices.Size, isSigned};
        const int values = SearchTypeRow(choices.Type).Values;
        std::uint64_t* into[] = {&choices.Value1, &choices.Value2};
        const std::string* boxes[] = {&texts.Value1, &texts.Value2};
        // Only as many boxes as the type's row takes are read; Value2 keeps what it held when the
        // type takes one.
        for (int i = 0; i < values; ++i) {
            const ValueRead read = ReadValueText(box(*boxes[i]), format);
            if (!read.ok()) {
                return read.Problem;
            }
            *into[i] = read.Value;
        }
    }
    choices.Ticked.clear();
    const ValueFormat cells{ValueNotation::Hexadecimal, choices.Size, false};
    for (const SearchTexts::Row& row : texts.Ticked) {
        SearchChoices::ExRow ticked{row.Flag};
        std::uint64_t* into[] = {&ticked.Value1, &ticked.Value2};
        const std::string* given[] = {&row.Value1, &row.Value2};
        // Cells beyond the option's value count, such as "-", are never read.
        for (int i = 0; i < ExValueCount(row.Flag); ++i) {
            const ValueRead read = ReadOptionValue(*given[i], row.Flag, cells);
            if (!read.ok()) {
                return read.Problem;
            }
            *into[i] = read.Value;
        }
        choices.Ticked.push_back(ticked);
    }
    return {};
}
