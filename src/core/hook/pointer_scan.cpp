#include "core/hook/pointer_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>

#include "core/hook/modules.h"

namespace {

constexpr std::uint32_t kWritable = PROT_FLAG_READWRITE | PROT_FLAG_WRITECOPY |
                                    PROT_FLAG_EXECUTE_READWRITE | PROT_FLAG_EXECUTE_WRITECOPY;
constexpr std::uint32_t kExecutable = PROT_FLAG_EXECUTE | PROT_FLAG_EXECUTE_READ |
                                      PROT_FLAG_EXECUTE_READWRITE | PROT_FLAG_EXECUTE_WRITECOPY;
constexpr std::uint64_t kPage = 4096;

bool IsWritable(const MemoryRegion& r) {
    return (r.Protection & kWritable) && !(r.Protection & (PROT_FLAG_NOACCESS | PROT_FLAG_GUARD));
}

bool IsFileBacked(const MemoryRegion& r) {
    return !r.Name.empty() && r.Name.front() == '/';
}

// Resolves paths against one look at the process: its mappings, executable and pointer width.
class PathResolver {
  public:
    PathResolver(ProcessMemory& memory, int pid) : memory_(memory), pid_(pid) {
        regions_ = memory.regions(pid);
        if (regions_) {
            exe_ = memory.exePath(pid);
            width_ = memory.pointerWidth(pid) == 4 ? 4 : 8;
        }
    }

    std::optional<std::uint64_t> resolve(const PointerPath& path) {
        if (!regions_) {
            return std::nullopt;
        }
        auto known = bases_.find(path.Module);
        if (known == bases_.end()) {
            known = bases_.emplace(path.Module, ModuleBase(*regions_, path.Module, exe_)).first;
        }
        if (!known->second) {
            return std::nullopt;
        }
        const std::vector<std::int64_t> steps(path.Offsets.begin(), path.Offsets.end());
        return FollowPointerPath(memory_, pid_, *known->second, path.ModuleOffset, steps,
                                 static_cast<int>(width_));
    }

  private:
    ProcessMemory& memory_;
    int pid_;
    std::optional<std::vector<MemoryRegion>> regions_;
    std::string exe_;
    std::size_t width_ = 8;
    std::map<std::string, std::optional<std::uint64_t>, std::less<>> bases_;
};

// A pointer found in writable memory: where it lies and what it holds.
struct Pointer {
    std::uint64_t value;
    std::uint64_t location;
};

struct Range {
    std::uint64_t begin, end;  // [begin, end)
};

// Module data a path may start from.
struct StaticRange {
    std::uint64_t begin, end;
    std::string module;
    std::uint64_t moduleBase;
};

std::vector<Range> Merge(std::vector<Range> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.begin < b.begin; });
    std::vector<Range> merged;
    for (const Range& r : ranges) {
        if (!merged.empty() && r.begin <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, r.end);
        } else {
            merged.push_back(r);
        }
    }
    return merged;
}

// Mappings placed at a fixed distance from where a module is loaded are made while the loader
// maps it, or right after it in the room the loader left: the module's writable data and .bss,
// and what follows up to the next module (anonymous memory, small files). A root is any writable
// mapping from a module's first mapping up to the next module's, taken as that module plus an
// offset. The [heap], [stack] and other named kernel mappings are placed apart, and memory far
// beyond a module is where later mappings go, at a distance that changes at every start.
constexpr std::uint64_t kMaxRootGap = std::uint64_t{16} << 20;  // past the module's last mapping

std::vector<StaticRange> StaticRanges(const std::vector<MemoryRegion>& regions,
                                      const std::string& exe) {
    struct Module {
        std::uint64_t base, end;
        std::string file;  // the mapping's full name
        std::string name;  // as a path names it; empty: the executable
    };
    // Each file with code mapped is a module of its own, even where two share a file name.
    std::vector<Module> modules;
    for (const MemoryRegion& r : regions) {
        if (!IsFileBacked(r) || !(r.Protection & kExecutable) ||
            std::any_of(modules.begin(), modules.end(),
                        [&](const Module& m) { return m.file == r.Name; })) {
            continue;
        }
        Module module{r.Base, r.Base + r.Size, r.Name, {}};
        for (const MemoryRegion& m : regions) {
            if (m.Name == r.Name) {
                module.base = std::min(module.base, m.Base);
                module.end = std::max(module.end, m.Base + m.Size);
            }
        }
        modules.push_back(std::move(module));
    }
    for (Module& m : modules) {
        if (m.file != exe) {
            m.name = ModuleName(m.file, regions);
        }
    }
    std::sort(modules.begin(), modules.end(),
              [](const Module& a, const Module& b) { return a.base < b.base; });
    std::vector<StaticRange> ranges;
    for (const MemoryRegion& r : regions) {
        if (!IsWritable(r) || r.Unreadable || (!r.Name.empty() && r.Name.front() == '[')) {
            continue;
        }
        auto above = std::upper_bound(modules.begin(), modules.end(), r.Base,
                                      [](std::uint64_t a, const Module& m) { return a < m.base; });
        if (above == modules.begin()) {
            continue;
        }
        const Module& owner = *std::prev(above);
        if (r.Base < owner.end || r.Base - owner.end < kMaxRootGap) {
            ranges.push_back({r.Base, r.Base + r.Size, owner.name, owner.base});
        }
    }
    return ranges;
}

