/*
 * Encodes, decodes, checks and prints the extended RAM location of presets. EncodeExtBlock puts
 * the known entries, then kept unknown entries and a trailer, behind a header of magic, version
 * and body length. ExtBlockFrame measures such a block, and both DecodeExtBlock forms run
 * ReadExtEntries, which reads entries through Reader and refuses or keeps the raw bytes of those
 * it does not know. ParsePresetExt and DescribePresetExt convert to and from the bracket text, and
 * every parse applies CheckPresetExt.
 */
#include "core/settings/preset_ext.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'T', 'R', 'W', 'X'};
constexpr std::uint32_t kVersion = EXT_BLOCK_VERSION;
// 12 = magic (4) + u32 version + u32 length; the length counts only the bytes after these 12.
constexpr std::size_t kHeader = 12;  // magic, version, length

// Appends the low sizeof(T) bytes of value, least significant first:
// Put<std::uint32_t>(0x01020304) appends 04 03 02 01, and a negative int64 goes out as its two's
// complement bytes.
template <typename T>
void Put(std::vector<std::uint8_t>& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    }
}

// Reads little-endian fields and remembers whether it ran past the end.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <typename T>
    T get() {
        std::uint64_t value = 0;
        // at_ never passes the end, so this subtraction cannot wrap. Running short moves at_ to
        // the end and sets short_ for good; later calls return 0 or an empty view, so a caller can
        // read a whole entry and test isShort once.
        if (bytes_.size() - at_ < sizeof(T)) {
            short_ = true;
            at_ = bytes_.size();
            return 0;
        }
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            value |= std::uint64_t{static_cast<std::uint8_t>(bytes_[at_ + i])} << (8 * i);
        }
        at_ += sizeof(T);
        return static_cast<T>(value);
    }
    std::string_view take(std::size_t n) {
        if (bytes_.size() - at_ < n) {
            short_ = true;
            at_ = bytes_.size();
            return {};
        }
        const std::string_view part = bytes_.substr(at_, n);
        at_ += n;
        return part;
    }
    bool isShort() const { return short_; }
    std::size_t left() const { return bytes_.size() - at_; }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool short_ = false;
};

}  // namespace

// A STATIC ext is refused too: only the two extension types can be stored.
std::string CheckPresetExt(const PresetExt& ext) {
    if (ext.RamStartType != RAMSTART_MODULE_OFFSET && ext.RamStartType != RAMSTART_POINTER_PATH) {
        return "unknown RAM start type " + std::to_string(ext.RamStartType);
    }
    if (ext.Module.size() > MAX_MODULE_NAME) {
        return "module name longer than " + std::to_string(MAX_MODULE_NAME) + " bytes";
    }
    // The two-character view includes the NUL, so an embedded NUL byte is refused along with '/'.
    if (ext.Module.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
        return "a module name is a file name, without '/'";
    }
    if (ext.RamStartType == RAMSTART_POINTER_PATH &&
        (ext.Path.empty() || ext.Path.size() > MAX_PATH_OFFSETS)) {
        return "a pointer path has 1 to " + std::to_string(MAX_PATH_OFFSETS) + " offsets";
    }
    if (ext.RamStartType == RAMSTART_MODULE_OFFSET && !ext.Path.empty()) {
        return "a module offset has no pointer offsets";
    }
    return {};
}

void MarkExtended(Preset& preset) {
    preset.RamStartType = RAMSTART_STATIC;
    preset.RamStart = 0;
}

bool StillExtended(const Preset& preset) {
    return preset.RamStartType == RAMSTART_STATIC && preset.RamStart == 0;
}

// The count includes the kept entries, so a reader walks over them too. Example: one module-offset
// entry for module "a" with no path gives a body of 4+4+4+8+4+1+4 = 29 bytes and a 41-byte block.
std::vector<std::uint8_t> EncodeExtBlock(const std::vector<ExtEntry>& entries,
                                         const ExtBlockExtra& extra) {
    std::vector<std::uint8_t> body;
    Put<std::uint32_t>(body, static_cast<std::uint32_t>(entries.size() + extra.Entries.size()));
    for (const ExtEntry& entry : entries) {
        Put<std::uint32_t>(body, entry.Slot);
        Put<std::uint32_t>(body, entry.Ext.RamStartType);
        Put<std::uint64_t>(body, entry.Ext.Offset);
        Put<std::uint32_t>(body, static_cast<std::uint32_t>(entry.Ext.Module.size()));
        body.insert(body.end(), entry.Ext.Module.begin(), entry.Ext.Module.end());
        Put<std::uint32_t>(body, static_cast<std::uint32_t>(entry.Ext.Path.size()));
        for (const std::int64_t offset : entry.Ext.Path) {
            Put<std::int64_t>(body, offset);
        }
    }
    for (const std::vector<std::uint8_t>& entry : extra.Entries) {
        body.insert(body.end(), entry.begin(), entry.end());
    }
    body.insert(body.end(), extra.Trailer.begin(), extra.Trailer.end());
    std::vector<std::uint8_t> block(kMagic, kMagic + 4);
    Put<std::uint32_t>(block, kVersion);
    Put<std::uint32_t>(block, static_cast<std::uint32_t>(body.size()));
    block.insert(block.end(), body.begin(), body.end());
    return block;
}

