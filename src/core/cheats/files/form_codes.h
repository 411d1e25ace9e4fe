#pragma once

#include <string>
#include <vector>

// The codes a cheat file form reads and writes, apart from the "Set Code" rules.

// A code as the file gives it: a name, notes, the line texts.
struct RawCode {
    std::string name;
    std::string notes;
    bool enabled = false;
    std::vector<std::string> lines;
    std::string skip;  // why the form itself keeps it out, if it does
};

struct FileCodes {
    std::vector<RawCode> codes;
    std::string game;  // the game name the file gives, if any
};

// A code of the database on its way out, its lines in the system's notation.
struct OutCode {
    std::string name;
    std::string notes;
    bool enabled = false;
    std::vector<std::string> lines;
};
