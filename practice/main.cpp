// trawler-practice: a tiny "console" whose game keeps lives, coins, a timer, health and a score
// in RAM at known places, for players to practise on and for tests to hook, dump and write.
//
// Commands on stdin, one per line; each answer ends with a line "ok" (or "error ..."):
//   status            print addresses and values as key=value lines
//   pause | resume    stop or restart the game clock (10 ticks a second)
//   step [N]          run N ticks now (default 1), also while paused
//   lose              lose a life          coins N    add N coins
//   set OFF SIZE VAL  store a value (hex offset and value, size 1/2/4/8) in the console's order
//   quit              exit (SIGTERM does the same)
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "core.h"
#include "core/base/fixed_text.h"
#include "core/settings/config.h"
#include "layout.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

// The RAM of the .bss layout; untouched pages cost nothing in the other layouts.
alignas(4096) std::uint8_t g_bssRam[kBssRamSize];

void OnSignal(int) {
    g_stop = 1;
}

struct Options {
    const LayoutInfo* layout = FindLayout("le");
    std::size_t ramSize = 8 << 20;
    bool paused = false;
    bool autoLose = false;     // the timer running out costs a life
    bool notDumpable = false;  // refuse other processes' reads, as some emulators do
    std::string presetFolder;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: trawler-practice [--layout le|swapped|be|nds|high|bss] [--ram-size BYTES] "
                 "[--paused] [--auto-lose] [--not-dumpable] [--write-presets FOLDER]\n");
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--layout" && hasValue) {
            o.layout = FindLayout(argv[++i]);
            if (!o.layout) {
                return false;
            }
        } else if (arg == "--ram-size" && hasValue) {
            o.ramSize = std::strtoull(argv[++i], nullptr, 0);
            if (o.ramSize < 0x2000 || o.ramSize > (1ull << 30)) {
                return false;
            }
        } else if (arg == "--paused") {
            o.paused = true;
        } else if (arg == "--auto-lose") {
            o.autoLose = true;
        } else if (arg == "--not-dumpable") {
            o.notDumpable = true;
        } else if (arg == "--write-presets" && hasValue) {
            o.presetFolder = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

void* MapAt(std::uint64_t address, std::size_t size) {
    void* p = ::mmap(reinterpret_cast<void*>(address), size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | (address ? MAP_FIXED_NOREPLACE : 0), -1, 0);
    if (p == MAP_FAILED || (address && p != reinterpret_cast<void*>(address))) {
        return nullptr;
    }
    return p;
}

// One preset file per layout, for the Hook tab's "Import Preset".
bool WritePresets(const std::string& folder, std::size_t ramSize) {
    struct Row {
        const char* file;
        const char* name;
        std::uint32_t startType, start, order, system, ndsOffset;
    };
    const Row rows[] = {
        {"practice-le.preset", "Practice (Little Endian)", RAMSTART_STATIC, kRamAddress, 0,
         SYSTEM_PC, 0},
        {"practice-pointer.preset", "Practice (Pointer)", RAMSTART_POINTER, kPointerAddress, 0,
         SYSTEM_PC, 0},
        {"practice-swapped.preset", "Practice (Big Endian System, --layout swapped)",
         RAMSTART_STATIC, kRamAddress, 1, SYSTEM_N64, 0},
        {"practice-be.preset", "Practice (Big Endian, --layout be)", RAMSTART_STATIC, kRamAddress,
         2, SYSTEM_PC, 0},
        {"practice-nds.preset", "Practice (NDS marker, --layout nds)", RAMSTART_POINTER,
         kPointerAddress, 0, SYSTEM_NDS, kNdsOffset},
    };
    for (const Row& row : rows) {
        Preset p{};
        (void)SetFieldText(p.Name, row.name);
        (void)SetFieldText(p.ProcessName, "trawler-practice");
        p.HookType = HOOK_PROCESS;
        p.RamStartType = row.startType;
        p.RamStart = row.start;
        p.RamSize = static_cast<std::uint32_t>(ramSize - 1);
        p.ByteOrder = row.order;
        p.GameSystem = row.system;
        p.NdsOffset = row.ndsOffset;
        const std::string path = folder + "/" + row.file;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(&p, sizeof p, 1, f) != 1 || std::fclose(f) != 0) {
            std::perror(path.c_str());
            return false;
        }
    }
    return true;
}

