#include "cli/output.h"

#include <cstdio>

#include "core/chain/search_chain.h"

std::string Json(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

int PrintChain(const SearchChain& chain, const Args& args) {
    const std::uint64_t count = chain.ResultCounter().value_or(0);
    if (args.has("--json")) {
        std::printf("{\"step\": %u, \"results\": %llu}\n", chain.Steps(),
                    static_cast<unsigned long long>(count));
    } else {
        std::printf("step %u: %llu results\n", chain.Steps(),
                    static_cast<unsigned long long>(count));
    }
    return kOk;
}
