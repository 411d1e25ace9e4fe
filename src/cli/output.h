#pragma once

#include <cstdint>
#include <string>

#include "cli/cli_args.h"

class SearchChain;

// A JSON string literal of s.
std::string Json(const std::string& s);

// "step N: M results", or its JSON form with --json.
int PrintChain(const SearchChain& chain, const Args& args);

// The game systems as the Hook tab names them, and the short names --system also takes.
std::string SystemName(std::uint32_t system);
bool FindSystem(const std::string& typed, std::uint32_t& system);
// The names --system takes, for messages.
std::string SystemNames();