const StaticRange* StaticAt(const std::vector<StaticRange>& ranges, std::uint64_t address) {
    auto it = std::upper_bound(ranges.begin(), ranges.end(), address,
                               [](std::uint64_t a, const StaticRange& r) { return a < r.begin; });
    if (it == ranges.begin()) {
        return nullptr;
    }
    --it;
    return address < it->end ? &*it : nullptr;
}

bool Cancelled(const PointerScanControl& control) {
    return control.cancel && control.cancel->load(std::memory_order_relaxed);
}

// Pointers found in writable memory, grouped by what they point to: the wanted ranges laid end
// to end and cut into buckets of at least a page. Filled in the order memory is read, then
// placed by bucket in one counting pass; no sort, and the fill blocks are freed as they are
// placed, so the table costs its entries and little more.
class PointerTable {
  public:
    explicit PointerTable(std::vector<Range> ranges) : ranges_(std::move(ranges)) {
        std::uint64_t span = 0;
        for (const Range& r : ranges_) {
            starts_.push_back(span);
            span += r.end - r.begin;
        }
        while ((span >> shift_) > kMaxBuckets) {
            ++shift_;
        }
        counts_.assign(static_cast<std::size_t>(span >> shift_) + 2, 0);
    }

    const std::vector<Range>& ranges() const { return ranges_; }

    // Keeps the pointer when its value lies in a wanted range.
    void offer(std::uint64_t value, std::uint64_t location) {
        // Pointers bunch up in a few mappings: try the range of the last one first.
        if (value < ranges_[hint_].begin || value >= ranges_[hint_].end) {
            auto it = std::upper_bound(ranges_.begin(), ranges_.end(), value,
                                       [](std::uint64_t v, const Range& r) { return v < r.begin; });
            if (it == ranges_.begin() || value >= std::prev(it)->end) {
                return;
            }
            hint_ = static_cast<std::size_t>(std::prev(it) - ranges_.begin());
        }
        const std::size_t bucket = bucketOf(hint_, value);
        ++counts_[bucket + 1];
        if (blocks_.empty() || blocks_.back().entries.size() == kBlock) {
            blocks_.emplace_back();
            blocks_.back().entries.reserve(kBlock);
            blocks_.back().buckets.reserve(kBlock);
        }
        blocks_.back().entries.push_back({value, location});
        blocks_.back().buckets.push_back(static_cast<std::uint32_t>(bucket));
    }

    void finish() {
        for (std::size_t b = 1; b < counts_.size(); ++b) {
            counts_[b] += counts_[b - 1];
        }
        entries_.resize(counts_.back());
        std::vector<std::uint64_t> next(counts_.begin(), counts_.end() - 1);
        for (Block& block : blocks_) {
            for (std::size_t i = 0; i < block.entries.size(); ++i) {
                entries_[next[block.buckets[i]]++] = block.entries[i];
            }
            block = {};
        }
        blocks_ = {};
    }

    std::size_t size() const { return entries_.size(); }
    void release() {
        entries_ = {};
        counts_ = {};
    }

    // Calls f for every pointer whose value lies in [low, high).
    template <typename F>
    void forEach(std::uint64_t low, std::uint64_t high, F&& f) const {
        auto it = std::upper_bound(ranges_.begin(), ranges_.end(), low,
                                   [](std::uint64_t v, const Range& r) { return v < r.begin; });
        if (it != ranges_.begin()) {
            --it;
        }
        for (; it != ranges_.end() && it->begin < high; ++it) {
            const std::uint64_t from = std::max(low, it->begin);
            const std::uint64_t to = std::min(high, it->end);
            if (from >= to) {
                continue;
            }
            const auto r = static_cast<std::size_t>(it - ranges_.begin());
            const std::size_t last = bucketOf(r, to - 1);
            for (std::size_t b = bucketOf(r, from); b <= last; ++b) {
                for (std::uint64_t e = counts_[b]; e < counts_[b + 1]; ++e) {
                    if (entries_[e].value >= from && entries_[e].value < to) {
                        f(entries_[e]);
                    }
                }
            }
        }
    }

