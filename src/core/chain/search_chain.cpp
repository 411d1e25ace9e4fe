#include "core/chain/search_chain.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/chain/value_input.h"
#include "core/search/search_file.h"

namespace {

constexpr unsigned kMaxSteps = 100;
constexpr const char* kChainFile = "trawler-chain.txt";

bool ComparesWithEarlierStep(std::uint32_t type) {
    return type == SEARCH_GREATER || type == SEARCH_LESS || type == SEARCH_EQUAL ||
           type == SEARCH_NOT_EQUAL;
}

bool TakesValues(std::uint32_t type) {
    return type != SEARCH_INITIAL_DUMP && type != SEARCH_I_FORGOT && !ComparesWithEarlierStep(type);
}

std::uint64_t CountBits(const std::vector<std::uint8_t>& bits) {
    std::uint64_t n = 0;
    for (std::uint8_t b : bits) {
        n += static_cast<std::uint64_t>(std::popcount(b));
    }
    return n;
}

// Only one step at a time may write into a dump folder, whoever runs it.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder) {
        fd_ = ::open((folder + ".trawler.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() {
        if (fd_ >= 0) {
            ::close(fd_);  // drops the lock
        }
    }
    bool held() const { return held_; }

  private:
    int fd_ = -1;
    bool held_ = false;
};

std::string UnreadableDump(const std::string& path, const std::string& why) {
    return "Unable to read dump file " + path + ": " + why + ". (CMD_CS_SEARCH)";
}

// Moves a file without ever replacing one that is there.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

std::string SearchChain::Folder() const {
    return std::string(FieldText(Settings_.DumpFolder));
}

std::vector<std::string> SearchChain::CompareToEntries() const {
    std::vector<std::string> entries{"New Search"};
    for (unsigned k = 1; k <= steps_; ++k) {
        entries.push_back("Search " + std::to_string(k));
    }
    return entries;
}

void SearchChain::SelectCompareTo(int index) {
    if (index >= 0 && index <= static_cast<int>(steps_)) {
        selected_ = index;
    }
}

int SearchChain::Fail(const std::string& text) {
    session_.dialogs().error(text);
    return 0;
}

bool SearchChain::ReadValues(const SearchChoices& c) {
    if (c.Type == SEARCH_KNOWN_WILDCARDS) {
        // Every asterisk stands for any digit: 0 in the value, a clear nibble in the mask.
        std::string text = c.Value1Text.substr(0, 16);
        Search_.Value2 = ~std::uint64_t{0};
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '*') {
                Search_.Value2 &= ~(std::uint64_t{0xF} << (4 * (text.size() - 1 - i)));
                text[i] = '0';
            }
        }
        Search_.Value1 = HexTextValue(text);
        return true;
    }
    if (ComparesWithEarlierStep(c.Type) && (Search_.Number == 1 || Search_.CompareTo == 0)) {
        Fail("You can't compare without an initial dump, asshole.");
        return false;
    }
    if (!TakesValues(c.Type)) {
        return true;
    }
    // Read in the base the box takes typing in: bit patterns are always hexadecimal.
    const std::uint32_t base = ValueBoxBase(c.Type, Settings_.InputType);
    bool isSigned = false;
    for (const auto& row : c.Ticked) {
        isSigned = isSigned || row.Flag == EXS_SIGNED;
    }
    if (base == 0 && !isSigned &&
        (c.Value1Text.starts_with('-') || c.Value2Text.starts_with('-'))) {
        Fail("A negative number needs the \"Signed\" option. (CMD_CS_SEARCH)");
        return false;
    }
    auto read = [&](const std::string& text) -> std::uint64_t {
        switch (base) {
            case 0:
                return text.starts_with('-') ? 0 - DecTextValue(std::string_view(text).substr(1))
                                             : DecTextValue(text);
            case 2:
                return FloatTextValue(text, Search_.Size);
            default:
                return HexTextValue(text);
        }
    };
    Search_.Value1 = read(c.Value1Text);
    Search_.Value2 = read(c.Value2Text);
    return true;
}

