// A chain never loses a committed step: damaged chain files, two runs on one folder, steps that
// fail half way and leftovers of interrupted steps.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>

#include "core/chain/chain_file.h"
#include "core/chain/search_chain.h"
#include "core/search/results_list.h"
#include "core/search/search_file.h"
#include "support/fake_chain_folder.h"
#include "support/file_size_limit.h"
#include "support/hook_fixture.h"
#include "support/temp_dir.h"

namespace {

// A fake emulator with a small RAM window and one dump folder shared by every chain made on it.
struct Folder : FakeChainFolder {
    explicit Folder(std::size_t ramSize = 0x100) : FakeChainFolder(ramSize) {}
    std::string chainFile() const { return folder() + kChainFileName; }
    std::unique_ptr<SearchChain> chain() {
        return std::make_unique<SearchChain>(h.session, h.ram, *settings);
    }
    // Every file of the folder but the lock, with its bytes.
    std::map<std::string, std::vector<std::uint8_t>> files() const {
        std::map<std::string, std::vector<std::uint8_t>> all;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            if (e.path().filename() != ".trawler.lock" && e.is_regular_file()) {
                all[e.path().filename().string()] = ReadBytes(e.path().string());
            }
        }
        return all;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& m : h.dialogs.shown) {
            texts.push_back(m.text);
        }
        return texts;
    }
};