class Game {
  public:
    Game(std::uint8_t* ram, Layout layout, bool autoLose)
        : ram_(ram), layout_(layout), autoLose_(autoLose) {
        set(kLives, 1, 3);
        set(kCoins, 2, 0);
        set(kTimer, 4, 300);
        setHealth(100.0f);
        set(kScore, 8, 0);
        set(kMirror, 1, 3);
    }

    std::uint64_t get(std::uint32_t offset, std::uint32_t size) const {
        return LoadValue(ram_, offset, size, layout_);
    }
    void set(std::uint32_t offset, std::uint32_t size, std::uint64_t value) {
        StoreValue(ram_, offset, size, value, layout_);
    }
    float health() const {
        const auto bits = static_cast<std::uint32_t>(get(kHealth, 4));
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    void setHealth(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        set(kHealth, 4, bits);
    }

    void loseLife() {
        const std::uint64_t lives = get(kLives, 1);
        set(kLives, 1, lives > 0 ? lives - 1 : 0);
        setHealth(100.0f);
    }

    void tick() {
        ++ticks_;
        std::uint64_t timer = get(kTimer, 4);
        timer = timer > 0 ? timer - 1 : 0;
        if (timer == 0) {
            // A newcomer reading the walkthrough keeps their lives unless they asked otherwise.
            if (autoLose_) {
                loseLife();
            }
            timer = 300;
        }
        set(kTimer, 4, timer);
        if (ticks_ % 10 == 0) {
            set(kCoins, 2, (get(kCoins, 2) + 1) & 0xFFFF);
        }
        const float h = health() - 0.5f;
        setHealth(h > 0 ? h : 0);
        set(kScore, 8, get(kScore, 8) + 10);
        // The game copies lives into a second place each tick: it shows that a write reached it.
        set(kMirror, 1, get(kLives, 1));
    }

  private:
    std::uint8_t* ram_;
    Layout layout_;
    bool autoLose_;
    std::uint64_t ticks_ = 0;
};

void Status(const Game& game, const Options& o, std::uint64_t ram) {
    std::printf(
        "pid=%d\nlayout=%s\nbyte_order=%u\nram=0x%llx\nram_size=0x%zx\npointer=0x%llx\n"
        "nds_offset=0x%x\ncore_slot=0x%llx\nlives=%llu\ncoins=%llu\ntimer=%llu\nhealth=%g\n"
        "score=%llu\nmirror=%llu\n",
        static_cast<int>(::getpid()), o.layout->name, o.layout->byteOrder,
        static_cast<unsigned long long>(ram), o.ramSize,
        static_cast<unsigned long long>(kPointerAddress), kNdsOffset,
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(PracticeCoreRamSlot())),
        static_cast<unsigned long long>(game.get(kLives, 1)),
        static_cast<unsigned long long>(game.get(kCoins, 2)),
        static_cast<unsigned long long>(game.get(kTimer, 4)), static_cast<double>(game.health()),
        static_cast<unsigned long long>(game.get(kScore, 8)),
        static_cast<unsigned long long>(game.get(kMirror, 1)));
}

