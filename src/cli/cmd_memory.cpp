#include "cli/commands.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "cli/session.h"
#include "core/base/values.h"
#include "core/hook/ram_address.h"
#include "core/results/active_codes.h"
#include "core/search/value_codec.h"

namespace {

bool ParseAddress(const Session& s, const std::string& text, std::uint32_t size,
                  std::uint64_t& offset) {
    std::uint64_t a = 0;
    if (!ParseValue(text, 8, a) || a > HIGHEST_APP_ADDRESS)
        return false;
    const std::uint64_t mask = GetSystemAddressMask(s.preset().GameSystem, static_cast<int>(size));
    offset = a & ~mask;
    return true;
}

}  // namespace

int CmdRead(Session& s, const Args& args) {
    const std::uint32_t size =
        static_cast<std::uint32_t>(std::atoi(args.get("--size", "4").c_str()));
    std::uint64_t offset = 0;
    if (size != 1 && size != 2 && size != 4 && size != 8)
        return Usage("--size must be 1, 2, 4 or 8");
    if (args.positional.empty() || !ParseAddress(s, args.positional[0], size, offset)) {
        return Usage("read needs an address");
    }
    if (!s.Attach(args))
        return kFailed;
    // Read the aligned 8 bytes around the value and decode them as a search would.
    std::uint8_t bytes[16] = {};
    const std::uint64_t base = offset & ~std::uint64_t{7};
    for (std::uint32_t i = 0; i < 16; ++i) {
        s.ram->ReadRAM(base + i, &bytes[i], 1, 0);
    }
    std::uint64_t raw = 0;
    if (s.ram->ReadRAM(offset, &raw, size, s.preset().ByteOrder) == 0) {
        std::fprintf(stderr, "trawler-cli: cannot read %u bytes at 0x%s\n", size,
                     AddressText(offset).c_str());
        return kFailed;
    }
    const std::uint64_t v = LoadValue(bytes, offset - base, size, s.preset().ByteOrder);
    std::printf("0x%0*llX %llu\n", static_cast<int>(2 * size), static_cast<unsigned long long>(v),
                static_cast<unsigned long long>(v));
    return kOk;
}

int CmdWrite(Session& s, const Args& args) {
    const std::uint32_t size =
        static_cast<std::uint32_t>(std::atoi(args.get("--size", "4").c_str()));
    if (size != 1 && size != 2 && size != 4 && size != 8)
        return Usage("--size must be 1, 2, 4 or 8");
    std::uint64_t offset = 0;
    std::uint64_t value = 0;
    if (args.positional.size() < 2 || !ParseAddress(s, args.positional[0], size, offset)) {
        return Usage("write needs an address and a value");
    }
    if (!ParseValue(args.positional[1], size, value)) {
        return Usage("\"" + args.positional[1] + "\" is no " + std::to_string(size) +
                     "-byte value");
    }
    if (!s.Attach(args))
        return kFailed;
    const double seconds = std::atof(args.get("--freeze", "0").c_str());
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        RamAccess::OneCheck tick(*s.ram);
        if (!ApplyResult(*s.ram, s.preset(), offset, value, size)) {
            std::fprintf(stderr, "trawler-cli: cannot write %u bytes at 0x%s\n", size,
                         AddressText(offset).c_str());
            return kFailed;
        }
        if (seconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return kOk;
}
