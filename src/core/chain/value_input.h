#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SearchChoices;

// What the Search page's value boxes and the extended options editor accept, and what their
// texts mean. Input types: 0 decimal, 1 hexadecimal, 2 float/double.

// Text limit of the value boxes: hexadecimal only for the wildcard type.
int ValueBoxLimit(std::uint32_t type, std::uint32_t inputType, std::uint32_t size);

// Base of typed characters: hexadecimal for the types whose values are bit patterns.
std::uint32_t ValueBoxBase(std::uint32_t type, std::uint32_t inputType);

// Whether every character of text may be typed into a value box while type is chosen.
bool ValueTextAllowed(std::string_view text, std::uint32_t type, std::uint32_t inputType);

// Whether a cell of an extended option row opens for editing (column 1 Value1/Low, 2 Value2/High).
bool ExCellEditable(std::uint32_t flag, int column);

// Text limit of the in-place editor for an option's cells at the chosen value size.
int ExEditLimit(std::uint32_t flag, std::uint32_t size);

// The page's texts when Search is pressed: its value boxes and the ticked option rows' cells.
struct SearchTexts {
    std::string Value1, Value2;
    struct Row {
        std::uint32_t Flag;
        std::string Value1, Value2;  // hexadecimal, "-" where the option takes none
    };
    std::vector<Row> Ticked;  // top to bottom
};

// Reads texts into the values of choices, whose Size and Type are set: the boxes the type takes,
// in the base they are typed in, and the ticked options with their values. Empty, or the message
// for the first text that is no value.
std::string ReadSearchTexts(const SearchTexts& texts, std::uint32_t inputType,
                            SearchChoices& choices);
