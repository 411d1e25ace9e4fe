#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The parameters of one search step, and the vocabulary that fills them.

struct SearchData {
    std::uint32_t Number;     // step of the chain, 1..100
    std::uint32_t CompareTo;  // 0 "New Search", k: step k
    std::uint32_t Size;       // 1, 2, 4 or 8; also the stride between candidates
    std::uint32_t Type;       // one SEARCH_* flag
    std::uint32_t ExOptions;  // OR of the ticked EXS_* flags
    std::uint64_t Value1;
    std::uint64_t Value2;
    std::uint64_t ExValue1[64];
    std::uint64_t ExValue2[64];
};

enum SearchTypes : std::uint32_t {
    SEARCH_INITIAL_DUMP = 0,
    SEARCH_KNOWN = 0x1,
    SEARCH_KNOWN_WILDCARDS = 0x2,
    SEARCH_GREATER = 0x4,
    SEARCH_GREATER_BY = 0x8,
    SEARCH_GREATER_BY_LEAST = 0x10,
    SEARCH_GREATER_BY_MOST = 0x20,
    SEARCH_LESS = 0x40,
    SEARCH_LESS_BY = 0x80,
    SEARCH_LESS_BY_LEAST = 0x100,
    SEARCH_LESS_BY_MOST = 0x200,
    SEARCH_EQUAL = 0x400,
    SEARCH_EQUAL_BITS = 0x800,
    SEARCH_NOT_EQUAL = 0x1000,
    SEARCH_NOT_EQUAL_VALUE = 0x2000,
    SEARCH_NOT_EQUAL_BY = 0x4000,
    SEARCH_NOT_EQUAL_BY_LEAST = 0x8000,
    SEARCH_NOT_EQUAL_BY_MOST = 0x10000,
    SEARCH_NOT_EQUAL_BITS = 0x20000,
    SEARCH_NOT_EQUAL_BY_BITS = 0x40000,
    SEARCH_IN_RANGE = 0x80000,
    SEARCH_NOT_IN_RANGE = 0x100000,
    SEARCH_ACTIVE_BITS_ANY = 0x200000,
    SEARCH_ACTIVE_BITS_ALL = 0x400000,
    SEARCH_I_FORGOT = 0x800000,
};

enum ExSearchOptions : std::uint32_t {
    EXS_SIGNED = 0x1,
    EXS_OR_EQUAL = 0x2,
    EXS_IGNORE_ZERO = 0x4,
    EXS_IGNORE_ALL_ONES = 0x8,
    EXS_IGNORE_VALUE = 0x10,
    EXS_IGNORE_IN_RANGE = 0x20,
    EXS_IGNORE_OUT_OF_RANGE = 0x40,
    EXS_IGNORE_N64_POINTERS = 0x80,
    EXS_PART_OF_8BIT_VALUE = 0x100,
    EXS_PART_OF_16BIT_VALUE = 0x200,
    EXS_PART_OF_32BIT_VALUE = 0x400,
    EXS_PART_OF_64BIT_VALUE = 0x800,
    EXS_PART_OF_8BIT_RANGE = 0x1000,
    EXS_PART_OF_16BIT_RANGE = 0x2000,
    EXS_PART_OF_32BIT_RANGE = 0x4000,
    EXS_PART_OF_64BIT_RANGE = 0x8000,
    EXS_EXCLUDE_CONSECUTIVE = 0x10000,
    EXS_EXCLUDE_CONSECUTIVE_MATCHING = 0x20000,
    EXS_INCLUDE_CONSECUTIVE = 0x40000,
    EXS_INCLUDE_CONSECUTIVE_MATCHING = 0x80000,
    EXS_ADDRESS_RANGE = 0x100000,
    EXS_EXCLUDE_16BIT_UPPER = 0x200000,
    EXS_EXCLUDE_16BIT_LOWER = 0x400000,
};
constexpr std::uint32_t EXS_CONSECUTIVE_MASK = 0xF0000;

struct SizeChoice {
    std::string_view Text;
    std::uint32_t Size;
};
inline constexpr std::array<SizeChoice, 4> kSearchSizes{{
    {"8-Bit (1 Byte)", 1},
    {"16-Bit (2 Bytes)", 2},
    {"32-Bit (4 Bytes)", 4},
    {"64-Bit (8 Bytes)", 8},
}};

