#pragma once

#include <string>

#include "cli/cli_args.h"

struct Session;

// One function a command; each returns the program's exit status.
int CmdProcesses(Session& s);
int CmdHook(Session& s, const Args& args);
int CmdSearch(Session& s, const Args& args);
int CmdChainFile(Session& s, const Args& args, const std::string& command);  // dump, undo, load
int CmdResults(Session& s, const Args& args);
int CmdExport(Session& s, const Args& args);
int CmdRead(Session& s, const Args& args);
int CmdWrite(Session& s, const Args& args);
int CmdCheats(Session& s, const Args& args);
