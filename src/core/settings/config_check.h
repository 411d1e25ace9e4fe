#pragma once

#include <string>

#include "core/settings/config.h"

// Empty when a whole record read from "Trw.cfg" is one this program or the Windows one could have
// written, else what shows it is not: a first field that is never anything but 0, a text with no
// end in its field, a dump folder that is empty, holds control characters or does not end in a
// folder separator. Such a file is no settings file: taken as it is, it would lose every preset
// and make folders of junk names. A preset's odd values are not this check's: such a preset is
// kept and reported (CheckPreset).
std::string CheckConfigRecord(const ConfigData& Settings);

// A dump folder from a sound record that this program still cannot use: one the Windows program
// wrote ("C:\...\Searches\"), or one too long for the chain's file names. Empty when usable,
// else why not.
std::string UnusableDumpFolder(const ConfigData& Settings);
