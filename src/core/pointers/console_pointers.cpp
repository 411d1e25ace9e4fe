/*
 * Finds chains of pointers that the game keeps in console RAM and that lead to a target address,
 * follows such chains again in fresh RAM, and writes and reads them as bracketed text. Decoder
 * turns a word into a RAM offset. LinksTo scans every aligned word once per level, and each
 * level's pointer locations become the next level's targets. PathWalk walks the levels back down
 * to the target, and FindConsolePointers sorts and caps the paths it gets.
 */
#include "core/pointers/console_pointers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "core/settings/systems.h"

namespace {

// Beyond these a scan of random-looking RAM would only grow its lists; what it found so far is
// kept and the find says it was cut short.
constexpr std::size_t kMaxLinksPerLevel = 2'000'000;
// Counts only the paths of one length, since FindConsolePointers gives each length its own list.
constexpr std::size_t kMaxPathsPerLevel = 200'000;
// Also bounds how many leading '[' ReadConsolePathText accepts.
constexpr unsigned kMaxLevels = 3;

// The highest offset a pointer may name is the system's RAM size or the last index of Bytes,
// whichever is smaller, so word reads checked against it stay inside Bytes. It is 0 for an unknown
// system, one with no RAM size, or empty Bytes.
std::uint32_t RamLimit(const ConsoleRam& ram) {
    const SystemInfo* s = FindSystemInfo(ram.System);
    if (s == nullptr || s->RamSize == 0 || ram.Bytes.empty()) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::min<std::size_t>(s->RamSize, ram.Bytes.size() - 1));
}

// The caller keeps offset + 3 within Bytes, and memcpy reads the word at any alignment.
std::uint32_t WordAt(const ConsoleRam& ram, std::uint32_t offset) {
    std::uint32_t v;
    std::memcpy(&v, ram.Bytes.data() + offset, 4);
    return v;  // little-endian host, as the RAM holds it
}

// What a console's pointer values name, worked out once for a pass over millions of words.
struct Decoder {
    // Holds the system's prefix and, when it has one, its mirror prefix; count says how many are
    // set.
    std::uint32_t prefixes[2] = {0, 0};
    int count = 0;
    std::uint32_t limit = 0;

    // For an unknown system or a zero limit, count stays 0, so every value decodes to nothing.
    explicit Decoder(const ConsoleRam& ram) : limit(RamLimit(ram)) {
        const SystemInfo* s = FindSystemInfo(ram.System);
        if (s == nullptr || limit == 0) {
            return;
        }
        prefixes[count++] = s->Prefix;
        if (s->MirrorPrefix != 0) {
            prefixes[count++] = s->MirrorPrefix;
        }
    }
    // 0 is a null pointer, also where the RAM starts at address 0.
    std::optional<std::uint32_t> operator()(std::uint32_t value) const {
        // A value names offset value - prefix when that offset is within limit. With prefix
        // 80000000 and mirror A0000000, both 80001010 and A0001010 name offset 1010.
        for (int k = 0; k < count && value != 0; ++k) {
            if (value >= prefixes[k] && value - prefixes[k] <= limit) {
                return value - prefixes[k];
            }
        }
        return std::nullopt;
    }
};

// A pointer from the word at At to Target (both RAM offsets), Offset past what it holds.
struct Link {
    std::uint32_t At;
    std::uint32_t Target;
    std::uint32_t Offset;
};

// The RAM offsets of one level's pointers, and their links to the level below, sorted by At.
struct Level {
    std::vector<Link> Links;
    std::vector<std::uint32_t> Locations;  // distinct At, sorted
};

// Targets must be sorted ascending. Each aligned word that decodes to p makes a link to each
// target t with p <= t <= p + maxOffset. With targets {100, 180} and maxOffset 100, p = 90 links
// to 100 at offset 70 and to 180 at offset F0.
Level LinksTo(const ConsoleRam& ram, const std::vector<std::uint32_t>& targets,
              std::uint32_t maxOffset, std::uint32_t limit, bool& truncated) {
    Level level;
    if (targets.empty() || limit < 3) {
        return level;
    }
    // Words that decode below lowest or above highest can reach no target, so they are dropped
    // before the search.
    const std::uint64_t lowest = targets.front() > maxOffset ? targets.front() - maxOffset : 0;
    const std::uint64_t highest = targets.back();
    const Decoder decode(ram);
    for (std::uint32_t at = 0; at + 3 <= limit; at += 4) {
        const std::optional<std::uint32_t> p = decode(WordAt(ram, at));
        if (!p || *p < lowest || *p > highest) {
            continue;
        }
        for (auto t = std::lower_bound(targets.begin(), targets.end(), *p);
             t != targets.end() && *t - *p <= maxOffset; ++t) {
            // The break only leaves the target loop. Every later hit reaches it again at once, so
            // the list stays at the cap while the scan finishes.
            if (level.Links.size() == kMaxLinksPerLevel) {
                truncated = true;
                break;
            }
            level.Links.push_back({at, *t, *t - *p});
        }
    }
    // Links arrive sorted by At, so comparing with the last kept location is enough to drop
    // repeats.
    for (const Link& l : level.Links) {
        if (level.Locations.empty() || level.Locations.back() != l.At) {
            level.Locations.push_back(l.At);
        }
    }
    return level;
}

