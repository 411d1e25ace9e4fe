#pragma once

#include <string>

// Temporary files a save writes beside its target ("NAME.tmpPID_N", see AtomicFile) outlive a
// process that was killed while writing them.

// Whether the process of that id has ended (or is this one, which is writing none just now).
bool TempWriterEnded(const std::string& pidText);

// Removes the temporaries of path whose writer has ended: only names of that pattern beside it.
void RemoveDeadTemps(const std::string& path);
