#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/hook/candidate_pages.h"

// How writing a dump file ended.
struct DumpWriteResult {
    bool Opened = true;    // false: the file could not be created
    int Error = 0;         // errno of the failing call, 0 on success
    bool Stopped = false;  // asked to stop: nothing was written
    bool ok() const { return Opened && Error == 0 && !Stopped; }
};

// Writes size bytes of data to path through a file beside it, in pieces that each look at stop
// first. With runs, only their bytes are written and the file keeps its full length with holes
// elsewhere. durable syncs it to disk before it is put in place.
DumpWriteResult WriteDumpFile(const std::string& path, const std::uint8_t* data, std::uint64_t size,
                              const std::optional<std::vector<ByteRun>>& runs, bool durable,
                              const std::atomic<bool>* cancel,
                              const std::atomic<bool>* stop = nullptr);

// A dump written on its own thread while the pass runs on the same buffer, which neither
// changes. Dropped unfinished, it stops and leaves no file.
class DumpWriteJob {
  public:
    DumpWriteJob() = default;
    DumpWriteJob(const DumpWriteJob&) = delete;
    DumpWriteJob& operator=(const DumpWriteJob&) = delete;
    ~DumpWriteJob() { stop(); }

    void start(std::string path, const std::uint8_t* data, std::uint64_t size,
               std::optional<std::vector<ByteRun>> runs, bool durable,
               const std::atomic<bool>* cancel);
    bool running() const { return thread_.joinable(); }
    // Waits for the write to end.
    DumpWriteResult finish();
    // Stops the write and waits; a file it had already put in place stays.
    void stop();

  private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    DumpWriteResult result_;
};