struct TypeChoice {
    std::string_view Text;
    std::uint32_t Type;
};
inline constexpr std::array<TypeChoice, 25> kSearchTypes{{
    {"Initial Dump", SEARCH_INITIAL_DUMP},
    {"I Forgot (just dump again and keep results)", SEARCH_I_FORGOT},
    {"Known Value", SEARCH_KNOWN},
    {"Known Value w/ Wildcards (Hex Input Only)", SEARCH_KNOWN_WILDCARDS},
    {"Greater Than", SEARCH_GREATER},
    {"Greater Than By <value>", SEARCH_GREATER_BY},
    {"Greater Than By At Least <value>", SEARCH_GREATER_BY_LEAST},
    {"Greater Than By At Most <value>", SEARCH_GREATER_BY_MOST},
    {"Less Than", SEARCH_LESS},
    {"Less Than By <value>", SEARCH_LESS_BY},
    {"Less Than By At Least <value>", SEARCH_LESS_BY_LEAST},
    {"Less Than By At Most <value>", SEARCH_LESS_BY_MOST},
    {"Equal To", SEARCH_EQUAL},
    {"Equal To # Bits", SEARCH_EQUAL_BITS},
    {"Not Equal To", SEARCH_NOT_EQUAL},
    {"Not Equal To <value>", SEARCH_NOT_EQUAL_VALUE},
    {"Not Equal By <value>", SEARCH_NOT_EQUAL_BY},
    {"Not Equal By At Least <value>", SEARCH_NOT_EQUAL_BY_LEAST},
    {"Not Equal By At Most <value>", SEARCH_NOT_EQUAL_BY_MOST},
    {"Not Equal To # Bits", SEARCH_NOT_EQUAL_BITS},
    {"Not Equal By # Bits", SEARCH_NOT_EQUAL_BY_BITS},
    {"In-Range", SEARCH_IN_RANGE},
    {"Not In-Range", SEARCH_NOT_IN_RANGE},
    {"Active Bits (Any)", SEARCH_ACTIVE_BITS_ANY},
    {"Active Bits (All)", SEARCH_ACTIVE_BITS_ALL},
}};

// Which value columns an extended option takes: none, one, or a low and a high value.
enum class ExValues { None, One, Two };

struct ExOptionRow {
    std::uint32_t Flag;
    std::string_view Text;
    ExValues Values;
};
// The rows of the extended options list, top to bottom.
inline constexpr std::array<ExOptionRow, 23> kExOptions{{
    {EXS_SIGNED, "Signed", ExValues::None},
    {EXS_OR_EQUAL, "Or Equal To", ExValues::None},
    {EXS_IGNORE_ZERO, "Ignore results that are 0", ExValues::None},
    {EXS_IGNORE_ALL_ONES, "Ignore results that are FF,FFFF,etc.", ExValues::None},
    {EXS_IGNORE_VALUE, "Ignore results that are <value>", ExValues::One},
    {EXS_IGNORE_IN_RANGE, "Ignore results that are in a specified value range", ExValues::Two},
    {EXS_IGNORE_OUT_OF_RANGE, "Ignore results that aren't in a specified value range",
     ExValues::Two},
    {EXS_IGNORE_N64_POINTERS, "Ignore N64 pointers", ExValues::None},
    {EXS_PART_OF_8BIT_VALUE, "Ignore any result that's part of a specified 8-Bit value",
     ExValues::One},
    {EXS_PART_OF_16BIT_VALUE, "Ignore any result that's part of a specified 16-Bit (aligned) value",
     ExValues::One},
    {EXS_PART_OF_32BIT_VALUE, "Ignore any result that's part of a specified 32-Bit (aligned) value",
     ExValues::One},
    {EXS_PART_OF_64BIT_VALUE, "Ignore any result that's part of a specified 64-Bit (aligned) value",
     ExValues::One},
    {EXS_PART_OF_8BIT_RANGE, "Ignore any result that's part of a specified 8-Bit range",
     ExValues::Two},
    {EXS_PART_OF_16BIT_RANGE, "Ignore any result that's part of a specified 16-Bit (aligned) range",
     ExValues::Two},
    {EXS_PART_OF_32BIT_RANGE, "Ignore any result that's part of a specified 32-Bit (aligned) range",
     ExValues::Two},
    {EXS_PART_OF_64BIT_RANGE, "Ignore any result that's part of a specified 64-Bit (aligned) range",
     ExValues::Two},
    {EXS_EXCLUDE_CONSECUTIVE, "Exclude results with # consecutive addresses", ExValues::One},
    {EXS_EXCLUDE_CONSECUTIVE_MATCHING,
     "Exclude results with # consecutive addresses and matching values", ExValues::One},
    {EXS_INCLUDE_CONSECUTIVE, "Include Only results with # consecutive addresses", ExValues::One},
    {EXS_INCLUDE_CONSECUTIVE_MATCHING,
     "Include Only results with # consecutive addresses and matching values", ExValues::One},
    {EXS_ADDRESS_RANGE, "Include Only results within specified address range (set search area)",
     ExValues::Two},
    {EXS_EXCLUDE_16BIT_UPPER, "Exclude 16-bit Upper Address (0,4,8,C) results", ExValues::None},
    {EXS_EXCLUDE_16BIT_LOWER, "Exclude 16-bit Lower Address (2,6,A,E) results", ExValues::None},
}};

// The ExValue1/ExValue2 index of an option; -1 for an option without values.
int ExSlot(std::uint64_t flag);
int SetExValues(SearchData* search, std::uint64_t flag, std::uint64_t value1, std::uint64_t value2);
std::uint64_t GetExSearchValue(const std::uint64_t* values, std::uint64_t flag);
