/*
 * Runs one search pass over a dump, clearing the bit of each candidate whose values fail the
 * search. The new and old dumps are walked a MiB at a time through DumpChunks. For each chunk, a
 * loop chosen once by ChooseLoop rewrites that chunk's result bits and returns its survivors. That
 * loop is FastChunk, compiled per size, byte order, type and signedness, or FilteredChunk when
 * per-candidate filters are ticked. Survivors are added to New.ResultCount, and the
 * consecutive-run filters in FilterResultsEx then work on the finished bits. Cancelling or a read
 * error stops the pass with earlier chunks already rewritten and no count added.
 */
#include "core/search/pass.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/base/values.h"
#include "core/search/dump_chunks.h"
#include "core/search/filters.h"
#include "core/search/simd_compare.h"
#include "core/search/type_test.h"
#include "core/search/value_codec.h"

namespace {

constexpr std::uint64_t kMiB = 0x100000;

DumpChunks NewDump(const RamInfoData& r) {
    // In array mode the size is limited to the bytes actually held, so reads past them give zeros.
    // With no file, every value reads as 0.
    if (r.AccessMode == ACCESSMODE_ARRAY) {
        return DumpChunks::Array(r.NewData.data(),
                                 std::min<std::uint64_t>(r.New.DumpSize, r.NewData.size()));
    }
    return r.NewFile ? DumpChunks::File(fileno(r.NewFile.get()), r.New.DumpSize)
                     : DumpChunks::Zeros();
}

DumpChunks OldDump(const RamInfoData& r) {
    if (r.AccessMode == ACCESSMODE_ARRAY) {
        // With no old array, for example before any earlier dump, old values all read as 0.
        return r.OldData.empty()
                   ? DumpChunks::Zeros()
                   : DumpChunks::Array(r.OldData.data(),
                                       std::min<std::uint64_t>(r.Old.DumpSize, r.OldData.size()));
    }
    return r.OldFile ? DumpChunks::File(fileno(r.OldFile.get()), r.Old.DumpSize)
                     : DumpChunks::Zeros();
}

template <unsigned Size>
std::uint64_t Extend(std::uint64_t v) {
    // An 8-byte value already fills 64 bits and needs no extension.
    if constexpr (Size < 8) {
        return SignExtend64(v, Size);
    } else {
        return v;
    }
}

// Whole words take a fixed-size copy the compiler turns into one load; only the array's last,
// short word needs a copy of run-time length.
std::uint64_t LoadWord(const std::uint8_t* bits, std::size_t bytes) {
    std::uint64_t w = 0;
    if (bytes == 8) {
        std::memcpy(&w, bits, 8);
    } else {
        std::memcpy(&w, bits, bytes);
    }
    return w;
}

void StoreWord(std::uint8_t* bits, std::size_t bytes, std::uint64_t w) {
    if (bytes == 8) {
        std::memcpy(bits, &w, 8);
    } else {
        std::memcpy(bits, &w, bytes);
    }
}

struct Chunk {
    const std::uint8_t* nw;
    const std::uint8_t* od;
    std::uint64_t start;  // offset of nw[0]
    std::uint8_t* bits;
    // A multiple of 64 because chunks start on MiB boundaries, which lets each bit word be handled
    // whole.
    std::uint64_t firstCandidate;  // a multiple of 64
    // It can stop mid-word at the end of the bit array; then the last word is loaded with fewer
    // bytes.
    std::uint64_t endCandidate;    // a multiple of 8
};

// The hot loop with no per-candidate filter: one compiled loop per (size, order, type, signed).
// Whether a quarter or more of the chunk's 64-bit words hold results. Reading such a chunk
// straight through beats jumping from result to result: the prefetcher cannot follow the jumps.
bool DenseChunk(const Chunk& c) {
    std::uint64_t words = 0, busy = 0;
    for (std::uint64_t k = c.firstCandidate; k < c.endCandidate; k += 64) {
        // The last word may be short. For example, 24 candidates left gives 3 bytes, whose upper
        // bits load as zero.
        const std::size_t bytes =
            static_cast<std::size_t>(std::min<std::uint64_t>(8, (c.endCandidate - k) / 8));
        busy += LoadWord(c.bits + k / 8, bytes) != 0;
        ++words;
    }
    // For example, 16 words with 4 non-zero gives 16 >= 16, so the chunk counts as dense.
    return busy * 4 >= words;
}

template <unsigned Size, unsigned Order, std::uint32_t Type, bool Signed>
std::uint64_t FastChunk(const Chunk& c, std::uint64_t v1, std::uint64_t v2) {
    // The vector path runs only when SIMD is usable for this type at compile time and v1 fits a
    // lane at run time.
    constexpr bool kVector = simd::kUsable<Size, Order, Type>;
    bool vector = false;
    __m128i lane = _mm_setzero_si128();
    if constexpr (kVector) {
        vector = simd::FitsLane<Size, Signed>(v1);
        lane = simd::Lanes<Size>::broadcast(v1);
    }
    const bool dense = DenseChunk(c);
    std::uint64_t survivors = 0;
    for (std::uint64_t k = c.firstCandidate; k < c.endCandidate; k += 64) {
        const std::size_t bytes =
            static_cast<std::size_t>(std::min<std::uint64_t>(8, (c.endCandidate - k) / 8));
        std::uint8_t* at = c.bits + k / 8;
        const std::uint64_t word = LoadWord(at, bytes);
        // A sparse chunk skips empty words; a dense one visits every word, so its reads stay
        // sequential.
        if (word == 0 && !dense) {
            continue;
        }
        // The candidate's dump offset k * Size minus the chunk start is its place in the chunk
        // buffer. For example, Size 4, start 1 MiB and k = 262208 give 256.
        const std::uint64_t rel0 = k * Size - c.start;
        auto keep = [&](unsigned j) -> std::uint64_t {
            const std::uint64_t rel = rel0 + std::uint64_t{j} * Size;
            std::uint64_t n = codec::Load<Size, Order>(c.nw, rel);
            std::uint64_t o = codec::Load<Size, Order>(c.od, rel);
            if constexpr (Signed) {
                n = Extend<Size>(n);
                o = Extend<Size>(o);
            }
            return PassesType<Type, Signed>(n, o, v1, v2) ? 1 : 0;
        };
        std::uint64_t kept = 0;
        if (dense) {
            if constexpr (kVector) {
                if (vector) {
                    kept = simd::Mask64<Size, Type, Signed>(c.nw + rel0, c.od + rel0, lane);
                }
            }
            if (!vector) {
                for (unsigned j = 0; j < 64; ++j) {
                    kept |= keep(j) << j;
                }
            }
            // All 64 candidates are tested and then masked with word, so cleared candidates stay
            // cleared, as do the missing candidates of a short last word.
            kept &= word;
        } else {
            // rest &= rest - 1 clears the lowest set bit, so only candidates that are still set
            // are tested.
            for (std::uint64_t rest = word; rest != 0; rest &= rest - 1) {
                const auto j = static_cast<unsigned>(std::countr_zero(rest));
                kept |= keep(j) << j;
            }
        }
        // The bits are written back only when something changed.
        if (kept != word) {
            StoreWord(at, bytes, kept);
        }
        survivors += static_cast<std::uint64_t>(std::popcount(kept));
    }
    return survivors;
}

// Every result through the extended filters first, then the type test.
template <unsigned Size, unsigned Order>
std::uint64_t FilteredChunk(const Chunk& c, const SearchData& search, std::uint64_t v1,
                            std::uint64_t v2) {
    const bool isSigned = (search.ExOptions & EXS_SIGNED) != 0;
    std::uint64_t survivors = 0;
    for (std::uint64_t k = c.firstCandidate; k < c.endCandidate; k += 64) {
        const std::size_t bytes =
            static_cast<std::size_t>(std::min<std::uint64_t>(8, (c.endCandidate - k) / 8));
        std::uint8_t* at = c.bits + k / 8;
        const std::uint64_t word = LoadWord(at, bytes);
        std::uint64_t kept = word;
        for (std::uint64_t rest = word; rest != 0; rest &= rest - 1) {
            const auto j = static_cast<unsigned>(std::countr_zero(rest));
            const std::uint64_t rel = (k + j) * Size - c.start;
            std::uint64_t n = codec::Load<Size, Order>(c.nw, rel);
            std::uint64_t o = codec::Load<Size, Order>(c.od, rel);
            const ExVerdict verdict =
                CodeSearchEx(c.start + rel, n, o, search, c.nw + (rel & ~std::uint64_t{7}), Order);
            if (verdict == ExVerdict::Remove) {
                kept &= ~(std::uint64_t{1} << j);
                continue;
            }
            if (verdict == ExVerdict::Keep) {
                // Keep leaves the bit set and skips the type test.
                continue;
            }
            if (isSigned) {
                n = Extend<Size>(n);
                o = Extend<Size>(o);
            }
            if (!PassesTypeTest(search.Type, isSigned, n, o, v1, v2)) {
                kept &= ~(std::uint64_t{1} << j);
            }
        }
        if (kept != word) {
            StoreWord(at, bytes, kept);
        }
        survivors += static_cast<std::uint64_t>(std::popcount(kept));
    }
    return survivors;
}

template <typename F>
auto WithSizeOrder(unsigned size, unsigned order, F&& f) {
    auto withOrder = [&](auto s) {
        switch (order) {
            case 0:
                return f(s, std::integral_constant<unsigned, 0>{});
            case 1:
                return f(s, std::integral_constant<unsigned, 1>{});
            default:
                return f(s, std::integral_constant<unsigned, 2>{});
        }
    };
    switch (size) {
        case 1:
            return withOrder(std::integral_constant<unsigned, 1>{});
        case 2:
            return withOrder(std::integral_constant<unsigned, 2>{});
        case 4:
            return withOrder(std::integral_constant<unsigned, 4>{});
        default:
            return withOrder(std::integral_constant<unsigned, 8>{});
    }
}

using ChunkFn = std::uint64_t (*)(const Chunk&, const SearchData&, std::uint64_t, std::uint64_t);

// The loop for this pass, chosen once.
ChunkFn ChooseLoop(const SearchData& s, unsigned order) {
    const bool isSigned = (s.ExOptions & EXS_SIGNED) != 0;
    // The captureless lambdas convert to plain function pointers, so the returned ChunkFn carries
    // the chosen template instance. FilteredChunk reads the sign flag itself.
    return WithSizeOrder(s.Size, order, [&](auto size, auto ord) -> ChunkFn {
        constexpr unsigned S = decltype(size)::value;
        constexpr unsigned O = decltype(ord)::value;
        if (HasCandidateFilters(s.ExOptions)) {
            return [](const Chunk& c, const SearchData& search, std::uint64_t v1,
                      std::uint64_t v2) { return FilteredChunk<S, O>(c, search, v1, v2); };
        }
        return WithType(s.Type, [&](auto type) -> ChunkFn {
            constexpr std::uint32_t T = decltype(type)::value;
            if (isSigned) {
                return [](const Chunk& c, const SearchData&, std::uint64_t v1, std::uint64_t v2) {
                    return FastChunk<S, O, T, true>(c, v1, v2);
                };
            }
            return [](const Chunk& c, const SearchData&, std::uint64_t v1, std::uint64_t v2) {
                return FastChunk<S, O, T, false>(c, v1, v2);
            };
        });
    });
}

bool Cancelled(const PassControl& control) {
    return control.cancel && control.cancel->load(std::memory_order_relaxed);
}

bool BitSet(const std::vector<std::uint8_t>& bits, std::uint64_t i) {
    return i / 8 < bits.size() && ((bits[i / 8] >> (i % 8)) & 1);
}

// The first set bit at or after i, or limit when there is none before it.
std::uint64_t NextSetBit(const std::vector<std::uint8_t>& bits, std::uint64_t i,
                         std::uint64_t limit) {
    // Clamping keeps the scan inside the bit array, and limit is returned when nothing is found.
    limit = std::min<std::uint64_t>(limit, bits.size() * 8);
    while (i < limit) {
        // At a 64-bit boundary with a whole word left, an all-zero word is skipped in one step.
        if (i % 64 == 0 && i / 8 + 8 <= bits.size() && LoadWord(bits.data() + i / 8, 8) == 0) {
            i += 64;
            continue;
        }
        if (BitSet(bits, i)) {
            return i;
        }
        ++i;
    }
    return limit;
}

// The new dump's value at any offset, a MiB at a time.
class ValueReader {
  public:
    ValueReader(DumpChunks dump, unsigned size, unsigned order)
        : dump_(std::move(dump)), size_(size), order_(order) {}
    std::uint64_t at(std::uint64_t offset) {
        // Offsets are multiples of size, and a MiB is a multiple of every size, so a value never
        // straddles two chunks. The chunk is fetched again only when the offset leaves it.
        const std::uint64_t start = offset / kMiB * kMiB;
        if (!chunk_ || start != start_) {
            chunk_ = dump_.get(start, kMiB);
            start_ = start;
        }
        return LoadValue(chunk_, offset - start, size_, order_);
    }

