#pragma once

#include <string>

#include "cli/cli_args.h"

struct Session;

// One function a command; each returns the program's exit status. Each reads all its arguments
// before it touches a file or a process, so bad arguments leave everything as it was.
int CmdProcesses(Session& s, const Args& args);
int CmdHook(Session& s, const Args& args);
int CmdPresets(Session& s, const Args& args);
int CmdPresetsMake(Session& s, const Args& args);
int CmdSearch(Session& s, const Args& args);
int CmdDump(Session& s, const Args& args);
int CmdUndo(Session& s, const Args& args);
int CmdLoad(Session& s, const Args& args);
int CmdResults(Session& s, const Args& args);
int CmdExport(Session& s, const Args& args);
int CmdRead(Session& s, const Args& args);
int CmdWrite(Session& s, const Args& args);
int CmdCheats(Session& s, const Args& args);
int CmdCheatsImport(Session& s, const Args& args);
int CmdCheatsExport(Session& s, const Args& args);
int CmdCheatsAdd(Session& s, const Args& args);
int CmdPathsFind(Session& s, const Args& args);
int CmdPathsCheck(Session& s, const Args& args);
int CmdPathsPreset(Session& s, const Args& args);
int CmdPointers(Session& s, const Args& args);
int CmdPointersCheck(Session& s, const Args& args);
int CmdPointersCode(Session& s, const Args& args);

// Keeps the working preset in the stored list: over a stored preset of the same name (replaced
// says so), else in the first free slot. The slot, or -1 after a message.
int StoreWorkingPreset(Session& s, bool& replaced);
