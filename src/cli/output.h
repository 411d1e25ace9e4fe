#pragma once

#include <string>

#include "cli/cli_args.h"

class SearchChain;

// A JSON string literal of s.
std::string Json(const std::string& s);

// "step N: M results", or its JSON form with --json.
int PrintChain(const SearchChain& chain, const Args& args);
