/*
 * Implements ProcessMemory on Linux from /proc text files, moving bytes with process_vm_readv and
 * process_vm_writev and falling back to pread and pwrite on /proc/PID/mem when those calls are
 * missing or refused. Listings, names and start times come from /proc/PID/exe, cmdline, comm, stat
 * and status; regions come from parsing /proc/PID/maps line by line. checkAccess ties these
 * together: it confirms the process runs, lists its regions and reads one byte from the first
 * readable one. The free parsers take plain text, so they work without a process.
 */
#include "core/platform/linux_process_memory.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Passed to posix_spawn so the launched program inherits this process's environment.
extern char** environ;

namespace {

// A file that cannot be opened reads as an empty string, which callers take as absent or
// unreadable.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Cuts at either kind of slash, so a Windows path from a Wine command line gives its file name
// too: "C:\Games\run.exe" gives "run.exe".
std::string BaseName(std::string_view path) {
    const auto cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The name must begin with "wine" and be exactly wine or wine64 or contain "preloader":
// "wine64-preloader" matches, "winecfg" does not.
bool IsWineLoader(const std::string& name) {
    return name.rfind("wine", 0) == 0 &&
           (name == "wine" || name == "wine64" || name.find("preloader") != std::string::npos);
}

std::string ExePath(int pid) {
    std::error_code ec;
    auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (ec) {
        return {};
    }
    std::string path = target.string();
    // The link of an executable whose file was deleted ends in this suffix; it is trimmed only
    // when something precedes it.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.resize(path.size() - deleted.size());
    }
    return path;
}

std::uint64_t ResidentBytes(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // VmRSS is given in kB, so "VmRSS:    2048 kB" gives 2097152 bytes, strtoull skipping the
        // spaces; with no such line the answer is 0.
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
        }
    }
    return 0;
}

// Write access wins over the other letters, so "-w-p" counts as read-write; "---p" is no access.
std::uint32_t ProtectionOf(std::string_view perms) {
    const bool r = perms.size() > 0 && perms[0] == 'r';
    const bool w = perms.size() > 1 && perms[1] == 'w';
    const bool x = perms.size() > 2 && perms[2] == 'x';
    if (w) {
        return x ? PROT_FLAG_EXECUTE_READWRITE : PROT_FLAG_READWRITE;
    }
    if (x) {
        return r ? PROT_FLAG_EXECUTE_READ : PROT_FLAG_EXECUTE;
    }
    return r ? PROT_FLAG_READONLY : PROT_FLAG_NOACCESS;
}

// Device mappings (GPU buffers and the like) and the kernel's variable pages fail every read.
bool NeverReadable(const std::string& name) {
    // Under /dev only shared memory and /dev/zero stay readable; the prefix with a trailing space
    // also accepts /dev/zero followed by further text.
    if (name.rfind("/dev/", 0) == 0) {
        return name.rfind("/dev/shm/", 0) != 0 && name != "/dev/zero" &&
               name.rfind("/dev/zero ", 0) != 0;
    }
    return name == "[vvar]" || name == "[vvar_vclock]" || name == "[vsyscall]";
}