  private:
    static constexpr std::uint64_t kMaxBuckets = 1u << 22;
    static constexpr std::size_t kBlock = 1u << 20;

    std::size_t bucketOf(std::size_t range, std::uint64_t value) const {
        return static_cast<std::size_t>((starts_[range] + (value - ranges_[range].begin)) >>
                                        shift_);
    }

    struct Block {
        std::vector<Pointer> entries;
        std::vector<std::uint32_t> buckets;
    };

    std::vector<Range> ranges_;
    std::vector<std::uint64_t> starts_;  // of each range in the laid-out span
    unsigned shift_ = 12;
    std::vector<std::uint64_t> counts_;  // bucket b holds entries [counts_[b], counts_[b + 1])
    std::vector<Pointer> entries_;
    std::vector<Block> blocks_;
    std::size_t hint_ = 0;
};

// Offers the aligned words of bytes (read at address) to the table.
template <typename Word>
void CollectPointers(const std::uint8_t* bytes, std::size_t size, std::uint64_t address,
                     PointerTable& table) {
    const std::uint64_t low = table.ranges().front().begin;
    const std::uint64_t width = table.ranges().back().end - low;
    std::size_t i =
        static_cast<std::size_t>((sizeof(Word) - address % sizeof(Word)) % sizeof(Word));
    for (; i + sizeof(Word) <= size; i += sizeof(Word)) {
        Word word;
        std::memcpy(&word, bytes + i, sizeof word);
        const std::uint64_t value = word;
        // Most words are zero, small numbers or data: one compare turns them away.
        if (value - low < width) {
            table.offer(value, address + i);
        }
    }
}

// Orders paths of one length: offsets first, then module, then module offset.
bool Better(const PointerPath& a, const PointerPath& b) {
    if (a.Offsets != b.Offsets) {
        return a.Offsets < b.Offsets;
    }
    if (a.Module != b.Module) {
        return a.Module < b.Module;
    }
    return a.ModuleOffset < b.ModuleOffset;
}

// Walks forward from module data through the pointers of each level to the target, keeping
// the best paths of one length within a capacity.
class PathCollector {
  public:
    PathCollector(const std::vector<std::vector<Pointer>>& levels, std::uint64_t maxOffset,
                  std::size_t capacity, const PointerScanControl& control)
        : levels_(levels), maxOffset_(maxOffset), capacity_(capacity), control_(control) {}

    // Paths of `level` pointers starting at root (a pointer of that level in module data).
    // False when cancelled.
    bool collect(const Pointer& root, std::size_t level, const StaticRange& owner) {
        current_.Module = owner.module;
        current_.ModuleOffset = root.location - owner.moduleBase;
        current_.Offsets.clear();
        chain_.assign(1, root.location);
        values_.assign(1, root.value);
        return walk(root.value, level);
    }

    // The kept paths, best first.
    std::vector<PointerPath> take() {
        std::sort_heap(heap_.begin(), heap_.end(), Better);
        return std::move(heap_);
    }
    bool leftOut() const { return leftOut_; }

  private:
    bool walk(std::uint64_t value, std::size_t level) {
        if (++visits_ % 4096 == 0 && Cancelled(control_)) {
            return false;
        }
        // Locations of the level below that this pointer reaches with an offset in the window.
        const std::vector<Pointer>& below = levels_[level - 1];
        auto it =
            std::lower_bound(below.begin(), below.end(), value,
                             [](const Pointer& p, std::uint64_t v) { return p.location < v; });
        for (; it != below.end() && it->location - value <= maxOffset_; ++it) {
            // Coming back to an address, or reading a value again, makes a loop: the same root
            // has a shorter path without it.
            if (std::find(chain_.begin(), chain_.end(), it->location) != chain_.end() ||
                (level > 1 &&
                 std::find(values_.begin(), values_.end(), it->value) != values_.end())) {
                continue;
            }
            current_.Offsets.push_back(it->location - value);
            if (full() && (heap_.empty() || prefixWorse())) {
                current_.Offsets.pop_back();
                leftOut_ = true;
                break;  // later offsets are larger still
            }
            bool go = true;
            if (level == 1) {
                offer();
            } else {
                chain_.push_back(it->location);
                values_.push_back(it->value);
                go = walk(it->value, level - 1);
                chain_.pop_back();
                values_.pop_back();
            }
            current_.Offsets.pop_back();
            if (!go) {
                return false;
            }
        }
        return true;
    }