  private:
    DumpChunks dump_;
    unsigned size_, order_;
    const std::uint8_t* chunk_ = nullptr;
    std::uint64_t start_ = 0;
};

}  // namespace

std::vector<std::uint8_t> AllCandidates(std::uint64_t dumpSize, std::uint32_t size) {
    std::vector<std::uint8_t> bits;
    FillAllCandidates(bits, dumpSize, size);
    return bits;
}

void FillAllCandidates(std::vector<std::uint8_t>& bits, std::uint64_t dumpSize,
                       std::uint32_t size) {
    bits.assign(BitArrayLength(dumpSize, size), 0xFF);
    // spare is the count of bits past the last candidate. For example, 4 bytes for 25 candidates
    // give spare 7, and the last byte becomes 0x01.
    const std::uint64_t spare = bits.size() * 8 - (size == 0 ? 0 : dumpSize / size);
    if (spare != 0) {
        bits.back() = static_cast<std::uint8_t>(0xFF >> spare);
    }
}

int CodeSearch(SearchData search, RamInfoData& RamInfo, unsigned byteOrder,
               const PassControl& control, PassFault* fault) {
    const unsigned size = search.Size;
    // With an unsupported size the pass returns 1 and leaves the bits and count untouched.
    if (size != 1 && size != 2 && size != 4 && size != 8) {
        return 1;
    }
    const bool isSigned = (search.ExOptions & EXS_SIGNED) != 0;
    // The search values are extended once, to the same widened form the loops give extended dump
    // values.
    if (isSigned) {
        search.Value1 = SignExtend64(search.Value1, size);
        search.Value2 = SignExtend64(search.Value2, size);
    }
    const std::uint64_t dumpSize = RamInfo.New.DumpSize;
    // A byte order outside the three makes every value read as 0.
    DumpChunks newDump = byteOrder <= 2 ? NewDump(RamInfo) : DumpChunks::Zeros();
    DumpChunks oldDump = byteOrder <= 2 ? OldDump(RamInfo) : DumpChunks::Zeros();
    // Candidates past the end of the bit array are never visited.
    const std::uint64_t candidatesWithBits = RamInfo.Results.size() * 8;
    const ChunkFn loop = ChooseLoop(search, byteOrder <= 2 ? byteOrder : 0);
    std::uint64_t survivors = 0;
    for (std::uint64_t start = 0; start < dumpSize; start += kMiB) {
        if (control.step) {
            control.step();
        }
        if (Cancelled(control)) {
            return 0;
        }
        Chunk c{};
        c.start = start;
        c.bits = RamInfo.Results.data();
        c.firstCandidate = start / size;
        // Example: size 4 and the chunk at 1 MiB cover candidates 262144 to 524288, capped at the
        // end of the bit array.
        c.endCandidate = std::min(candidatesWithBits, (start + kMiB) / size);
        if (c.firstCandidate >= c.endCandidate) {
            continue;
        }
        c.nw = newDump.get(start, kMiB);
        c.od = oldDump.get(start, kMiB);
        survivors += loop(c, search, search.Value1, search.Value2);
        // The chunk has already run on zero-filled bytes. Its survivors are not recorded, and the
        // fault names the old dump only when the new one read cleanly.
        if (newDump.error() != 0 || oldDump.error() != 0) {
            if (fault) {
                fault->OldDump = newDump.error() == 0;
                fault->Error = fault->OldDump ? oldDump.error() : newDump.error();
            }
            return -1;
        }
    }
    RamInfo.New.ResultCount += static_cast<std::uint32_t>(survivors);
    // This runs after ResultCount is updated, because the run filters subtract the candidates they
    // clear from it.
    if (search.ExOptions & EXS_CONSECUTIVE_MASK) {
        FilterResultsEx(search, RamInfo, byteOrder, control);
    }
    return 1;
}