IoResult ProcMemTransfer(int pid, std::uint64_t address, void* buffer, std::size_t size,
                         bool write) {
    const std::string path = "/proc/" + std::to_string(pid) + "/mem";
    // A descriptor is opened for each transfer and closed before returning, so nothing stays open
    // between calls.
    const int fd = ::open(path.c_str(), (write ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        return {0, errno};
    }
    std::size_t done = 0;
    int error = 0;
    while (done < size) {
        // pread and pwrite may move fewer bytes than asked, so the loop resumes from what is done,
        // offset and buffer advancing together.
        const auto offset = static_cast<off_t>(address + done);
        const ssize_t n = write
                              ? ::pwrite(fd, static_cast<char*>(buffer) + done, size - done, offset)
                              : ::pread(fd, static_cast<char*>(buffer) + done, size - done, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes with no error becomes EIO, so the loop cannot spin forever and the caller
        // still sees a failure.
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // The bytes moved are returned even on failure, so a caller can see how far a partial transfer
    // got.
    return {done, done == size ? 0 : error};
}

}  // namespace

std::string ProgramName(const std::string& exePath, const std::string& cmdline) {
    const std::string name = BaseName(exePath);
    if (!IsWineLoader(name)) {
        return name;
    }
    // The first argument naming a Windows executable is the program Wine runs.
    std::size_t start = 0;
    // Arguments are separated by NULs and each is tested case-insensitively for a .exe ending:
    // "wine\0C:\Games\Run.EXE\0" gives "Run.EXE"; with none, the loader's own name is returned.
    while (start < cmdline.size()) {
        std::size_t end = cmdline.find('\0', start);
        if (end == std::string::npos) {
            end = cmdline.size();
        }
        const std::string arg = cmdline.substr(start, end - start);
        const std::string lower = Lower(arg);
        if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0) {
            return BaseName(arg);
        }
        start = end + 1;
    }
    return name;
}

std::optional<MemoryRegion> ParseMapsLine(const std::string& line) {
    unsigned long long start = 0, end = 0, offset = 0, inode = 0;
    char perms[8] = {};
    char device[16] = {};
    int nameAt = 0;
    // %n records where the name begins, past the inode and its spaces; it adds nothing to sscanf's
    // count, so a line with no name still returns 6. An empty or inverted range is rejected.
    if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %15s %llu %n", &start, &end, perms, &offset,
                    device, &inode, &nameAt) < 6 ||
        end <= start) {
        return std::nullopt;
    }
    MemoryRegion region{};
    region.Base = start;
    region.Size = end - start;
    region.Protection = ProtectionOf(perms);
    region.State = MEM_STATE_COMMIT;
    // The name keeps everything after that point, spaces included.
    region.Name = nameAt > 0 && static_cast<std::size_t>(nameAt) <= line.size()
                      ? line.substr(static_cast<std::size_t>(nameAt))
                      : std::string();
    const bool fileBacked = !region.Name.empty() && region.Name.front() == '/';
    // Only names beginning with '/' are files: executable file mappings are images, other file
    // mappings are mapped, and anonymous or bracketed ones such as [heap] are private.
    region.Type =
        !fileBacked ? MEM_TYPE_PRIVATE : (perms[2] == 'x' ? MEM_TYPE_IMAGE : MEM_TYPE_MAPPED);
    region.Unreadable = NeverReadable(region.Name);
    return region;
}

std::vector<ProcessEntry> LinuxProcessMemory::listProcesses() {
    std::vector<ProcessEntry> entries;
    std::error_code ec;
    // With an error code the iteration yields nothing when /proc cannot be opened; only entries
    // made wholly of digits are processes.
    for (const auto& dir : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string id = dir.path().filename().string();
        if (id.empty() || !std::all_of(id.begin(), id.end(), ::isdigit)) {
            continue;
        }
        const int pid = std::atoi(id.c_str());
        const std::string cmdline = ReadWholeFile("/proc/" + id + "/cmdline");
        std::error_code linkError;
        // The link is read here only to learn why it fails; ExePath reads it again to get the
        // trimmed path.
        const bool linked =
            !std::filesystem::read_symlink("/proc/" + id + "/exe", linkError).empty();
        const std::string exe = linked ? ExePath(pid) : std::string();
        if (!exe.empty()) {
            entries.push_back({pid, ProgramName(exe, cmdline), exe, ResidentBytes(pid)});
            continue;
        }
        // Another user's process (or one that turned dumping off) keeps its executable from us
        // but not its command line: listed by that name, so the user sees why it cannot hook.
        const bool refused = linkError == std::errc::permission_denied ||
                             linkError == std::errc::operation_not_permitted;
        const std::string first = cmdline.substr(0, cmdline.find('\0'));
        // When refused, the first argument stands in for the executable path, which also lets a
        // Wine command line name its Windows program.
        std::string name = refused && !first.empty() ? ProgramName(first, cmdline) : std::string();
        if (name.empty()) {
            // comm holds the kernel's short name ended by a newline, which is cut off.
            name = ReadWholeFile("/proc/" + id + "/comm");
            name = name.substr(0, name.find('\n'));
        }
        if (name.empty()) {
            continue;  // it ended while the list was read
        }
        // Such entries have no path and 0 resident bytes; they count as Unreadable only when
        // permission was the cause and a command line was read.
        entries.push_back({pid, name, std::string(), 0,
                           refused && !cmdline.empty() ? ProcessListing::Unreadable
                                                       : ProcessListing::NoExecutable});
    }
    // Directory order follows no rule, so the list is sorted by pid.
    std::sort(entries.begin(), entries.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.Pid < b.Pid; });
    return entries;
}

char StatState(const std::string& stat) {
    // "PID (COMM) S ...": the name may hold spaces and parentheses, the state follows the last ')'.
    const std::size_t close = stat.rfind(')');
    // With "42 (a) b) S 1" the last ')' is found and the state two characters on is 'S'; a text
    // cut short there gives '\0'.
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 1] == ' '
               ? stat[close + 2]
               : '\0';
}

