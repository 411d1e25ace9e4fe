#pragma once

#include <string>
#include <string_view>

// The folder holding the running program, ending in '/'; empty when it cannot be found.
std::string ProgramFolder();

// The data an installed program ships (presets), found from the program's folder through the
// install layout (bin/ -> share/trawler/), ending in '/'; empty when the program does not run
// from an installed layout (its build folder), which is what portable use means.
std::string InstalledDataFolder(std::string_view programFolder);