std::string ReadText(const std::string& path) {
    const auto bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from << " not in " << text;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Damage to the chain file or its step files: the next step that goes on from the chain refuses,
// names the chain file and changes nothing; "New Search" starts over.
TEST(ChainSafety, DamagedChainIsRefusedUntilANewSearch) {
    const std::vector<std::pair<const char*, std::function<void(Folder&)>>> damages = {
        {"garbled", [](Folder& f) { WriteText(f.chainFile(), "tr@wler-ch%in 2\nste\n"); }},
        {"empty", [](Folder& f) { WriteText(f.chainFile(), ""); }},
        {"missing", [](Folder& f) { std::filesystem::remove(f.chainFile()); }},
        {"steps 9",
         [](Folder& f) {
             WriteText(f.chainFile(), Replace(ReadText(f.chainFile()), "steps 2", "steps 9"));
         }},
        {"selected 5",
         [](Folder& f) {
             WriteText(f.chainFile(), Replace(ReadText(f.chainFile()), "selected 2", "selected 5"));
         }},
        {"bit flipped",  // "selected 2" becomes "selected 0": still a well-formed line
         [](Folder& f) {
             WriteText(f.chainFile(), Replace(ReadText(f.chainFile()), "selected 2", "selected 0"));
         }},
        {"size missing",
         [](Folder& f) {
             WriteText(f.chainFile(), Replace(ReadText(f.chainFile()), "sizes 1 1", "sizes 1"));
         }},
        {"search file missing",
         [](Folder& f) { std::filesystem::remove(SearchFileName(f.folder(), 2)); }},
        {"chain file and step 1 missing",
         [](Folder& f) {
             std::filesystem::remove(f.chainFile());
             std::filesystem::remove(SearchFileName(f.folder(), 1));
         }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        Folder f;
        auto window = f.chain();
        f.ram[0x10] = 3;
        ASSERT_EQ(SearchStep(*window, SEARCH_KNOWN, 3), 1) << f.h.dialogs.lastText();
        ASSERT_EQ(SearchStep(*window, SEARCH_KNOWN, 3), 1) << f.h.dialogs.lastText();
        damage(f);
        const auto before = f.files();

        // The window, which still shows two steps, and a fresh run alike.
        EXPECT_EQ(SearchStep(*window, SEARCH_KNOWN, 3), 0);
        EXPECT_NE(f.h.dialogs.lastText().find(f.chainFile()), std::string::npos)
            << f.h.dialogs.lastText();
        EXPECT_EQ(f.files(), before);
        auto fresh = f.chain();
        EXPECT_FALSE(fresh->RestoreChain());
        EXPECT_NE(fresh->ChainProblem().find(f.chainFile()), std::string::npos);
        fresh->CompareWithLatest();
        f.h.dialogs.shown.clear();
        EXPECT_EQ(SearchStep(*fresh, SEARCH_KNOWN, 3), 0);
        EXPECT_NE(f.h.dialogs.lastText().find("cannot be used"), std::string::npos)
            << f.h.dialogs.lastText();
        EXPECT_EQ(f.files(), before);
        EXPECT_EQ(window->CmdUndoSearch(), 0);
        EXPECT_EQ(f.files(), before);

        window->SelectCompareTo(0);
        ASSERT_EQ(SearchStep(*window, SEARCH_KNOWN, 3), 1) << f.h.dialogs.lastText();
        EXPECT_EQ(window->Steps(), 1u);
        EXPECT_TRUE(f.chain()->RestoreChain());
    }
}

// The window goes on from the steps another run made or undid, instead of writing over them.
TEST(ChainSafety, EveryCommandGoesOnFromTheChainInTheFolder) {
    Folder f;
    f.ram[0x10] = 3;
    auto window = f.chain();
    ASSERT_EQ(SearchStep(*window, SEARCH_KNOWN, 3), 1);
    auto cli = f.chain();
    ASSERT_TRUE(cli->RestoreChain());
    ASSERT_EQ(SearchStep(*cli, SEARCH_KNOWN, 3), 1) << f.h.dialogs.lastText();
    const auto step2 = ReadBytes(SearchFileName(f.folder(), 2));

    window->SelectCompareTo(1);  // its newest step, as far as it knows
    ASSERT_EQ(SearchStep(*window, SEARCH_EQUAL), 1) << f.h.dialogs.lastText();
    EXPECT_EQ(window->Steps(), 3u);
    EXPECT_EQ(window->CompareToEntries().size(), 4u);
    EXPECT_EQ(window->LastSearch().CompareTo, 2u);
    EXPECT_EQ(ReadBytes(SearchFileName(f.folder(), 2)), step2);

    ASSERT_TRUE(cli->RestoreChain());
    ASSERT_EQ(cli->CmdUndoSearch(), 1);
    ASSERT_EQ(window->CmdUndoSearch(), 1);  // undoes step 2, the newest there is
    EXPECT_EQ(window->Steps(), 1u);
    ASSERT_TRUE(cli->RestoreChain());
    EXPECT_EQ(cli->Steps(), 1u);

    // A step the window selects that another run has undone is refused, not made up.
    auto other = f.chain();
    ASSERT_EQ(SearchStep(*window, SEARCH_KNOWN, 3), 1);
    ASSERT_EQ(SearchStep(*window, SEARCH_KNOWN, 3), 1);
    window->SelectCompareTo(2);
    window->SelectCompareTo(1);
    ASSERT_TRUE(other->RestoreChain());
    for (int undo = 0; undo < 3; ++undo) {
        ASSERT_EQ(other->CmdUndoSearch(), 1);
    }
    f.h.dialogs.shown.clear();
    EXPECT_EQ(SearchStep(*window, SEARCH_EQUAL), 0);
    EXPECT_NE(f.h.dialogs.lastText().find("Search 1 is no longer in the chain"), std::string::npos)
        << f.h.dialogs.lastText();
    EXPECT_EQ(window->Steps(), 0u);
}

// While a step runs, nothing else may change the chain: not an Undo, not another step.
TEST(ChainSafety, NothingChangesTheChainWhileAStepRuns) {
    Folder f(0x300000);
    auto window = f.chain();
    ASSERT_EQ(SearchStep(*window, SEARCH_INITIAL_DUMP), 1);
    auto cli = f.chain();
    ASSERT_TRUE(cli->RestoreChain());
    std::vector<int> during;
    PassControl control;
    control.step = [&] {
        if (during.empty()) {
            during.push_back(cli->CmdUndoSearch());
            during.push_back(SearchStep(*cli, SEARCH_EQUAL));
        }
    };
    ASSERT_EQ(SearchStep(*window, SEARCH_EQUAL, 0, control), 1) << f.h.dialogs.lastText();
    EXPECT_EQ(during, (std::vector<int>{0, 0}));
    for (const auto& text : f.messages()) {
        EXPECT_EQ(text.rfind("Another search is running in the dump folder", 0), 0u) << text;
    }
    EXPECT_EQ(f.messages().size(), 2u);
    ASSERT_TRUE(cli->RestoreChain());
    EXPECT_EQ(cli->Steps(), 2u);
}

// A step whose search file cannot be written (a full disk) leaves the earlier chain, its dumps
// included, as it was, and leaves no file of its own behind.
TEST(ChainSafety, AStepThatFailsHalfWayLeavesNoTrace) {
    Folder f;
    std::fill(f.ram.begin(), f.ram.end(), 0x11);
    auto chain = f.chain();
    ASSERT_EQ(SearchStep(*chain, SEARCH_INITIAL_DUMP), 1);
    const auto before = f.files();
    std::fill(f.ram.begin(), f.ram.end(), 0x22);
    // The count is handed out before the files are written: the step is not made yet.
    std::vector<std::uint64_t> counted;
    PassControl control;
    const std::string chainBefore = ReadText(f.chainFile());
    control.counted = [&](std::uint64_t count) {
        counted.push_back(count);
        EXPECT_EQ(ReadText(f.chainFile()), chainBefore);
        EXPECT_EQ(chain->Steps(), 1u);
    };
    {
        // The 256-byte dump fits, its 572-byte search file does not.
        FileSizeLimit full(400);
        EXPECT_EQ(SearchStep(*chain, SEARCH_INITIAL_DUMP, 0, control), 0);  // a new chain
        EXPECT_EQ(SearchStep(*chain, SEARCH_NOT_EQUAL, 0, control), 0);     // step 2
    }
    EXPECT_EQ(counted, (std::vector<std::uint64_t>{256, 256}));
    EXPECT_EQ(chain->ResultCounter(), 256u);  // step 1's, as before the failed steps
    EXPECT_FALSE(f.messages().empty());
    EXPECT_EQ(f.files(), before);
    auto again = f.chain();
    ASSERT_TRUE(again->RestoreChain());
    EXPECT_EQ(again->Steps(), 1u);
}

// A step or a load whose files cannot be put in place says which and why, and the chain stays as
// it was and usable.
TEST(ChainSafety, FilesThatCannotBePutInPlaceLeaveTheChainAsItWas) {
    for (const bool load : {false, true}) {
        SCOPED_TRACE(load ? "Load Search" : "a step");
        Folder f;
        auto chain = f.chain();
        f.ram[0x10] = 3;
        ASSERT_EQ(SearchStep(*chain, SEARCH_KNOWN, 3), 1);
        ASSERT_EQ(SearchStep(*chain, SEARCH_KNOWN, 3), 1);
        // Load Search of step 2 moves its dump to step 1's name.
        const std::string planted = DumpFileName(f.folder(), load ? 1 : 3);
        const auto dump1 = ReadBytes(DumpFileName(f.folder(), 1));
        std::filesystem::remove(planted);
        std::filesystem::create_directories(planted + "/inside");
        const std::string chainBefore = ReadText(f.chainFile());
        if (load) {
            f.h.dialogs.files.push_back(SearchFileName(f.folder(), 2));
            EXPECT_EQ(chain->CmdLoadSearch(1), 0);
        } else {
            EXPECT_EQ(SearchStep(*chain, SEARCH_KNOWN, 3), 0);
        }
        EXPECT_NE(f.h.dialogs.lastText().find(planted), std::string::npos)
            << f.h.dialogs.lastText();
        EXPECT_EQ(ReadText(f.chainFile()), chainBefore);
        EXPECT_EQ(chain->Steps(), 2u);
        std::filesystem::remove_all(planted);
        WriteBytes(DumpFileName(f.folder(), 1), dump1);
        auto fresh = f.chain();
        ASSERT_TRUE(fresh->RestoreChain()) << fresh->ChainProblem();
        ResultsList list;
        EXPECT_EQ(list.LoadResultsList(f.h.dialogs, f.folder(), 2), 1u) << f.h.dialogs.lastText();
        EXPECT_EQ(SearchStep(*chain, SEARCH_KNOWN, 3), 1) << f.h.dialogs.lastText();
        EXPECT_EQ(chain->Steps(), 3u);
    }
}

// The counter of a step that only dumped is its candidates, after Undo as after a restart.
TEST(ChainSafety, InitialDumpCountsTheSameAfterUndoAndRestart) {
    Folder f;
    auto chain = f.chain();
    ASSERT_EQ(SearchStep(*chain, SEARCH_INITIAL_DUMP), 1);
    ASSERT_EQ(SearchStep(*chain, SEARCH_EQUAL), 1);
    ASSERT_EQ(chain->CmdUndoSearch(), 1);
    auto restarted = f.chain();
    ASSERT_TRUE(restarted->RestoreChain());
    EXPECT_EQ(chain->ResultCounter(), std::optional<std::uint64_t>(0x100));
    EXPECT_EQ(restarted->ResultCounter(), chain->ResultCounter());
}

// What interrupted steps left is removed by the next command; files of running processes and
// files that are not the chain's stay.
TEST(ChainSafety, LeftoversOfInterruptedStepsAreRemoved) {
    Folder f;
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    const std::vector<std::string> leftovers = {"ram3.bin.part.tmp" + dead + "_0", "ram9.bin.part",
                                                "search4.bin.tmp" + dead + "_2",
                                                "trawler-chain.txt.tmp" + dead + "_1"};
    const std::vector<std::string> kept = {"notes.txt", "ram3.bin.part.tmp1_0"};
    for (const auto& name : leftovers) {
        WriteText(f.folder() + name, "x");
    }
    for (const auto& name : kept) {
        WriteText(f.folder() + name, "x");
    }
    ASSERT_EQ(SearchStep(*f.chain(), SEARCH_INITIAL_DUMP), 1) << f.h.dialogs.lastText();
    for (const auto& name : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(f.folder() + name)) << name;
    }
    for (const auto& name : kept) {
        EXPECT_TRUE(std::filesystem::exists(f.folder() + name)) << name;
    }
}

// A new chain's first step, once made, removes the files of the old chain's later steps; a new
// chain that fails leaves them.
TEST(ChainSafety, ANewChainRemovesTheOldChainsLaterSteps) {
    Folder f;
    auto chain = f.chain();
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(SearchStep(*chain, k == 0 ? SEARCH_INITIAL_DUMP : SEARCH_EQUAL), 1);
    }
    ASSERT_EQ(chain->CmdUndoSearch(), 1);  // step 4's files stay after an undo
    EXPECT_TRUE(std::filesystem::exists(SearchFileName(f.folder(), 4)));
    WriteText(f.folder() + "notes.txt", "x");
    {
        FileSizeLimit full(400);
        EXPECT_EQ(SearchStep(*chain, SEARCH_INITIAL_DUMP), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(DumpFileName(f.folder(), 3)));
    ASSERT_EQ(SearchStep(*chain, SEARCH_INITIAL_DUMP), 1);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : f.files()) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "ram1.bin", "ram1.map", "search1.bin",
                                               "search1.rank", "trawler-chain.txt"}));
}

