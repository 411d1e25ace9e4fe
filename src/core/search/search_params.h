#pragma once

#include <array>
#include <cstdint>
#include <string>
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

// A search type as the Search Type list offers it, with how it reads its values.
struct TypeChoice {
    std::string_view Text;
    std::uint32_t Type;
    int Values = 1;                // value boxes it takes: 0, 1, or a low and a high value
    bool ComparesEarlier = false;  // compares with an earlier step's values: no value, a step first
    bool Hex = false;  // its values are bit patterns, typed in hexadecimal whatever the Input Type
};
inline constexpr std::array<TypeChoice, 25> kSearchTypes{{
    {"Initial Dump", SEARCH_INITIAL_DUMP, 0},
    {"I Forgot (just dump again and keep results)", SEARCH_I_FORGOT, 0},
    {"Known Value", SEARCH_KNOWN},
    {"Known Value w/ Wildcards (Hex Input Only)", SEARCH_KNOWN_WILDCARDS, 1, false, true},
    {"Greater Than", SEARCH_GREATER, 0, true},
    {"Greater Than By <value>", SEARCH_GREATER_BY},
    {"Greater Than By At Least <value>", SEARCH_GREATER_BY_LEAST},
    {"Greater Than By At Most <value>", SEARCH_GREATER_BY_MOST},
    {"Less Than", SEARCH_LESS, 0, true},
    {"Less Than By <value>", SEARCH_LESS_BY},
    {"Less Than By At Least <value>", SEARCH_LESS_BY_LEAST},
    {"Less Than By At Most <value>", SEARCH_LESS_BY_MOST},
    {"Equal To", SEARCH_EQUAL, 0, true},
    {"Equal To # Bits", SEARCH_EQUAL_BITS, 1, false, true},
    {"Not Equal To", SEARCH_NOT_EQUAL, 0, true},
    {"Not Equal To <value>", SEARCH_NOT_EQUAL_VALUE},
    {"Not Equal By <value>", SEARCH_NOT_EQUAL_BY},
    {"Not Equal By At Least <value>", SEARCH_NOT_EQUAL_BY_LEAST},
    {"Not Equal By At Most <value>", SEARCH_NOT_EQUAL_BY_MOST},
    {"Not Equal To # Bits", SEARCH_NOT_EQUAL_BITS, 1, false, true},
    {"Not Equal By # Bits", SEARCH_NOT_EQUAL_BY_BITS, 1, false, true},
    {"In-Range", SEARCH_IN_RANGE, 2},
    {"Not In-Range", SEARCH_NOT_IN_RANGE, 2},
    {"Active Bits (Any)", SEARCH_ACTIVE_BITS_ANY, 1, false, true},
    {"Active Bits (All)", SEARCH_ACTIVE_BITS_ALL, 1, false, true},
}};

// The row of a type; a type no row has takes no values.
const TypeChoice& SearchTypeRow(std::uint32_t type);
// Why a step of the type cannot compare with step compareTo (0: none, a new chain), or empty.
std::string_view CompareRefusal(std::uint32_t type, std::uint32_t compareTo);

// Which value columns an extended option takes: none, one, or a low and a high value.
enum class ExValues { None, One, Two };

