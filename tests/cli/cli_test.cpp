// trawler-cli as a user runs it, against the practice target.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

#include "core/chain/search_chain.h"
#include "core/hook/modules.h"
#include "core/platform/linux_process_memory.h"
#include "core/settings/preset_store.h"
#include "support/hook_fixture.h"
#include "support/practice_target.h"
#include "support/temp_dir.h"

namespace {

struct CliRun {
    int status;
    std::string out, err;
};

std::string Drain(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// The CLI copied into a folder of its own, so its Trw.cfg and dump folder are the test's.
class Cli {
  public:
    Cli() {
        program_ = dir_.file("trawler-cli");
        std::filesystem::copy_file(TRAWLER_CLI_PATH, program_);
    }
    const TempDir& dir() const { return dir_; }

    pid_t start(std::vector<std::string> args, int* out, int* err) {
        args.insert(args.begin(), program_);
        int o[2], e[2];
        EXPECT_EQ(::pipe2(o, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(e, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, o[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, e[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(o[1]);
        ::close(e[1]);
        *out = o[0];
        *err = e[0];
        return pid;
    }
    CliRun run(std::vector<std::string> args) {
        int out = -1, err = -1;
        const pid_t pid = start(std::move(args), &out, &err);
        CliRun r{};
        std::thread errReader([&] { r.err = Drain(err); });
        r.out = Drain(out);
        errReader.join();
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

  private:
    TempDir dir_;
    std::string program_;
};

std::string Preset(const char* file) {
    return std::string(TRAWLER_PRESET_FOLDER) + "/" + file;
}

TEST(Cli, LivesFoundFromTheCommandLine) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    CliRun r = cli.run({"hook", "--preset", Preset("practice-le.preset"), "--pid", pid, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"ram_base\": 268435456"), std::string::npos) << r.out;

    r = cli.run({"search", "known value", "3", "--size", "1", "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "step 1: 2 results\n");
    target.send("lose");
    r = cli.run({"search", "Known Value", "2", "--size", "1", "--pid", pid, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"step\": 2, \"results\": 1}\n");
    r = cli.run({"results", "--json", "--view", "dec"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"results\": 1, \"steps\": [2, 1], \"rows\": [{\"address\": 4096, \"values\": "
              "[\"2\", \"3\"]}]}\n");

    // The window goes on with the same chain.
    ConfigData settings{};
    (void)SetFieldText(settings.DumpFolder, cli.dir().file("Searches") + "/");
    FakeHook fake;
    SearchChain chain(fake.session, fake.ram, settings);
    ASSERT_TRUE(chain.RestoreChain());
    EXPECT_EQ(chain.Steps(), 2u);

    r = cli.run({"undo"});
    EXPECT_EQ(r.out, "step 1: 2 results\n");
    r = cli.run({"export", "--format", "codes", cli.dir().file("codes.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    r = cli.run({"read", "0x1000", "--size", "1", "--pid", pid});
    EXPECT_EQ(r.out, "0x02 2\n");
}

TEST(Cli, FreezeHoldsWhileTheGameChangesTheValue) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", Preset("practice-le.preset"), "--pid", pid}).status, 0);
    int out = -1, err = -1;
    const pid_t freezer = cli.start(
        {"write", "0x1000", "99", "--size", "1", "--freeze", "3", "--pid", pid}, &out, &err);
    bool held = false;
    for (int i = 0; i < 200 && !held; ++i) {
        target.send("lose");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        held = target.value("lives") == 99;
    }
    EXPECT_TRUE(held);
    int status = 0;
    ::waitpid(freezer, &status, 0);
    ::close(out);
    ::close(err);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    target.send("lose");
    EXPECT_EQ(target.value("lives"), 98u);
}

// A whole 64-bit process: addresses above 4 GiB are read and written in full.
TEST(Cli, WholeProcessAddressesAbove4GiB) {
    PracticeTarget target({"--layout", "high"});
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    std::vector<std::uint8_t> preset = ReadBytes(Preset("practice-le.preset"));
    ASSERT_GE(preset.size(), sizeof(struct Preset));
    const std::uint32_t full = 1;
    std::memcpy(preset.data() + offsetof(struct Preset, FullProcess), &full, 4);
    WriteBytes(cli.dir().file("full.preset"), preset);
    ASSERT_EQ(cli.run({"hook", "--preset", cli.dir().file("full.preset"), "--pid", pid}).status, 0);
    const std::uint64_t ram = target.value("ram");
    ASSERT_GT(ram, 0xFFFFFFFFu);
    char lives[32];
    std::snprintf(lives, sizeof lives, "0x%llX", static_cast<unsigned long long>(ram + 0x1000));
    CliRun r = cli.run({"write", lives, "42", "--size", "1", "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(target.value("lives"), 42u);
    r = cli.run({"read", lives, "--size", "1", "--pid", pid});
    EXPECT_EQ(r.out, "0x2A 42\n") << r.err;
}

// A "Pointer Path" preset file: hooked once, then every later command finds the RAM through
// Trw.cfg's extension block.
TEST(Cli, PointerPathPresetAcrossCommands) {
    PracticeTarget target({"--layout", "high"});
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    LinuxProcessMemory memory;
    const std::optional<std::uint64_t> core =
        ModuleBase(memory, target.pid(), "libtrawler-practice-core.so");
    ASSERT_TRUE(core);
    const PresetExt ext{RAMSTART_POINTER_PATH,
                        "libtrawler-practice-core.so",
                        target.value("core_slot") - *core,
                        {0}};
    ScriptedDialogs dialogs;
    struct Preset p {};
    ASSERT_EQ(ImportPreset(dialogs, p, Preset("practice-le.preset")), 1);
    MarkExtended(p);
    ASSERT_GT(ExportPreset(dialogs, p, cli.dir().file("high.preset"), &ext), 0u);

    CliRun r = cli.run({"hook", "--preset", cli.dir().file("high.preset"), "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    target.send("set 1000 1 2A");
    r = cli.run({"read", "0x1000", "--size", "1", "--pid", pid});
    EXPECT_EQ(r.out, "0x2A 42\n") << r.err;
    r = cli.run({"write", "0x1002", "777", "--size", "2", "--pid", pid});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(target.value("coins"), 777u);
}

// Every file of the dump folder but the lock, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> FolderFiles(const std::string& folder) {
    std::map<std::string, std::vector<std::uint8_t>> all;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().filename() != ".trawler.lock") {
            all[e.path().filename().string()] = ReadBytes(e.path().string());
        }
    }
    return all;
}

// A damaged chain is refused with a message naming its file and nothing changes; "--compare-to 0"
// is the way to start over.
TEST(Cli, DamagedChainIsRefusedUntilANewSearch) {
    PracticeTarget target;
    const std::string pid = std::to_string(target.pid());
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> damages = {
        {"garbled",
         [](const std::string& f) {
             WriteBytes(f + "trawler-chain.txt", {'?', '\n'});
         }},
        {"search file missing",
         [](const std::string& f) { std::filesystem::remove(f + "search2.bin"); }}};
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        Cli cli;
        const std::string folder = cli.dir().file("Searches") + "/";
        ASSERT_EQ(cli.run({"hook", "--preset", Preset("practice-le.preset"), "--pid", pid}).status,
                  0);
        ASSERT_EQ(cli.run({"search", "initial dump", "--size", "1", "--pid", pid}).status, 0);
        ASSERT_EQ(cli.run({"search", "equal to", "--size", "1", "--pid", pid}).status, 0);
        damage(folder);
        const auto before = FolderFiles(folder);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"search", "known value", "3", "--size", "1", "--pid", pid},
              std::vector<std::string>{"undo"}, std::vector<std::string>{"results"}}) {
            const CliRun r = cli.run(args);
            EXPECT_EQ(r.status, 1) << args[0];
            EXPECT_NE(r.err.find(folder + "trawler-chain.txt cannot be used"), std::string::npos)
                << r.err;
            EXPECT_EQ(FolderFiles(folder), before) << args[0];
        }
        const CliRun r = cli.run(
            {"search", "known value", "3", "--size", "1", "--compare-to", "0", "--pid", pid});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "step 1: 2 results\n");
    }
}

// While another run holds the dump folder (a step running in the window), no command that
// changes the chain goes ahead: not a search, not an undo, not a load.
TEST(Cli, NothingChangesTheChainWhileAnotherRunHoldsIt) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    const std::string folder = cli.dir().file("Searches") + "/";
    ASSERT_EQ(cli.run({"hook", "--preset", Preset("practice-le.preset"), "--pid", pid}).status, 0);
    ASSERT_EQ(cli.run({"search", "initial dump", "--size", "1", "--pid", pid}).status, 0);
    ASSERT_EQ(cli.run({"search", "equal to", "--size", "1", "--pid", pid}).status, 0);
    std::filesystem::copy_file(folder + "search1.bin", cli.dir().file("saved.bin"));
    const auto before = FolderFiles(folder);
    const int held = ::open((folder + ".trawler.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"search", "equal to", "--size", "1", "--pid", pid},
          std::vector<std::string>{"undo"},
          std::vector<std::string>{"load", cli.dir().file("saved.bin")}}) {
        const CliRun r = cli.run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_NE(r.err.find("Another search is running in the dump folder " + folder),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(FolderFiles(folder), before) << args[0];
    }
    ::close(held);
    const CliRun r = cli.run({"undo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("step 1: ", 0), 0u) << r.out;
}

TEST(Cli, BadArgumentsTouchNothing) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", Preset("practice-le.preset"), "--pid", pid}).status, 0);
    ASSERT_EQ(cli.run({"search", "initial dump", "--size", "4", "--pid", pid}).status, 0);
    const auto before = ReadBytes(cli.dir().file("Searches/search1.bin"));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"search", "bigger than", "3", "--pid", pid}, "unknown search type \"bigger than\""},
        {{"search", "known value", "300", "--size", "1", "--pid", pid},
         "\"300\" is no 1-byte value"},
        {{"search", "known value", "x7", "--size", "1", "--pid", pid}, "\"x7\" is no 1-byte value"},
        {{"search", "equal to", "--size", "4", "--compare-to", "5", "--pid", pid},
         "the chain has no step 5"},
        {{"search", "known value", "1", "--option", "ignore everything", "--pid", pid},
         "unknown option \"ignore everything\""},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
    };
    for (const Case& c : cases) {
        const CliRun r = cli.run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadBytes(cli.dir().file("Searches/search1.bin")), before);
    EXPECT_FALSE(std::filesystem::exists(cli.dir().file("Searches/search2.bin")));
    // The program's own refusals keep their texts and fail with 1.
    const CliRun r =
        cli.run({"search", "greater than", "--size", "4", "--compare-to", "0", "--pid", pid});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("You can't compare without an initial dump, asshole."), std::string::npos);
}

}  // namespace