// Every path of levels.size() - depth pointers from the links at `at` down to the target.
struct PathWalk {
    const std::vector<Level>& levels;
    std::uint32_t system;
    std::vector<ConsolePointerPath>& out;
    bool& truncated;
    std::vector<std::uint32_t> offsets;
    // Holds the base and each target followed on the current path, to catch loops.
    std::vector<std::uint32_t> visited;

    // Level k's links lead to level k-1's locations, and level 0's links lead to the target
    // itself. Each link at `at` is followed down to level 0, where a path is emitted with
    // visited.front() as its base.
    void From(std::size_t level, std::uint32_t at) {
        const std::vector<Link>& links = levels[level].Links;
        auto first = std::lower_bound(links.begin(), links.end(), at,
                                      [](const Link& l, std::uint32_t a) { return l.At < a; });
        for (auto l = first; l != links.end() && l->At == at; ++l) {
            if (std::find(visited.begin(), visited.end(), l->Target) != visited.end()) {
                continue;  // a loop: the path would pass the same pointer twice
            }
            // out is one list per path length, so this cap applies per level.
            if (out.size() >= kMaxPathsPerLevel) {
                truncated = true;
                return;
            }
            offsets.push_back(l->Offset);
            if (level == 0) {
                out.push_back({ConsoleAddressOf(system, visited.front()), offsets});
            } else {
                visited.push_back(l->Target);
                From(level - 1, l->Target);
                visited.pop_back();
            }
            offsets.pop_back();
        }
    }
};

// Sort key: the sum of a path's offsets, taken in 64 bits so that three offsets cannot wrap.
std::uint64_t OffsetSum(const ConsolePointerPath& p) {
    return std::accumulate(p.Offsets.begin(), p.Offsets.end(), std::uint64_t{0});
}

}  // namespace

std::string ConsolePointerProblem(std::uint32_t system) {
    const SystemInfo* s = FindSystemInfo(system);
    if (s == nullptr) {
        return "system " + std::to_string(system) + " is no console Trawler knows";
    }
    if (s->RamSize == 0) {
        return "a PC game has no console RAM of its own: its pointers are the process's "
               "(\"Find pointer paths\" on the Hook tab)";
    }
    return {};
}

std::optional<std::uint32_t> PointerTargetOffset(const ConsoleRam& ram, std::uint32_t value) {
    return Decoder(ram)(value);
}

// Sets the prefix's bits on the offset, so 1010 with prefix 80000000 gives 80001010. An unknown
// system leaves the offset as it is.
std::uint32_t ConsoleAddressOf(std::uint32_t system, std::uint32_t offset) {
    const SystemInfo* s = FindSystemInfo(system);
    return s == nullptr ? offset : offset | s->Prefix;
}

// This also accepts the mirror prefix, so both addresses of one byte give one offset.
std::optional<std::uint32_t> ConsoleOffsetOf(const ConsoleRam& ram, std::uint32_t address) {
    return PointerTargetOffset(ram, address);
}

ConsolePointerFind FindConsolePointers(const ConsoleRam& ram, std::uint32_t target,
                                       const ConsolePointerOptions& options) {
    ConsolePointerFind find;
    if (find.Problem = ConsolePointerProblem(ram.System); !find.Problem.empty()) {
        return find;
    }
    const std::optional<std::uint32_t> at = ConsoleOffsetOf(ram, target);
    if (!at) {
        char text[80];
        std::snprintf(text, sizeof text, "%08X is not an address of the console's RAM (%08X-%08X)",
                      target, ConsoleAddressOf(ram.System, 0),
                      ConsoleAddressOf(ram.System, RamLimit(ram)));
        find.Problem = text;
        return find;
    }
    // A Levels value of 0 or above 3 is pulled into the range 1 to 3.
    const unsigned depth = std::clamp(options.Levels, 1u, kMaxLevels);
    std::vector<Level> levels;
    std::vector<std::uint32_t> targets{*at};
    // The loop ends early once a level finds no pointer, so there may be fewer levels than asked
    // for.
    for (unsigned k = 0; k < depth && !targets.empty(); ++k) {
        levels.push_back(LinksTo(ram, targets, options.MaxOffset, RamLimit(ram), find.Truncated));
        targets = levels.back().Locations;
    }
    // Level k gives paths of k + 1 pointers, so shorter paths come first in Paths.
    for (std::size_t k = 0; k < levels.size() && find.Paths.size() < options.MaxPaths; ++k) {
        std::vector<ConsolePointerPath> paths;
        PathWalk walk{levels, ram.System, paths, find.Truncated, {}, {}};
        for (std::uint32_t base : levels[k].Locations) {
            walk.visited = {base};
            walk.From(k, base);
        }
        // The sort is stable, so paths with equal offset sums keep their base order.
        std::stable_sort(paths.begin(), paths.end(),
                         [](const ConsolePointerPath& a, const ConsolePointerPath& b) {
                             return OffsetSum(a) < OffsetSum(b);
                         });
        for (ConsolePointerPath& p : paths) {
            // A level cut off here sets Truncated, and the outer loop then ends because Paths is
            // full.
            if (find.Paths.size() == options.MaxPaths) {
                find.Truncated = true;
                break;
            }
            find.Paths.push_back(std::move(p));
        }
    }
    return find;
}