int FilterResultsEx(const SearchData& search, RamInfoData& RamInfo, unsigned byteOrder,
                    const PassControl& control) {
    const std::uint32_t size = search.Size;
    if (size != 1 && size != 2 && size != 4 && size != 8) {
        return 0;
    }
    const std::uint32_t x = search.ExOptions;
    // With matching, a run also needs equal new values. Exclude drops runs of at least m, and
    // include drops runs of at most m.
    const bool matching =
        (x & (EXS_EXCLUDE_CONSECUTIVE_MATCHING | EXS_INCLUDE_CONSECUTIVE_MATCHING)) != 0;
    const bool exclude = (x & (EXS_EXCLUDE_CONSECUTIVE | EXS_EXCLUDE_CONSECUTIVE_MATCHING)) != 0;
    const bool include = (x & (EXS_INCLUDE_CONSECUTIVE | EXS_INCLUDE_CONSECUTIVE_MATCHING)) != 0;
    const std::uint64_t m = search.ExValue1[16];
    const std::uint64_t dumpSize = RamInfo.New.DumpSize;
    // Rounded up, so a trailing partial value counts as a candidate; BitSet reports false past the
    // array.
    const std::uint64_t candidates = (dumpSize + size - 1) / size;
    auto& bits = RamInfo.Results;
    ValueReader values(byteOrder <= 2 ? NewDump(RamInfo) : DumpChunks::Zeros(), size,
                       byteOrder <= 2 ? byteOrder : 0);
    std::uint64_t nextStep = 0;
    auto progress = [&](std::uint64_t offset) {
        // step is called once per MiB passed, matching CodeSearch's one call per chunk.
        while (control.step && nextStep <= offset && nextStep < dumpSize) {
            control.step();
            nextStep += kMiB;
        }
    };
    std::uint64_t i = 0;
    while (i < candidates) {
        progress(i * size);
        i = NextSetBit(bits, i, candidates);
        if (i >= candidates) {
            break;
        }
        const std::uint64_t first = values.at(i * size);
        std::uint64_t length = 1;
        std::uint64_t j = i + 1;
        // Example: exclude with m = 3 and set bits 10, 11 and 12 gives length 3, so all three are
        // cleared. Include with m = 3 clears runs of 1 to 3 and keeps longer ones.
        while (j < candidates && BitSet(bits, j) && (!matching || values.at(j * size) == first)) {
            ++length;
            ++j;
        }
        if ((exclude && length >= m) || (include && length <= m)) {
            for (std::uint64_t r = i; r < j; ++r) {
                bits[r / 8] &= static_cast<std::uint8_t>(~(1u << (r % 8)));
            }
            RamInfo.New.ResultCount -= static_cast<std::uint32_t>(length);
        }
        // j is a clear bit, or with matching a set bit with another value, which then starts the
        // next run.
        i = j;
    }
    // The remaining progress steps are issued up to dumpSize.
    progress(dumpSize);
    return 0;
}

std::uint64_t GetSearchValues(RamInfoData& RamInfo, std::uint64_t* newValue,
                              std::uint64_t* oldValue, std::uint64_t offset, std::uint32_t size,
                              std::uint32_t byteOrder) {
    *newValue = 0;
    const bool oldOpen = RamInfo.AccessMode == ACCESSMODE_ARRAY ? !RamInfo.OldData.empty()
                                                                : RamInfo.OldFile != nullptr;
    // When there is no old dump, *oldValue is left unchanged.
    if (oldValue && oldOpen) {
        *oldValue = 0;
    }
    if ((size != 1 && size != 2 && size != 4 && size != 8) || byteOrder > 2) {
        return 0;
    }
    // The aligned 8 bytes around the value hold every byte any order reads.
    const std::uint64_t base = offset & ~std::uint64_t{7};
    auto read = [&](DumpChunks dump) {
        return LoadValue(dump.get(base, 16), offset - base, size, byteOrder);
    };
    *newValue = read(NewDump(RamInfo));
    if (oldValue && oldOpen) {
        *oldValue = read(OldDump(RamInfo));
    }
    return 1;
}