int SearchChain::CmdSearch(const SearchChoices& c, const PassControl& control) {
    Search_ = {};
    FreeRamInfo(RamInfo_);
    Search_.Size = c.Size;
    Search_.Type = c.Type;
    Search_.CompareTo = static_cast<std::uint32_t>(selected_);
    Search_.Number = Search_.CompareTo == 0 ? 1 : steps_ + 1;
    if (c.Type == SEARCH_INITIAL_DUMP) {
        Search_.CompareTo = 0;
        Search_.Number = 1;
    } else if (!ReadValues(c)) {
        return 0;
    }
    for (const auto& row : c.Ticked) {
        Search_.ExOptions |= row.Flag;
        SetExValues(&Search_, row.Flag, HexTextValue(row.Value1Text), HexTextValue(row.Value2Text));
    }
    if (Search_.Number > kMaxSteps) {
        return Fail("Holy fuck! 100 searches? If you didn't find the code by now, give it up.");
    }
    const Preset& p = session_.CurrPreset;
    RamInfo_.AccessMode = p.SearchAccess != ACCESS_AUTO
                              ? p.SearchAccess
                              : (p.FullProcess == 1 ? ACCESSMODE_FILE : ACCESSMODE_ARRAY);
    const std::string folder = Folder();
    UserDialogs& dialogs = session_.dialogs();
    if (Search_.CompareTo != 0) {
        if (!LoadSearchFile(dialogs, SearchFileName(folder, Search_.CompareTo), RamInfo_.Old,
                            RamInfo_.Results)) {
            return 0;
        }
        // Its bits stand for candidates of its own size: other offsets at another size.
        if (RamInfo_.Old.ValueSize != Search_.Size) {
            return Fail("Search " + std::to_string(Search_.CompareTo) + " was made with " +
                        std::to_string(RamInfo_.Old.ValueSize) +
                        "-byte values. Choose that size to compare with it. (CMD_CS_SEARCH)");
        }
    }
    FolderLock lock(folder);
    if (!lock.held()) {
        return Fail("Another search is running in the dump folder " + folder +
                    ". Wait for it to end. (CMD_CS_SEARCH)");
    }
    const unsigned number = Search_.Number;
    const std::string partDump = DumpFileName(folder, number) + ".part";
    const std::string partMap = MapFileName(folder, number) + ".part";
    DumpInfo& New = RamInfo_.New;
    New.DumpByteOrder = p.ByteOrder;
    New.ValueSize = Search_.Size;
    bool madeDump = false;
    auto dropParts = [&] {
        std::remove(partDump.c_str());
        std::remove(partMap.c_str());
    };
    if (p.HookType == HOOK_PROCESS) {
        if (!SetFieldText(New.DumpPath, partDump) || !SetFieldText(New.MapPath, partMap)) {
            return Fail("Dump folder path too long. (CMD_CS_SEARCH)");
        }
        New.DumpSize = DumpRAM(ram_, session_, RamInfo_);
        if (New.DumpSize == 0) {
            dropParts();
            return 0;
        }
        madeDump = true;
    } else {
        std::string chosen;
        if (!DoFileOpen(dialogs, chosen)) {
            return 0;
        }
        const long long length = FileLength(chosen);
        if (length < 0 || !FileExists(chosen)) {
            return Fail(ErrorText("Unable to open ram dump (CMD_CS_SEARCH,1) -- Error %u",
                                  static_cast<unsigned>(errno)));
        }
        if (!SetFieldText(New.DumpPath, chosen) || length > 0xFFFFFFFFll) {
            return Fail("The dump file's path or size is too large. (CMD_CS_SEARCH,1)");
        }
        New.DumpSize = static_cast<std::uint32_t>(length);
    }
    const std::uint64_t bitsLength = BitArrayLength(New.DumpSize, Search_.Size);
    if (Search_.CompareTo == 0) {
        try {
            RamInfo_.Results = AllCandidates(New.DumpSize, Search_.Size);
        } catch (const std::bad_alloc&) {
            dropParts();
            return Fail(ErrorText(
                "Unable to allocate results memory (CMD_CS_SEARCH, 1) -- Error %u", ENOMEM));
        }
    }
    auto commit = [&] {
        if (!CommitStep(madeDump ? partDump : std::string(), madeDump ? partMap : std::string())) {
            dropParts();
            return false;
        }
        return true;
    };
    if (Search_.Type == SEARCH_INITIAL_DUMP) {
        if (!commit()) {
            return 0;
        }
        counter_ = New.DumpSize / Search_.Size;
        FreeRamInfo(RamInfo_);
        return 1;
    }
    if (Search_.Type == SEARCH_I_FORGOT) {
        if (Search_.CompareTo == 0) {
            commit();
            return Fail(
                "No previous results. You apparently forgot to start a search at all, you fuckin "
                "idiot. Try again.");
        }
        // The kept results, fitted to the new dump; nothing is read beyond the loaded bits.
        RamInfo_.Results.resize(bitsLength, 0);
        New.ResultCount = static_cast<std::uint32_t>(CountBits(RamInfo_.Results));
        const bool ok = commit();
        FreeRamInfo(RamInfo_);
        return ok ? 1 : 0;
    }
    const std::string newPath(FieldText(New.DumpPath));
    const std::string oldPath(FieldText(RamInfo_.Old.DumpPath));
    if (RamInfo_.AccessMode == ACCESSMODE_ARRAY) {
        if (RamInfo_.NewData.empty() && LoadFile(dialogs, RamInfo_.NewData, newPath, 0) == 0) {
            dropParts();
            return 0;
        }
        if (Search_.CompareTo != 0 && LoadFile(dialogs, RamInfo_.OldData, oldPath, 0) == 0) {
            dropParts();
            return 0;
        }
    } else {
        RamInfo_.NewFile.reset(std::fopen(newPath.c_str(), "rb"));
        if (!RamInfo_.NewFile) {
            dropParts();
            return Fail(ErrorText("Unable to open ram dump (CMD_CS_SEARCH,2) -- Error %u",
                                  static_cast<unsigned>(errno)));
        }
        if (Search_.CompareTo != 0) {
            RamInfo_.OldFile.reset(std::fopen(oldPath.c_str(), "rb"));
            if (!RamInfo_.OldFile) {
                dropParts();
                return Fail(ErrorText("Unable to open ram dump (CMD_CS_SEARCH,3) -- Error %u",
                                      static_cast<unsigned>(errno)));
            }
        }
    }
    if (RamInfo_.Old.DumpSize != 0 && RamInfo_.Old.DumpSize != New.DumpSize) {
        dropParts();
        return Fail(
            "RAM dumps don't match in size. Are you trying to compare files of differnet size?");
    }
    // A dump cut short would compare as zeros and make a step of wrong results.
    for (const auto& [path, size] :
         {std::pair{newPath, New.DumpSize}, std::pair{oldPath, RamInfo_.Old.DumpSize}}) {
        const long long length = path.empty() ? 0 : FileLength(path);
        if (size != 0 && length < static_cast<long long>(size)) {
            dropParts();
            return Fail(UnreadableDump(path, length < 0
                                                 ? std::strerror(errno)
                                                 : "it holds " + std::to_string(length) +
                                                       " bytes, not " + std::to_string(size)));
        }
    }
    // Bits of an earlier version's shorter array: the candidates past it are no results.
    RamInfo_.Results.resize(bitsLength, 0);
    New.ResultCount = 0;
    PassFault fault;
    const int passed = CodeSearch(Search_, RamInfo_, p.ByteOrder, control, &fault);
    if (passed != 1) {
        dropParts();  // cancelled or unreadable: the chain stays as it was
        FreeRamInfo(RamInfo_);
        return passed == 0 ? 0
                           : Fail(UnreadableDump(fault.OldDump ? oldPath : newPath,
                                                 std::strerror(fault.Error)));
    }
    const bool ok = commit();
    if (ok) {
        counter_ = New.ResultCount;
    }
    FreeRamInfo(RamInfo_);
    return ok ? 1 : 0;
}