// With prefix 02000000, a base 02001000 holding 02003000 gives offset 3004 after an offset of 4.
// If the word there holds 02005000, an offset of 10 gives 02005010.
std::optional<std::uint32_t> FollowConsolePath(const ConsoleRam& ram,
                                               const ConsolePointerPath& path) {
    std::optional<std::uint32_t> at = ConsoleOffsetOf(ram, path.Base);
    std::uint32_t address = 0;
    const std::uint32_t limit = RamLimit(ram);
    for (std::uint32_t offset : path.Offsets) {
        // Each word read must be aligned and lie wholly within limit. The last sum is never read,
        // so it need not be aligned.
        if (!at || *at % 4 != 0 || *at + 3 > limit) {
            return std::nullopt;
        }
        const std::optional<std::uint32_t> p = PointerTargetOffset(ram, WordAt(ram, *at));
        // Widened to 64 bits so a large offset cannot wrap back under limit.
        if (!p || std::uint64_t{*p} + offset > limit) {
            return std::nullopt;
        }
        address = ConsoleAddressOf(ram.System, *p + offset);
        at = *p + offset;
    }
    // A path with no offsets follows no pointer, so it leads nowhere.
    return path.Offsets.empty() ? std::nullopt : std::optional<std::uint32_t>(address);
}

std::vector<ConsolePointerPath> KeepConsolePaths(const std::vector<ConsolePointerPath>& paths,
                                                 const ConsoleRam& ram, std::uint32_t target) {
    std::vector<ConsolePointerPath> kept;
    const std::optional<std::uint32_t> wanted = ConsoleOffsetOf(ram, target);
    for (const ConsolePointerPath& p : paths) {
        const std::optional<std::uint32_t> to = FollowConsolePath(ram, p);
        // Comparing RAM offsets lets a path ending at a mirror address of the target still match.
        // A target outside the RAM keeps nothing.
        if (wanted && to && ConsoleOffsetOf(ram, *to) == wanted) {
            kept.push_back(p);
        }
    }
    return kept;
}

// Each offset wraps everything before it, so the first offset sits innermost, next to the base.
std::string ConsolePathText(const ConsolePointerPath& path) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", path.Base);
    std::string out = text;
    for (std::uint32_t offset : path.Offsets) {
        std::snprintf(text, sizeof text, "0x%X", offset);
        out = "[" + out + "]+" + text;
    }
    return out;
}

std::string ReadConsolePathText(const std::string& text, ConsolePointerPath& path) {
    // The number of leading '[' is the number of pointers. A value of 0 means there is no bracket,
    // and npos means the text is only brackets.
    const std::size_t levels = text.find_first_not_of('[');
    if (levels == 0 || levels == std::string::npos || levels > kMaxLevels) {
        return "\"" + text + "\" is not a path of 1 to 3 pointers such as [02001000]+0x10";
    }
    ConsolePointerPath read;
    const char* p = text.data() + levels;
    const char* end = text.data() + text.size();
    // Reads hex at p and moves p past it. from_chars takes no '0x' prefix, which the literal below
    // supplies, and it fails on an empty or overflowing number.
    auto number = [&](std::uint32_t& out) {
        const auto r = std::from_chars(p, end, out, 16);
        const bool ok = r.ec == std::errc() && r.ptr != p;
        p = r.ptr;
        return ok;
    };
    bool ok = number(read.Base);
    for (std::size_t k = 0; ok && k < levels; ++k) {
        std::uint32_t offset = 0;
        ok = end - p >= 4 && std::strncmp(p, "]+0x", 4) == 0;
        p += ok ? 4 : 0;
        ok = ok && number(offset);
        read.Offsets.push_back(offset);
    }
    // Anything left after the last offset also fails. path is written only on success.
    if (!ok || p != end) {
        return "\"" + text + "\" is not a path of 1 to 3 pointers such as [02001000]+0x10";
    }
    path = std::move(read);
    return {};
}