    bool full() const { return heap_.size() >= capacity_; }

    // The offsets so far already sort after every path of the kept worst's.
    bool prefixWorse() const {
        const auto& worst = heap_.front().Offsets;
        const auto& mine = current_.Offsets;
        return std::lexicographical_compare(worst.begin(), worst.begin() + mine.size(),
                                            mine.begin(), mine.end());
    }

    void offer() {
        if (!full()) {
            heap_.push_back(current_);
            std::push_heap(heap_.begin(), heap_.end(), Better);
            return;
        }
        leftOut_ = true;
        if (!heap_.empty() && Better(current_, heap_.front())) {
            std::pop_heap(heap_.begin(), heap_.end(), Better);
            heap_.back() = current_;
            std::push_heap(heap_.begin(), heap_.end(), Better);
        }
    }

    const std::vector<std::vector<Pointer>>& levels_;
    std::uint64_t maxOffset_;
    std::size_t capacity_;
    const PointerScanControl& control_;
    std::vector<PointerPath> heap_;  // worst at the front
    PointerPath current_;
    std::vector<std::uint64_t> chain_;   // addresses of the pointers read so far
    std::vector<std::uint64_t> values_;  // and what they held
    std::uint64_t visits_ = 0;
    bool leftOut_ = false;
};

}  // namespace

std::optional<std::uint64_t> ResolvePointerPath(ProcessMemory& memory, int pid,
                                                const PointerPath& path) {
    return PathResolver(memory, pid).resolve(path);
}

std::vector<std::optional<std::uint64_t>> ResolvePointerPaths(
    ProcessMemory& memory, int pid, const std::vector<PointerPath>& paths) {
    PathResolver resolver(memory, pid);
    std::vector<std::optional<std::uint64_t>> leads;
    leads.reserve(paths.size());
    for (const PointerPath& path : paths) {
        leads.push_back(resolver.resolve(path));
    }
    return leads;
}

std::vector<PointerPath> VerifyPointerPaths(ProcessMemory& memory, int pid,
                                            const std::vector<PointerPath>& paths,
                                            std::uint64_t expectedTarget) {
    const std::vector<std::optional<std::uint64_t>> leads = ResolvePointerPaths(memory, pid, paths);
    std::vector<PointerPath> kept;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (leads[i] == expectedTarget) {
            kept.push_back(paths[i]);
        }
    }
    return kept;
}

