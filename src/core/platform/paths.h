#pragma once

#include <string>

// The folder holding the running program, ending in '/'; empty when it cannot be found.
std::string ProgramFolder();
