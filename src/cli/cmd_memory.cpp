// read, write: one value at a console address.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "core/base/values.h"
#include "core/hook/ram_address.h"
#include "core/hook/ram_reach.h"
#include "core/results/active_codes.h"
#include "core/search/value_codec.h"
#include "core/search/value_text.h"

namespace {

// An address as typed and where it lies in the RAM.
struct Where {
    std::uint64_t offset = 0;   // into the RAM window; the process address in a whole process
    std::uint64_t console = 0;  // as the results list names it at the value's size
    std::uint64_t typed = 0;    // as the user wrote it, for messages
};

// ADDR: hexadecimal, the console's own address or an offset into its RAM; in a whole-process
// preset a process address. Returns kOk, or the exit status after a message.
int ParseAddress(const Preset& p, const std::string& text, std::uint32_t size, Where& w) {
    std::uint64_t a = 0;
    if (!ParseHex(text, a) || a > HIGHEST_APP_ADDRESS) {
        return Usage("\"" + text + "\" is no address (hexadecimal, with or without 0x, up to " +
                     AddressText(HIGHEST_APP_ADDRESS) + ")");
    }
    if (ReadsWholeProcess(p)) {
        w = {a, a, a};
        return kOk;
    }
    w.typed = a;
    w.offset = ConsoleAddressOffset(p.GameSystem, a).value_or(a);  // else an offset as typed
    w.console = w.offset | GetSystemAddressMask(p.GameSystem, static_cast<int>(size));
    if (w.offset + size > std::uint64_t{p.RamSize} + 1) {
        const std::uint64_t prefix = GetSystemAddressMask(p.GameSystem, 4);
        return Usage("0x" + AddressText(a) + " lies beyond the RAM (0x" + AddressText(prefix) +
                     " to 0x" + AddressText(prefix | p.RamSize) + ")");
    }
    return kOk;
}

// Why an access to size bytes at process address at failed, in words.
std::string WhyNoAccess(Session& s, const char* verb, std::uint64_t at, std::uint32_t size) {
    const int pid = s.hook->pid();
    if (const auto regions = s.memory.regions(pid); regions && MappedBytesFrom(*regions, at) < size)
        return "nothing is mapped there";
    std::uint64_t bytes = 0;
    const IoResult r = s.memory.read(pid, at, &bytes, size);
    if (!r.ok(size))
        return r.Error != 0 ? std::strerror(r.Error) : "the process gave fewer bytes";
    return std::string("the memory there can be read but the process refused the ") + verb;
}

// Why an access at w failed, naming the console address, the process address when the RAM was
// found, and the reason.
int AccessFailed(Session& s, const char* verb, std::uint32_t size, const Where& w) {
    if (!s.StillHooked())
        return kFailed;
    std::uint64_t base = 0;
    std::string where;
    if (s.ram->RamBase(base)) {
        const std::uint64_t at = ReadsWholeProcess(s.preset())
                                     ? w.offset
                                     : base + FlipAddress(w.offset, size, s.preset().ByteOrder);
        where = (at == w.typed ? "" : " (process address 0x" + AddressText(at) + ")") + ": " +
                WhyNoAccess(s, verb, at, size);
    } else {
        const std::string why =
            CheckRamReachable(s.memory, s.hook->pid(), s.preset(), &s.ext->CurrPreset);
        where = ": the RAM of \"" + s.presetName() + "\" cannot be found in the process" +
                (why.empty() ? "" : " (" + why + ")");
    }
    std::fprintf(stderr, "trawler-cli: cannot %s %u bytes at 0x%s%s\n", verb, size,
                 AddressText(w.typed).c_str(), where.c_str());
    return kFailed;
}

}  // namespace

int CmdRead(Session& s, const Args& args) {
    std::uint32_t size = 4;
    std::string error;
    if (!OptSize(args, size, error))
        return Usage(error);
    Where w;
    if (const int rc = ParseAddress(s.preset(), args.positional[0], size, w); rc != kOk)
        return rc;
    if (!s.Attach())
        return kFailed;
    // Read the aligned 8 bytes around the value and decode them as a search would.
    std::uint8_t bytes[16] = {};
    const std::uint64_t base = w.offset & ~std::uint64_t{7};
    for (std::uint32_t i = 0; i < 16; ++i) {
        s.ram->ReadRAM(base + i, &bytes[i], 1, 0);
    }
    std::uint64_t raw = 0;
    if (s.ram->ReadRAM(w.offset, &raw, size, s.preset().ByteOrder) == 0)
        return AccessFailed(s, "read", size, w);
    const std::uint64_t v = LoadValue(bytes, w.offset - base, size, s.preset().ByteOrder);
    if (args.has("--json")) {
        std::printf("{\"address\": %llu, \"size\": %u, \"value\": %llu}\n",
                    static_cast<unsigned long long>(w.console), size,
                    static_cast<unsigned long long>(v));
        return kOk;
    }
    std::printf("0x%0*llX %llu\n", static_cast<int>(2 * size), static_cast<unsigned long long>(v),
                static_cast<unsigned long long>(v));
    return kOk;
}

int CmdWrite(Session& s, const Args& args) {
    std::uint32_t size = 4;
    std::string error;
    double seconds = 0;
    std::uint64_t every = s.settings->ResWriteRate ? s.settings->ResWriteRate : 100;
    if (!OptSize(args, size, error) || !OptSeconds(args, "--freeze", seconds, error) ||
        !OptCount(args, "--every", 1, 3600000, every, error)) {
        return Usage(error);
    }
    if (args.has("--every") && !args.has("--freeze"))
        return Usage("--every goes with --freeze");
    Where w;
    if (const int rc = ParseAddress(s.preset(), args.positional[0], size, w); rc != kOk)
        return rc;
    const ValueRead typed = ReadValueText(args.positional[1], {ValueNotation::Typed, size});
    if (!typed.ok())
        return Usage(typed.Problem);
    const std::uint64_t value = typed.Value;
    if (!s.Attach())
        return kFailed;
    // Rewritten at the Results page's Activation Speed, as its active codes are.
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(seconds));
    for (;;) {
        {
            RamAccess::OneCheck tick(*s.ram);
            if (!tick.hooked() || !ApplyResult(*s.ram, s.preset(), w.offset, value, size))
                return AccessFailed(s, "write", size, w);
        }
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero())
            return kOk;
        std::this_thread::sleep_for(
            std::min<Clock::duration>(left, std::chrono::milliseconds(every)));
    }
}
