#pragma once

#include <cstdint>
#include <string_view>

// What the Search page's value boxes and the extended options editor accept. Input types:
// 0 decimal, 1 hexadecimal, 2 float/double.

constexpr std::uint32_t SEARCH_BIT_TYPES = 0x660800;

// Text limit of the value boxes: hexadecimal only for the wildcard type.
int ValueBoxLimit(std::uint32_t type, std::uint32_t inputType, std::uint32_t size);

// Base of typed characters: hexadecimal for the wildcard type and the bit types.
std::uint32_t ValueBoxBase(std::uint32_t type, std::uint32_t inputType);

// Whether every character of text may be typed into a value box while type is chosen.
bool ValueTextAllowed(std::string_view text, std::uint32_t type, std::uint32_t inputType);

// Whether a cell of an extended option row opens for editing (column 1 Value1/Low, 2 Value2/High).
bool ExCellEditable(std::uint32_t flag, int column);

// Text limit of the in-place editor for an option's cells at the chosen value size.
int ExEditLimit(std::uint32_t flag, std::uint32_t size);