PointerScanResult FindPointerPaths(ProcessMemory& memory, int pid, std::uint64_t target,
                                   const PointerScanOptions& options,
                                   const PointerScanControl& control) {
    PointerScanResult result;
    const auto regions = memory.regions(pid);
    if (!regions) {
        result.Status = PointerScanStatus::NoProcess;
        return result;
    }
    const std::string exe = memory.exePath(pid);
    const std::size_t width = memory.pointerWidth(pid) == 4 ? 4 : 8;
    const std::uint64_t maxOffset = options.MaxOffset;
    const auto maxLevels = static_cast<std::size_t>(std::clamp(options.MaxLevels, 0, 3));
    if (std::none_of(regions->begin(), regions->end(), [&](const MemoryRegion& r) {
            return target >= r.Base && target - r.Base < r.Size;
        })) {
        result.Status = PointerScanStatus::TargetUnmapped;
        return result;
    }

    // A pointer is worth keeping when adding some offset in the window to it lands in writable
    // memory (where the next pointer lies) or on the target.
    std::vector<Range> wanted;
    std::uint64_t toRead = 0;
    for (const MemoryRegion& r : *regions) {
        if (IsWritable(r)) {
            wanted.push_back({r.Base > maxOffset ? r.Base - maxOffset : 0, r.Base + r.Size});
            toRead += r.Size;
        }
    }
    wanted.push_back({target > maxOffset ? target - maxOffset : 0, target + 1});
    wanted = Merge(std::move(wanted));

    // Read every writable mapping once, a chunk at a time, keeping only the pointers.
    PointerTable pointers(std::move(wanted));
    const std::uint64_t chunk = std::max<std::uint64_t>(options.ChunkSize / kPage * kPage, kPage);
    std::vector<std::uint8_t> buffer(chunk);
    auto collect = [&](std::uint64_t address, std::size_t size) {
        if (width == 4) {
            CollectPointers<std::uint32_t>(buffer.data(), size, address, pointers);
        } else {
            CollectPointers<std::uint64_t>(buffer.data(), size, address, pointers);
        }
    };
    std::uint64_t done = 0;
    for (const MemoryRegion& r : *regions) {
        if (!IsWritable(r)) {
            continue;
        }
        if (r.Unreadable || r.Size > options.MaxRegionSize) {
            (r.Unreadable ? result.BytesUnreadable : result.BytesSkipped) += r.Size;
            done += r.Size;
            continue;
        }
        const std::uint64_t end = r.Base + r.Size;
        for (std::uint64_t at = r.Base; at < end;) {
            if (Cancelled(control)) {
                result.Status = PointerScanStatus::Cancelled;
                return result;
            }
            // Chunks end on chunk multiples, so no aligned word straddles two.
            const std::uint64_t next = std::min(end, (at / chunk + 1) * chunk);
            const auto size = static_cast<std::size_t>(next - at);
            const IoResult io = memory.read(pid, at, buffer.data(), size);
            if (io.Error == ESRCH || io.Error == EPERM || io.Error == EACCES) {
                result.Status =
                    io.Error == ESRCH ? PointerScanStatus::NoProcess : PointerScanStatus::NoAccess;
                return result;
            }
            if (io.ok(size)) {
                collect(at, size);
                result.BytesRead += size;
            } else {
                // Keep the pages that do read: a mapping past its file's end fails in parts.
                for (std::uint64_t page = at; page < next;) {
                    const std::uint64_t pageEnd = std::min(next, (page / kPage + 1) * kPage);
                    const auto pageSize = static_cast<std::size_t>(pageEnd - page);
                    const IoResult one = memory.read(pid, page, buffer.data(), pageSize);
                    if (one.Error == ESRCH) {
                        result.Status = PointerScanStatus::NoProcess;
                        return result;
                    }
                    if (one.ok(pageSize)) {
                        collect(page, pageSize);
                        result.BytesRead += pageSize;
                    } else {
                        result.BytesUnreadable += pageSize;
                    }
                    page = pageEnd;
                }
            }
            done += size;
            at = next;
            if (control.progress) {
                control.progress(PointerScanStage::Reading, done, toRead);
            }
        }
    }
    buffer = {};
    if (control.progress) {
        control.progress(PointerScanStage::Indexing, 0, 1);
    }
    pointers.finish();
    result.PointersIndexed = pointers.size();

    // Backwards from the target: level k holds the pointers that reach the target through k
    // pointers, sorted by location. A level's windows are merged so each pointer is looked at
    // once per level.
    std::vector<std::vector<Pointer>> levels(1);
    levels[0].push_back({0, target});
    for (std::size_t k = 1; k <= maxLevels; ++k) {
        if (Cancelled(control)) {
            result.Status = PointerScanStatus::Cancelled;
            return result;
        }
        std::vector<Range> windows;
        for (const Pointer& p : levels[k - 1]) {
            const std::uint64_t low = p.location > maxOffset ? p.location - maxOffset : 0;
            if (!windows.empty() && low <= windows.back().end) {
                windows.back().end = p.location + 1;
            } else {
                windows.push_back({low, p.location + 1});
            }
        }
        std::vector<Pointer> level;
        for (const Range& w : windows) {
            pointers.forEach(w.begin, w.end, [&](const Pointer& p) { level.push_back(p); });
        }
        std::sort(level.begin(), level.end(),
                  [](const Pointer& a, const Pointer& b) { return a.location < b.location; });
        levels.push_back(std::move(level));
        if (control.progress) {
            control.progress(PointerScanStage::Searching, k, maxLevels);
        }
    }
    pointers.release();

    // Shortest first: a module's data holding the target itself, then 1, 2, 3 pointers.
    const std::vector<StaticRange> statics = StaticRanges(*regions, exe);
    if (const StaticRange* owner = StaticAt(statics, target)) {
        if (options.MaxResults > 0) {
            result.Paths.push_back({owner->module, target - owner->moduleBase, {}});
        } else {
            result.Truncated = true;
        }
    }
    for (std::size_t k = 1; k <= maxLevels; ++k) {
        PathCollector collector(levels, maxOffset, options.MaxResults - result.Paths.size(),
                                control);
        for (const Pointer& root : levels[k]) {
            const StaticRange* owner = StaticAt(statics, root.location);
            if (owner && !collector.collect(root, k, *owner)) {
                result.Status = PointerScanStatus::Cancelled;
                return result;
            }
        }
        for (PointerPath& path : collector.take()) {
            result.Paths.push_back(std::move(path));
        }
        result.Truncated = result.Truncated || collector.leftOut();
    }
    return result;
}