// A run stopped after the chain file named its step, before the step's files were renamed: the
// next run finishes the step.
TEST(ChainSafety, AStepCommittedButNotRenamedIsFinished) {
    Folder f;
    f.ram[0x10] = 3;
    auto chain = f.chain();
    ASSERT_EQ(SearchStep(*chain, SEARCH_KNOWN, 3), 1);
    f.ram[0x10] = 4;
    ASSERT_EQ(SearchStep(*chain, SEARCH_KNOWN, 4), 1);
    for (const std::string& file :
         {DumpFileName(f.folder(), 2), MapFileName(f.folder(), 2), SearchFileName(f.folder(), 2)}) {
        std::filesystem::rename(file, file + ".part");
        WriteText(file, "an undone step's file");  // replaced by the staged one
    }
    WriteText(f.chainFile(), ChainFileText({2, 2, {1, 1}, 2, {}}));
    auto again = f.chain();
    ASSERT_TRUE(again->RestoreChain()) << again->ChainProblem();
    EXPECT_EQ(again->Steps(), 2u);
    ResultsList list;
    ASSERT_EQ(list.LoadResultsList(f.h.dialogs, f.folder(), 2), 1u) << f.h.dialogs.lastText();
    EXPECT_EQ(list.Page(0, 1)[0].Values, (std::vector<std::optional<std::uint64_t>>{4, 3}));
    EXPECT_EQ(ReadText(f.chainFile()), ChainFileText({2, 2, {1, 1}, 0, {}}));
}