// The version is returned, not checked. With 50 bytes whose header says 29, this gives 41, so the
// caller can cut the block off and look at what follows; a length reaching past the bytes gives 0.
std::size_t ExtBlockFrame(std::string_view bytes, std::uint32_t& version) {
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        return 0;
    }
    Reader header(bytes.substr(4, 8));
    version = header.get<std::uint32_t>();
    const auto length = header.get<std::uint32_t>();
    return length <= bytes.size() - kHeader ? kHeader + length : 0;
}

namespace {

// Reads the entries of a block; extra null: every entry must be one this program knows.
std::string ReadExtEntries(std::string_view bytes, std::vector<ExtEntry>& entries,
                           ExtBlockExtra* extra) {
    // Cleared first, so every failure leaves entries empty; entries and extra get the result only
    // on success.
    entries.clear();
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        return "it does not start with the extension's mark";
    }
    Reader header(bytes.substr(4, 8));
    const auto version = header.get<std::uint32_t>();
    const auto length = header.get<std::uint32_t>();
    if (version != kVersion) {
        return "its version is " + std::to_string(version) + ", this program knows " +
               std::to_string(kVersion);
    }
    // The bytes must be exactly one block, so anything after it fails here.
    if (length != bytes.size() - kHeader) {
        return "it says " + std::to_string(length) + " bytes follow but " +
               std::to_string(bytes.size() - kHeader) + " do";
    }
    const std::string_view body = bytes.substr(kHeader);
    Reader in(body);
    const auto count = in.get<std::uint32_t>();
    std::vector<ExtEntry> read;
    ExtBlockExtra kept;
    for (std::uint32_t i = 0; i < count && !in.isShort(); ++i) {
        // Where this entry begins in the body, so its raw bytes can be copied if it is kept.
        const std::size_t start = body.size() - in.left();
        ExtEntry entry{};
        entry.Slot = in.get<std::uint32_t>();
        entry.Ext.RamStartType = in.get<std::uint32_t>();
        entry.Ext.Offset = in.get<std::uint64_t>();
        const auto moduleLength = in.get<std::uint32_t>();
        std::string why;
        // With extra, an over-long name is still read, so the end of the entry is known and the
        // whole entry can be kept.
        if (moduleLength > MAX_MODULE_NAME) {
            why = "entry " + std::to_string(i) + " has a module name too long";
            if (!extra) {
                return why;
            }
        }
        entry.Ext.Module = std::string(in.take(moduleLength));
        const auto pathCount = in.get<std::uint32_t>();
        if (pathCount > MAX_PATH_OFFSETS && why.empty()) {
            why = "entry " + std::to_string(i) + " has too many pointer offsets";
            if (!extra) {
                return why;
            }
        }
        // Tested before reading, so a huge count does not push that many offsets; taking one byte
        // more than is left sets the short flag. Example: pathCount 3 with 20 bytes left gives
        // 20/8 = 2 < 3.
        if (in.left() / 8 < pathCount) {
            in.take(in.left() + 1);  // runs past the end
            break;
        }
        for (std::uint32_t k = 0; k < pathCount; ++k) {
            entry.Ext.Path.push_back(in.get<std::int64_t>());
        }
        if (in.isShort()) {
            break;
        }
        // This also refuses an unknown RAM start type, a '/' in the name, or a path count wrong
        // for the type.
        if (std::string check = CheckPresetExt(entry.Ext); why.empty() && !check.empty()) {
            why = "entry " + std::to_string(i) + ": " + check;
        }
        if (why.empty() && entry.Slot != CURRENT_SLOT && entry.Slot >= MAX_PRESETS) {
            why = "entry " + std::to_string(i) + " names slot " + std::to_string(entry.Slot);
        }
        if (why.empty()) {
            read.push_back(std::move(entry));
        } else if (extra) {
            // Spans from the entry's start to where reading stopped: the whole entry as stored.
            const std::string_view raw = body.substr(start, body.size() - in.left() - start);
            kept.Entries.emplace_back(raw.begin(), raw.end());
        } else {
            return why;
        }
    }
    if (in.isShort()) {
        return "it ends in the middle of an entry";
    }
    if (in.left() != 0) {
        if (!extra) {
            return std::to_string(in.left()) + " bytes follow its last entry";
        }
        const std::string_view rest = body.substr(body.size() - in.left());
        kept.Trailer.assign(rest.begin(), rest.end());
    }
    entries = std::move(read);
    if (extra) {
        *extra = std::move(kept);
    }
    return {};
}

}  // namespace

