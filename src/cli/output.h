#pragma once

#include <cstdint>
#include <string>

#include "cli/cli_args.h"
#include "core/settings/systems.h"

class SearchChain;

// A JSON string literal of s.
std::string Json(const std::string& s);

// "step N: M results", or its JSON form with --json.
int PrintChain(const SearchChain& chain, const Args& args);

// A game system by its short name or its Hook tab name (SystemName), ignoring case.
bool FindSystem(const std::string& typed, std::uint32_t& system);
// A system's --system name ("gba-wram"), or "system N" for a value no console has.
std::string SystemShortName(std::uint32_t system);
// A preset's Byte Order in words: "little-endian", "big-endian", ...
std::string ByteOrderName(std::uint32_t order);
// The names --system takes, for messages.
std::string SystemNames();