// Runs one command line; false when the program should end.
bool Command(const std::string& line, Game& game, Options& o, std::uint64_t ram) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "status") {
        Status(game, o, ram);
    } else if (word == "pause") {
        o.paused = true;
    } else if (word == "resume") {
        o.paused = false;
    } else if (word == "step") {
        long n = 1;
        in >> n;
        for (long i = 0; i < n && i < 1000000; ++i) {
            game.tick();
        }
    } else if (word == "lose") {
        game.loseLife();
    } else if (word == "coins") {
        long n = 0;
        in >> n;
        game.set(kCoins, 2, (game.get(kCoins, 2) + static_cast<std::uint64_t>(n)) & 0xFFFF);
    } else if (word == "set") {
        std::uint64_t offset = 0, size = 0, value = 0;
        in >> std::hex >> offset >> std::dec >> size >> std::hex >> value;
        if (!in || (size != 1 && size != 2 && size != 4 && size != 8) ||
            offset + size > o.ramSize ||
            (o.layout->layout == Layout::Swapped && size < 4 && (offset ^ 3) + size > o.ramSize)) {
            std::printf("error bad set\n");
            std::fflush(stdout);
            return true;
        }
        game.set(static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size), value);
    } else if (word == "quit") {
        return false;
    } else if (!word.empty()) {
        std::printf("error unknown command %s\n", word.c_str());
        std::fflush(stdout);
        return true;
    }
    std::printf("ok\n");
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        Usage();
        return 2;
    }
    if (!o.presetFolder.empty()) {
        return WritePresets(o.presetFolder, o.ramSize) ? 0 : 1;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    // The DS-like layout moves its RAM at every start, as an emulator allocating it would; the
    // high and .bss layouts move with the address-space randomisation, as 64-bit emulators do,
    // and keep no pointer at a fixed address.
    const Layout layout = o.layout->layout;
    std::uint64_t ramAddress = kRamAddress;
    if (layout == Layout::Nds) {
        ramAddress = 0x20000000 + (std::random_device{}() % 256) * 0x100000;
    }
    std::uint8_t* ram = nullptr;
    if (layout == Layout::Bss) {
        if (o.ramSize > kBssRamSize) {
            std::fprintf(stderr, "trawler-practice: the bss layout holds at most %zu bytes\n",
                         kBssRamSize);
            return 2;
        }
        ram = g_bssRam;
    } else {
        ram = static_cast<std::uint8_t*>(MapAt(layout == Layout::High ? 0 : ramAddress, o.ramSize));
    }
    auto* pointerPage = layout == Layout::High || layout == Layout::Bss
                            ? nullptr
                            : static_cast<std::uint32_t*>(MapAt(kPointerAddress, 0x1000));
    if (!ram || (!pointerPage && layout != Layout::High && layout != Layout::Bss)) {
        std::fprintf(stderr, "trawler-practice: cannot map the RAM at 0x%llx: %s\n",
                     static_cast<unsigned long long>(ramAddress), std::strerror(errno));
        return 1;
    }
    ramAddress = reinterpret_cast<std::uintptr_t>(ram);
    if (pointerPage) {
        pointerPage[0] = static_cast<std::uint32_t>(ramAddress);
    }
    if (layout == Layout::High) {
        PracticeCoreSetRam(ram);
    }
    if (o.layout->layout == Layout::Nds) {
        for (int i = 0; i < 3; ++i) {
            StoreValue(ram, kNdsOffset + 4 * i, 4, 0xE7FFDEFF, Layout::Little);
        }
    }
    Game game(ram, o.layout->layout, o.autoLose);
    if (o.notDumpable && ::prctl(PR_SET_DUMPABLE, 0) != 0) {
        std::fprintf(stderr, "trawler-practice: cannot turn dumping off: %s\n",
                     std::strerror(errno));
        return 1;
    }
    std::fprintf(stderr,
                 "trawler-practice: pid %d, %s layout, RAM at 0x%llx (%zu bytes); "
                 "type \"status\" for values\n",
                 static_cast<int>(::getpid()), o.layout->name,
                 static_cast<unsigned long long>(ramAddress), o.ramSize);

    std::string pending;
    while (!g_stop) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, 100);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready > 0) {
            char chunk[512];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) {
                // Input closed: keep playing until a signal, as a game with no keyboard would.
                ::close(STDIN_FILENO);
                while (!g_stop) {
                    ::usleep(100000);
                    if (!o.paused) {
                        game.tick();
                    }
                }
                break;
            }
            pending.append(chunk, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!Command(line, game, o, ramAddress)) {
                    g_stop = 1;
                }
            }
        } else if (ready == 0 && !o.paused) {
            game.tick();
        }
    }
    std::fprintf(stderr, "trawler-practice: bye\n");
    return 0;
}