// A step's dump is made durable only by the next command, so a computer that stops just after a
// step can leave that step's dump short or missing: the step is dropped with a message naming the
// file, whether the window reads the folder again or the next step does, and never compared with.
TEST(ChainSafety, ANewestStepWhoseDumpNeverReachedTheDiskIsDropped) {
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> losses = {
        {"short", [](const std::string& dump) { std::filesystem::resize_file(dump, 0x80); }},
        {"empty", [](const std::string& dump) { std::filesystem::resize_file(dump, 0); }},
        {"missing", [](const std::string& dump) { std::filesystem::remove(dump); }},
    };
    for (const auto& [name, lose] : losses) {
        for (const bool restore : {true, false}) {
            SCOPED_TRACE(std::string(name) + (restore ? ", RestoreChain" : ", next step"));
            Folder f;
            f.ram[0x10] = 3;
            auto chain = f.chain();
            ASSERT_EQ(SearchStep(*chain, SEARCH_KNOWN, 3), 1);
            f.ram[0x10] = 4;
            ASSERT_EQ(SearchStep(*chain, SEARCH_KNOWN, 4), 1);
            const std::string dump = DumpFileName(f.folder(), 2);
            lose(dump);
            auto again = f.chain();
            if (restore) {
                ASSERT_TRUE(again->RestoreChain()) << again->ChainProblem();
                EXPECT_EQ(again->Steps(), 1u);
            } else {
                again->CompareWithLatest();
                f.ram[0x10] = 5;
                ASSERT_EQ(SearchStep(*again, SEARCH_GREATER), 1) << f.h.dialogs.lastText();
                EXPECT_EQ(again->Steps(), 2u);  // step 1, then this one compared with it
                EXPECT_EQ(again->ResultCounter(), 1u);
            }
            ASSERT_EQ(f.messages().size(), 1u);
            EXPECT_NE(f.messages()[0].find(dump), std::string::npos) << f.messages()[0];
            EXPECT_NE(f.messages()[0].find("Step 2 was dropped from the chain"), std::string::npos)
                << f.messages()[0];
            if (restore) {
                EXPECT_FALSE(std::filesystem::exists(SearchFileName(f.folder(), 2)));
                EXPECT_EQ(ReadText(f.chainFile()), ChainFileText({1, 1, {1}, 0, {0}}));
            }
        }
    }
}