std::string DecodeExtBlock(std::string_view bytes, std::vector<ExtEntry>& entries) {
    return ReadExtEntries(bytes, entries, nullptr);
}

std::string DecodeExtBlock(std::string_view bytes, std::vector<ExtEntry>& entries,
                           ExtBlockExtra& extra) {
    return ReadExtEntries(bytes, entries, &extra);
}

namespace {

constexpr std::string_view kExecutable = "<executable>";

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// At most 16 digits, so the value never overflows. "0x1F0" gives 496; "0x" alone is not stripped
// and fails on the 'x'; digits with spaces inside them fail.
bool ParseHex(std::string_view text, std::uint64_t& value) {
    text = Trim(text);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 16) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            return false;
        }
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return true;
}

}  // namespace

// Each leading '[' is one pointer level. Example: "[[libcore.so+0x1F0]+0x10]-0x8" has depth 2,
// module "libcore.so" and Offset 0x1F0, and its levels "+0x10" and "-0x8" give Path {0x10, -8}.
std::string ParsePresetExt(std::string_view text, PresetExt& ext) {
    text = Trim(text);
    std::size_t depth = 0;
    while (depth < text.size() && text[depth] == '[') {
        ++depth;
    }
    if (depth > MAX_PATH_OFFSETS) {
        return "a pointer path has at most " + std::to_string(MAX_PATH_OFFSETS) + " levels";
    }
    std::string_view rest = text.substr(depth);
    // Runs up to the first ']', or takes all of rest when there is none.
    const std::string_view inner = rest.substr(0, rest.find(']'));
    rest.remove_prefix(inner.size());
    // The split is at the last '+', so a module name that contains '+' keeps it.
    const std::size_t plus = inner.rfind('+');
    PresetExt read;
    if (plus == std::string_view::npos || !ParseHex(inner.substr(plus + 1), read.Offset)) {
        return "write the module's file name, '+' and a hex offset, e.g. libcore.so+4018";
    }
    const std::string_view module = Trim(inner.substr(0, plus));
    read.Module = module == kExecutable ? std::string() : std::string(module);
    for (std::size_t level = 0; level < depth; ++level) {
        // Each level: "]", a sign, a hex offset up to the next "]".
        if (rest.empty() || rest.front() != ']') {
            return "every '[' needs its ']' followed by +offset or -offset";
        }
        rest.remove_prefix(1);
        rest = Trim(rest);
        const std::size_t end = rest.find(']');
        const std::string_view step = rest.substr(0, end);
        rest.remove_prefix(step.size());
        std::uint64_t magnitude = 0;
        // The magnitude is capped at the int64 maximum so that negating it cannot overflow.
        if (step.empty() || (step.front() != '+' && step.front() != '-') ||
            !ParseHex(step.substr(1), magnitude) || magnitude > 0x7FFFFFFFFFFFFFFFull) {
            return "every '[' needs its ']' followed by +offset or -offset";
        }
        const auto offset = static_cast<std::int64_t>(magnitude);
        read.Path.push_back(step.front() == '-' ? -offset : offset);
    }
    if (!rest.empty()) {
        return "unexpected text after the last offset";
    }
    read.RamStartType = depth == 0 ? RAMSTART_MODULE_OFFSET : RAMSTART_POINTER_PATH;
    if (std::string why = CheckPresetExt(read); !why.empty()) {
        return why;
    }
    ext = std::move(read);
    return {};
}

// Builds from the inside out, wrapping each level in brackets: Module "libcore.so", Offset 0x1F0
// and Path {0x10, -8} give "libcore.so+0x1F0", then "[libcore.so+0x1F0]+0x10", then
// "[[libcore.so+0x1F0]+0x10]-0x8". An empty Module prints as "<executable>".
std::string DescribePresetExt(const PresetExt& ext) {
    char number[32];
    std::snprintf(number, sizeof number, "0x%llX", static_cast<unsigned long long>(ext.Offset));
    std::string text =
        (ext.Module.empty() ? std::string("<executable>") : ext.Module) + "+" + number;
    for (const std::int64_t offset : ext.Path) {
        // The magnitude of a negative offset is taken in unsigned arithmetic, so the most negative
        // int64 prints as -0x8000000000000000; that longest text, 19 characters, fits in number.
        std::snprintf(number, sizeof number, offset < 0 ? "-0x%llX" : "+0x%llX",
                      offset < 0 ? 0 - static_cast<unsigned long long>(offset)
                                 : static_cast<unsigned long long>(offset));
        text = "[" + text + "]" + number;
    }
    return text;
}
