/*
 * Writes a dump buffer through AtomicFile, either on the caller's thread or on a DumpWriteJob's
 * thread. WriteDumpFile walks the given runs, or one run over the whole buffer, in kPiece pieces.
 * It looks at cancel and stop before each piece and before commit, so a stopped write is never
 * committed.
 */
#include "core/hook/dump_write.h"

#include <algorithm>

#include "core/base/fileio.h"

namespace {

// About 5 ms of copying into the page cache: a cancel is seen well within 100 ms.
constexpr std::uint64_t kPiece = 16 << 20;

}  // namespace

DumpWriteResult WriteDumpFile(const std::string& path, const std::uint8_t* data, std::uint64_t size,
                              const std::optional<std::vector<ByteRun>>& runs, bool durable,
                              const std::atomic<bool>* cancel, const std::atomic<bool>* stop) {
    auto stopped = [&] { return (cancel && cancel->load()) || (stop && stop->load()); };
    AtomicFile file;
    if (!file.open(path)) {
        return {false, file.error(), false};
    }
    // The length is set only for runs, so the gaps between them exist as holes; a whole write gets
    // its length from the pieces.
    if (runs && !file.setLength(size)) {
        return {true, file.error(), false};
    }
    const std::vector<ByteRun> whole{{0, size}};
    for (const ByteRun& run : runs ? *runs : whole) {
        // Run ends are clipped to size, so a run starting at or past size writes nothing.
        const std::uint64_t end = std::min(run.End, size);
        for (std::uint64_t at = run.Start; at < end; at += kPiece) {
            if (stopped()) {
                return {true, 0, true};
            }
            // A run of 40 MiB is written as pieces of 16, 16 and 8 MiB.
            const auto length = static_cast<std::size_t>(std::min(kPiece, end - at));
            if (!file.writeAt(data + at, length, at)) {
                return {true, file.error(), false};
            }
        }
    }
    if (stopped()) {
        return {true, 0, true};
    }
    if (!file.commit(durable)) {
        return {true, file.error(), false};
    }
    return {};
}

void DumpWriteJob::start(std::string path, const std::uint8_t* data, std::uint64_t size,
                         std::optional<std::vector<ByteRun>> runs, bool durable,
                         const std::atomic<bool>* cancel) {
    // Joins any earlier write before reassigning thread_, since assigning over a joinable
    // std::thread terminates the program.
    stop();
    stop_ = false;
    result_ = {};
    thread_ = std::thread(
        [this, path = std::move(path), data, size, runs = std::move(runs), durable, cancel] {
            // result_ is written by this thread and read only after finish joins it.
            result_ = WriteDumpFile(path, data, size, runs, durable, cancel, &stop_);
        });
}

DumpWriteResult DumpWriteJob::finish() {
    if (thread_.joinable()) {
        thread_.join();
    }
    return result_;
}

void DumpWriteJob::stop() {
    if (thread_.joinable()) {
        stop_ = true;
        thread_.join();
    }
}