// A long-lived chain compares with the dump it kept in memory only while that dump's file is the
// one it saved: a step another run made over it is read from its file.
TEST(ChainSafety, KeptDumpAndBitsServeOnlyWhileTheirFilesAreUnchanged) {
    Folder f;
    f.ram[0x10] = 3;
    auto window = f.chain();
    ASSERT_EQ(SearchStep(*window, SEARCH_INITIAL_DUMP), 1);
    f.ram[0x10] = 5;
    auto other = f.chain();
    ASSERT_EQ(SearchStep(*other, SEARCH_INITIAL_DUMP), 1);  // a new chain, over step 1
    ASSERT_EQ(SearchStep(*window, SEARCH_EQUAL), 1) << f.h.dialogs.lastText();
    EXPECT_EQ(window->LastSearch().Number, 2u);
    EXPECT_EQ(window->ResultCounter(), 0x100u);  // 5 against 5, not against a stale 3

    // The window keeps step 1's one candidate; another run's step 1 has all the others.
    ASSERT_EQ(SearchStep(*window, SEARCH_KNOWN, 5), 1);
    window->SelectCompareTo(0);
    ASSERT_EQ(SearchStep(*window, SEARCH_KNOWN, 5), 1);
    ASSERT_EQ(window->ResultCounter(), 1u);
    other->SelectCompareTo(0);
    ASSERT_EQ(SearchStep(*other, SEARCH_KNOWN, 0), 1);
    window->CompareWithLatest();
    ASSERT_EQ(SearchStep(*window, SEARCH_EQUAL), 1) << f.h.dialogs.lastText();
    EXPECT_EQ(window->ResultCounter(), 0xFFu);
}

// Chain files of the first version (no check line) still go on.
TEST(ChainSafety, FirstVersionChainFilesStillRead) {
    Folder f;
    auto chain = f.chain();
    ASSERT_EQ(SearchStep(*chain, SEARCH_INITIAL_DUMP), 1);
    ASSERT_EQ(SearchStep(*chain, SEARCH_EQUAL), 1);
    WriteText(f.chainFile(), "trawler-chain 1\nsteps 2\nselected 2\nsizes 1 1\n");
    auto again = f.chain();
    ASSERT_TRUE(again->RestoreChain()) << again->ChainProblem();
    again->CompareWithLatest();
    ASSERT_EQ(SearchStep(*again, SEARCH_EQUAL), 1) << f.h.dialogs.lastText();
    EXPECT_EQ(again->Steps(), 3u);
}

// A lock that is a link is never followed; a lock or a dump that cannot be written says so.
TEST(ChainSafety, LockAndDumpFailuresSayWhatFailed) {
    {
        Folder f;
        const std::string target = f.dir.file("elsewhere");
        std::filesystem::create_symlink(target, f.folder() + ".trawler.lock");
        EXPECT_EQ(SearchStep(*f.chain(), SEARCH_INITIAL_DUMP), 0);
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_EQ(f.h.dialogs.lastText().rfind("Unable to open the lock file", 0), 0u)
            << f.h.dialogs.lastText();
    }
    {
        Folder f;
        std::filesystem::create_directory(f.folder() + ".trawler.lock");
        EXPECT_EQ(SearchStep(*f.chain(), SEARCH_INITIAL_DUMP), 0);
        EXPECT_EQ(f.h.dialogs.lastText().rfind("Unable to open the lock file", 0), 0u)
            << f.h.dialogs.lastText();
    }
    {
        Folder f;
        {
            FileSizeLimit full(100);  // not even the dump fits
            EXPECT_EQ(SearchStep(*f.chain(), SEARCH_INITIAL_DUMP), 0);
        }
        EXPECT_EQ(f.messages(),
                  (std::vector<std::string>{"Unable to write file (SaveFile,2) -- Error 27"}));
        EXPECT_FALSE(std::filesystem::exists(DumpFileName(f.folder(), 1)));
    }
}

}  // namespace