bool SearchChain::CommitStep(const std::string& partDump, const std::string& partMap) {
    const std::string folder = Folder();
    const unsigned number = Search_.Number;
    DumpInfo header = RamInfo_.New;
    UserDialogs& dialogs = session_.dialogs();
    if (!partDump.empty()) {
        const std::string dump = DumpFileName(folder, number);
        const std::string map = MapFileName(folder, number);
        if (std::rename(partDump.c_str(), dump.c_str()) != 0) {
            Fail(ErrorText("Unable to open dump file (DumpRAM,1) -- Error %u",
                           static_cast<unsigned>(errno)));
            return false;
        }
        if (std::rename(partMap.c_str(), map.c_str()) != 0) {
            header.HasMap = 0;
            std::remove(map.c_str());  // an older step's map would not describe this dump
        }
        (void)SetFieldText(header.DumpPath, dump);
        (void)SetFieldText(header.MapPath, map);
    }
    if (SaveSearchFile(dialogs, SearchFileName(folder, number), header, RamInfo_.Results) == 0) {
        return false;
    }
    RamInfo_.New = header;
    steps_ = number;
    stepSizes_.resize(number - 1);
    stepSizes_.push_back(Search_.Size);
    selected_ = static_cast<int>(number);
    WriteChainFile();
    return true;
}