struct ExOptionRow {
    std::uint32_t Flag;
    std::string_view Text;
    ExValues Values = ExValues::None;
    std::uint32_t Width = 0;   // bytes its values are read at; 0: the search's value size
    int EditDigits = 0;        // hexadecimal digits its cells take in the window; 0: two a byte
    bool Consecutive = false;  // of the consecutive group, of which one at a time may be ticked
    bool Addresses = false;    // its values are addresses, hexadecimal on the command line too
};
// The rows of the extended options list, top to bottom. A count of consecutive addresses is
// read at 8 bytes and typed in 4 digits; the search area is two 32-bit addresses in the window.
inline constexpr std::array<ExOptionRow, 23> kExOptions{{
    {EXS_SIGNED, "Signed"},
    {EXS_OR_EQUAL, "Or Equal To"},
    {EXS_IGNORE_ZERO, "Ignore results that are 0"},
    {EXS_IGNORE_ALL_ONES, "Ignore results that are FF,FFFF,etc."},
    {EXS_IGNORE_VALUE, "Ignore results that are <value>", ExValues::One},
    {EXS_IGNORE_IN_RANGE, "Ignore results that are in a specified value range", ExValues::Two},
    {EXS_IGNORE_OUT_OF_RANGE, "Ignore results that aren't in a specified value range",
     ExValues::Two},
    {EXS_IGNORE_N64_POINTERS, "Ignore N64 pointers"},
    {EXS_PART_OF_8BIT_VALUE, "Ignore any result that's part of a specified 8-Bit value",
     ExValues::One, 1},
    {EXS_PART_OF_16BIT_VALUE, "Ignore any result that's part of a specified 16-Bit (aligned) value",
     ExValues::One, 2},
    {EXS_PART_OF_32BIT_VALUE, "Ignore any result that's part of a specified 32-Bit (aligned) value",
     ExValues::One, 4},
    {EXS_PART_OF_64BIT_VALUE, "Ignore any result that's part of a specified 64-Bit (aligned) value",
     ExValues::One, 8},
    {EXS_PART_OF_8BIT_RANGE, "Ignore any result that's part of a specified 8-Bit range",
     ExValues::Two, 1},
    {EXS_PART_OF_16BIT_RANGE, "Ignore any result that's part of a specified 16-Bit (aligned) range",
     ExValues::Two, 2},
    {EXS_PART_OF_32BIT_RANGE, "Ignore any result that's part of a specified 32-Bit (aligned) range",
     ExValues::Two, 4},
    {EXS_PART_OF_64BIT_RANGE, "Ignore any result that's part of a specified 64-Bit (aligned) range",
     ExValues::Two, 8},
    {EXS_EXCLUDE_CONSECUTIVE, "Exclude results with # consecutive addresses", ExValues::One, 8, 4,
     true},
    {EXS_EXCLUDE_CONSECUTIVE_MATCHING,
     "Exclude results with # consecutive addresses and matching values", ExValues::One, 8, 4, true},
    {EXS_INCLUDE_CONSECUTIVE, "Include Only results with # consecutive addresses", ExValues::One, 8,
     4, true},
    {EXS_INCLUDE_CONSECUTIVE_MATCHING,
     "Include Only results with # consecutive addresses and matching values", ExValues::One, 8, 4,
     true},
    {EXS_ADDRESS_RANGE, "Include Only results within specified address range (set search area)",
     ExValues::Two, 8, 8, false, true},
    {EXS_EXCLUDE_16BIT_UPPER, "Exclude 16-bit Upper Address (0,4,8,C) results"},
    {EXS_EXCLUDE_16BIT_LOWER, "Exclude 16-bit Lower Address (2,6,A,E) results"},
}};

constexpr std::uint32_t ConsecutiveOptions() {
    std::uint32_t flags = 0;
    for (const ExOptionRow& row : kExOptions) {
        flags |= row.Consecutive ? row.Flag : 0;
    }
    return flags;
}
inline constexpr std::uint32_t EXS_CONSECUTIVE_MASK = ConsecutiveOptions();

// The row of an option flag; nullptr for none.
const ExOptionRow* FindExOption(std::uint32_t flag);
// How many values an option takes: 0, 1 or 2.
int ExValueCount(std::uint32_t flag);
// The bytes an option's values are read at, with size the search's value size.
std::uint32_t ExValueSize(std::uint32_t flag, std::uint32_t size);
// Whether the ticked options (an OR of their flags) may be searched with; else the message.
std::string CheckTickedOptions(std::uint32_t ticked);

// The ExValue1/ExValue2 index of an option; -1 for an option without values.
int ExSlot(std::uint64_t flag);
int SetExValues(SearchData* search, std::uint64_t flag, std::uint64_t value1, std::uint64_t value2);
std::uint64_t GetExSearchValue(const std::uint64_t* values, std::uint64_t flag);
