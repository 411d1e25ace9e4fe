#pragma once

#include <cstdint>
#include <string>

// The program's usage text: every command, and the forms of addresses and values.
extern const char* const kUsageText;

// Prints one command's help to stdout ("search" lists every type and option); false for a
// command there is none of.
bool PrintCommandHelp(const std::string& command);