ProcessLife ProcessLifeOf(int pid) {
    if (pid <= 0) {
        return ProcessLife::Absent;
    }
    const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) {
        // When stat cannot be read, signal 0 probes whether the pid exists; EPERM means it exists
        // under another user, so it counts as running.
        return ::kill(pid, 0) == 0 || errno == EPERM ? ProcessLife::Running : ProcessLife::Absent;
    }
    const char state = StatState(stat);
    // 'Z' (zombie) and 'X' (dead) mean ended; any other letter, or none, counts as running.
    return state == 'Z' || state == 'X' ? ProcessLife::Ended : ProcessLife::Running;
}

std::optional<std::uint64_t> StatStartTime(const std::string& stat) {
    // Fields from the state on (the third) are plain numbers and letters; the start is the 22nd.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::size_t at = close + 1;
    // at starts on the space before field 3, and each pass finds the next space, so after 19
    // passes it sits on the space before field 22.
    for (int field = 3; field < 22; ++field) {
        at = stat.find(' ', at + 1);
        if (at == std::string::npos) {
            return std::nullopt;
        }
    }
    std::uint64_t value = 0;
    const char* first = stat.data() + at + 1;
    const char* last = stat.data() + stat.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // The number must fill its field up to a space or the end of the text, so "12x" is rejected.
    if (ec != std::errc() || end == first || (end != last && *end != ' ')) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> ProcessStartTime(int pid) {
    // The check makes a zombie or missing process give nullopt; if the process ends before stat is
    // read again, the empty text has no ')' and also gives nullopt.
    if (ProcessLifeOf(pid) != ProcessLife::Running) {
        return std::nullopt;
    }
    return StatStartTime(ReadWholeFile("/proc/" + std::to_string(pid) + "/stat"));
}

std::string ProcessCommandLine(int pid) {
    std::string text = ReadWholeFile("/proc/" + std::to_string(pid) + "/cmdline");
    // Trailing NULs are dropped so no space trails; inner NULs become spaces, so an argument that
    // holds a space can no longer be told from two.
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

std::string LinuxProcessMemory::exePath(int pid) {
    return ExePath(pid);
}

int LinuxProcessMemory::pointerWidth(int pid) {
    // The ELF class of the running executable; a 64-bit kernel runs both kinds.
    unsigned char ident[5] = {};
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/exe").c_str(), "rb");
    const bool read = f && std::fread(ident, 1, sizeof ident, f) == sizeof ident;
    if (f) {
        std::fclose(f);
    }
    return read &&
                   std::memcmp(ident,
                               "\x7f"
                               "ELF",
                               4) == 0 &&
                   ident[4] == 1
               ? 4
               : 8;
}

std::string LinuxProcessMemory::moduleName(int pid) {
    const std::string exe = ExePath(pid);
    if (exe.empty()) {
        return {};
    }
    // Timers ask for the name on every access: read the command line only under Wine.
    if (!IsWineLoader(BaseName(exe))) {
        return BaseName(exe);
    }
    return ProgramName(exe, ReadWholeFile("/proc/" + std::to_string(pid) + "/cmdline"));
}

int LinuxProcessMemory::checkAccess(int pid) {
    // A zombie has no memory left to read: it is gone, not refusing us.
    if (ProcessLifeOf(pid) != ProcessLife::Running) {
        return ESRCH;
    }
    // regions sets errno to EACCES for an empty maps list; when the file fails to open errno holds
    // what the open left, and EACCES stands in for 0.
    const auto maps = regions(pid);
    if (!maps) {
        return errno ? errno : EACCES;
    }
    for (const MemoryRegion& region : *maps) {
        // Only the first readable region is probed, and its one-byte read alone decides the
        // answer.
        if (region.Protection & (PROT_FLAG_READONLY | PROT_FLAG_READWRITE | PROT_FLAG_EXECUTE_READ |
                                 PROT_FLAG_EXECUTE_READWRITE) &&
            !region.Unreadable) {
            std::uint8_t byte = 0;
            const IoResult r = read(pid, region.Base, &byte, 1);
            return r.ok(1) ? 0 : (r.Error ? r.Error : EIO);
        }
    }
    // A process that ends while it is looked at lists no memory at all: it is gone, not refusing.
    return ProcessLifeOf(pid) != ProcessLife::Running ? ESRCH : EACCES;
}

IoResult LinuxProcessMemory::read(int pid, std::uint64_t address, void* buffer, std::size_t size) {
    // An empty read succeeds without a system call, even for a pid that does not exist.
    if (size == 0) {
        return {0, 0};
    }
    iovec local{buffer, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    const ssize_t n = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
    if (n == static_cast<ssize_t>(size)) {
        return {size, 0};
    }
    // On ENOSYS or EPERM the /proc/PID/mem path is tried instead; a short read reports the bytes
    // copied with EFAULT.
    if (n < 0 && (errno == ENOSYS || errno == EPERM)) {
        return ProcMemTransfer(pid, address, buffer, size, false);
    }
    return {n < 0 ? 0 : static_cast<std::size_t>(n), n < 0 ? errno : EFAULT};
}

IoResult LinuxProcessMemory::readPieces(int pid, const std::vector<MemoryPiece>& pieces) {
    // One system call per batch of pieces; a batch that fails is read piece by piece, so the
    // failure is the same as read() reports.
    constexpr std::size_t kBatch = 1024;  // the kernel's limit of iovecs per call (UIO_MAXIOV)
    std::vector<iovec> local, remote;
    IoResult total{0, 0};
    // 2500 pieces make batches of 1024, 1024 and 452 pieces.
    for (std::size_t first = 0; first < pieces.size(); first += kBatch) {
        const std::size_t count = std::min(kBatch, pieces.size() - first);
        local.clear();
        remote.clear();
        std::size_t wanted = 0;
        for (std::size_t k = first; k < first + count; ++k) {
            local.push_back({pieces[k].Buffer, pieces[k].Size});
            remote.push_back({reinterpret_cast<void*>(pieces[k].Address), pieces[k].Size});
            wanted += pieces[k].Size;
        }
        const ssize_t n = ::process_vm_readv(pid, local.data(), count, remote.data(), count, 0);
        // A short count does not tell which piece failed, so the whole batch is redone through
        // read, which also tries /proc/PID/mem; the first failing piece stops all, with Bytes
        // counting what arrived before it.
        if (n == static_cast<ssize_t>(wanted)) {
            total.Bytes += wanted;
            continue;
        }
        for (std::size_t k = first; k < first + count; ++k) {
            const IoResult r = read(pid, pieces[k].Address, pieces[k].Buffer, pieces[k].Size);
            total.Bytes += r.Bytes;
            if (!r.ok(pieces[k].Size)) {
                total.Error = r.Error ? r.Error : EFAULT;
                return total;
            }
        }
    }
    return total;
}

IoResult LinuxProcessMemory::write(int pid, std::uint64_t address, const void* buffer,
                                   std::size_t size) {
    if (size == 0) {
        return {0, 0};
    }
    iovec local{const_cast<void*>(buffer), size};
    iovec remote{reinterpret_cast<void*>(address), size};
    const ssize_t n = ::process_vm_writev(pid, &local, 1, &remote, 1, 0);
    if (n == static_cast<ssize_t>(size)) {
        return {size, 0};
    }
    // /proc/PID/mem also writes into read-only mappings, as a debugger does.
    if (n < 0 && (errno == EFAULT || errno == ENOSYS || errno == EPERM)) {
        return ProcMemTransfer(pid, address, const_cast<void*>(buffer), size, true);
    }
    return {n < 0 ? 0 : static_cast<std::size_t>(n), n < 0 ? errno : EFAULT};
}

std::optional<std::vector<MemoryRegion>> LinuxProcessMemory::regions(int pid) {
    // A pid with no process leaves the file unopened, and errno keeps whatever the failed open
    // set.
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    if (!maps) {
        return std::nullopt;
    }
    std::vector<MemoryRegion> result;
    std::string line;
    while (std::getline(maps, line)) {
        if (auto region = ParseMapsLine(line)) {
            result.push_back(std::move(*region));
        }
    }
    if (result.empty()) {
        errno = EACCES;  // an unreadable maps file reads as empty
        return std::nullopt;
    }
    return result;
}

int LinuxProcessMemory::launch(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::string& workingFolder) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The child changes to workingFolder before the program runs; an empty folder keeps ours.
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    }
    // A session of its own: our terminal closing does not end it, and it outlives us.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // argv[0] is the program path itself, followed by the arguments; the program is not searched
    // on PATH, since posix_spawn takes it as given.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc =
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        // posix_spawn returns its error number instead of setting errno; negating it keeps
        // failures apart from pids, which are positive.
        return -rc;
    }
    // Reap it when it ends, so no zombie stays behind while we run.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return pid;
}
