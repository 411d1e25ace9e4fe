#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Records keep their texts zero-terminated in fixed arrays. A record loaded from a file may hold
// an array with no terminator, so texts are always read up to the array's end at most.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

// Stores text with its terminator; a text that does not fit is refused, never cut, and the field
// is left as it was.
template <std::size_t N>
[[nodiscard]] bool SetFieldText(char (&field)[N], std::string_view text) {
    if (text.size() >= N || text.find('\0') != std::string_view::npos) {
        return false;
    }
    std::memset(field, 0, N);
    if (!text.empty()) {
        std::memcpy(field, text.data(), text.size());
    }
    return true;
}