int SearchChain::CmdDumpOnly() {
    FreeRamInfo(RamInfo_);
    std::string path;
    if (!DoFileSave(session_.dialogs(), path)) {
        return 0;
    }
    // A map beside the dump: a whole-process dump cannot be made without one.
    if (!SetFieldText(RamInfo_.New.DumpPath, path) ||
        !SetFieldText(RamInfo_.New.MapPath, path + ".map")) {
        return Fail("The dump file's path is too long. (Dump Only)");
    }
    RamInfo_.New.ValueSize = Search_.Size ? Search_.Size : 1;
    RamInfo_.New.DumpByteOrder = session_.CurrPreset.ByteOrder;
    RamInfo_.New.DumpSize = DumpRAM(ram_, session_, RamInfo_);
    const int ok = RamInfo_.New.DumpSize != 0 ? 1 : 0;
    FreeRamInfo(RamInfo_);
    return ok;
}

int SearchChain::CmdLoadSearch(std::uint32_t size) {
    FreeRamInfo(RamInfo_);
    UserDialogs& dialogs = session_.dialogs();
    std::string path;
    if (!DoFileOpen(dialogs, path)) {
        return 0;
    }
    if (!LoadSearchFile(dialogs, path, RamInfo_.Old, RamInfo_.Results)) {
        return 0;
    }
    const std::string folder = Folder();
    FolderLock lock(folder);
    if (!lock.held()) {
        return Fail("Another search is running in the dump folder " + folder +
                    ". Wait for it to end. (Load Search)");
    }
    // A dump taken just before as step 1 stands in for the loaded search's dump when that one is
    // gone; an existing file is never replaced.
    RenameNoReplace(DumpFileName(folder, 1), std::string(FieldText(RamInfo_.Old.DumpPath)));
    if (RamInfo_.Old.HasMap) {
        RenameNoReplace(MapFileName(folder, 1), std::string(FieldText(RamInfo_.Old.MapPath)));
    }
    // A dump under a later step's name would be overwritten by that step: it becomes step 1's.
    const std::string loadedDump(FieldText(RamInfo_.Old.DumpPath));
    const std::string loadedMap(FieldText(RamInfo_.Old.MapPath));
    bool moved = false;
    for (unsigned k = 2; k <= kMaxSteps && !moved; ++k) {
        moved = loadedDump == DumpFileName(folder, k);
    }
    const std::string dump1 = DumpFileName(folder, 1), map1 = MapFileName(folder, 1);
    if (moved) {
        if (std::rename(loadedDump.c_str(), dump1.c_str()) != 0) {
            return Fail(ErrorText("Unable to open dump file (Load Search) -- Error %u",
                                  static_cast<unsigned>(errno)));
        }
        (void)SetFieldText(RamInfo_.Old.DumpPath, dump1);
        if (RamInfo_.Old.HasMap && std::rename(loadedMap.c_str(), map1.c_str()) == 0) {
            (void)SetFieldText(RamInfo_.Old.MapPath, map1);
        }
    }
    // The loaded bits keep their own length, so the file agrees with its header.
    if (SaveSearchFile(dialogs, SearchFileName(folder, 1), RamInfo_.Old, RamInfo_.Results) == 0) {
        if (moved) {
            std::rename(dump1.c_str(), loadedDump.c_str());
            if (FieldText(RamInfo_.Old.MapPath) == map1) {
                std::rename(map1.c_str(), loadedMap.c_str());
            }
        }
        return 0;
    }
    Search_.Size = size;
    steps_ = 1;
    stepSizes_ = {RamInfo_.Old.ValueSize};
    selected_ = 1;
    counter_ = RamInfo_.Old.ResultCount;
    WriteChainFile();
    FreeRamInfo(RamInfo_);
    return 1;
}

int SearchChain::CmdUndoSearch() {
    const unsigned n = steps_ + 1;
    Search_.Number = n;
    if (n <= 1) {
        return 0;
    }
    if (n > 2) {
        if (!LoadSearchHeader(session_.dialogs(), SearchFileName(Folder(), n - 2), RamInfo_.Old)) {
            return 0;
        }
        counter_ = RamInfo_.Old.ResultCount;
    } else {
        counter_ = 0;
    }
    steps_ = n - 2;
    stepSizes_.resize(steps_);
    selected_ = static_cast<int>(n - 2);
    WriteChainFile();
    FreeRamInfo(RamInfo_);
    return 1;
}

void SearchChain::WriteChainFile() {
    std::ostringstream text;
    text << "trawler-chain 1\nsteps " << steps_ << "\nselected " << selected_ << "\nsizes";
    for (std::uint32_t s : stepSizes_) {
        text << ' ' << s;
    }
    text << '\n';
    const std::string data = text.str();
    AtomicFile file;
    // The chain file only helps a later run; a failure to write it is not worth a message.
    if (file.open(Folder() + kChainFile) && file.write(data.data(), data.size())) {
        file.commit();
    }
}

bool SearchChain::RestoreChain() {
    std::ifstream in(Folder() + kChainFile);
    std::string magic, word;
    int version = 0;
    unsigned steps = 0;
    int selected = 0;
    if (!(in >> magic >> version) || magic != "trawler-chain" || version != 1 ||
        !(in >> word >> steps) || word != "steps" || !(in >> word >> selected) ||
        word != "selected" || !(in >> word) || word != "sizes" || steps > kMaxSteps ||
        selected < 0 || selected > static_cast<int>(steps)) {
        return false;
    }
    std::vector<std::uint32_t> sizes;
    std::uint32_t s = 0;
    while (sizes.size() < steps && in >> s) {
        sizes.push_back(s);
    }
    if (sizes.size() != steps) {
        return false;
    }
    for (unsigned k = 1; k <= steps; ++k) {
        if (!FileExists(SearchFileName(Folder(), k))) {
            return false;
        }
    }
    steps_ = steps;
    selected_ = selected;
    stepSizes_ = std::move(sizes);
    // The counter shows the last step's count, as it did when that step ended: an initial dump
    // keeps a count of 0 beside its full bit array.
    DumpInfo last{};
    std::vector<std::uint8_t> bits;
    if (steps_ > 0 &&
        LoadSearchFile(session_.dialogs(), SearchFileName(Folder(), steps_), last, bits)) {
        counter_ = last.ResultCount != 0 ? last.ResultCount : CountBits(bits);
    }
    return true;
}
