#include "cli/cli_help.h"

#include <cstdio>
#include <string_view>

#include "core/search/search_params.h"

const char* const kUsageText =
    "usage: trawler-cli COMMAND [ARGS] [OPTIONS]    (trawler-cli COMMAND --help for one)\n"
    "\n"
    "  processes [--json]                 list running programs\n"
    "  hook --preset NAME|FILE [--add]    make a stored preset or a preset file the working one,\n"
    "                                     find its process and its RAM (--add: store the file's)\n"
    "  presets [--json]                   list the stored presets' names\n"
    "  presets make NAME --exe PROGRAM (--full-process | --from NAME|FILE) [--system NAME]\n"
    "         [--ram-size X]              store a new preset and make it the working one\n"
    "  search TYPE [VALUE [VALUE2]] [--size 1|2|4|8] [--signed] [--or-equal]\n"
    "         [--new | --compare-to K] [--option NAME[=V1[,V2]]]...\n"
    "                                     dump the RAM and run the next step of the chain\n"
    "  dump FILE                          dump the RAM to FILE (Dump Only)\n"
    "  undo                               drop the last step of the chain\n"
    "  load FILE                          continue a chain from a search file\n"
    "  results [--page N] [--rows R] [--view hex|dec|sdec|float]\n"
    "  export FILE [--format hex|dec|sdec|float|codes] [--column K]\n"
    "  read ADDR [--size 1|2|4|8]         read at a console address\n"
    "  write ADDR VALUE [--size 1|2|4|8] [--freeze SECONDS [--every MS]]\n"
    "  cheats DBFILE [--list] [--enable NAME]... [--for SECONDS]\n"
    "  cheats import FILE --system NAME DBFILE [--form FORM] [--game NAME]\n"
    "  cheats export DBFILE FILE [--form FORM] [--ticked] [--rom ROM]\n"
    "  cheats add DBFILE NAME CODE... [--system NAME]\n"
    "  paths find ADDR CONSOLE_ADDR [--system NAME] [--levels N] [--max-offset X] [--out FILE]\n"
    "  paths check FILE [ADDR CONSOLE_ADDR]\n"
    "  paths preset FILE INDEX [--ram-size X] [--add]\n"
    "  pointers CONSOLE_ADDR [--levels N] [--max-offset X] [--out FILE]\n"
    "                                     the game's own pointers to a value in console RAM\n"
    "  pointers check CONSOLE_ADDR        keep those that lead to where the value is now\n"
    "  pointers code INDEX VALUE [--size 1|2|4]\n"
    "                                     a code that writes VALUE through path INDEX\n"
    "\n"
    "Commands that reach the emulator take --pid N (default: the process the last hook chose,\n"
    "while it runs, else the one running process of the working preset's executable); hook,\n"
    "search, undo, load, results, read, processes, presets, paths and pointers take --json.\n"
    "\n"
    "ADDR, CONSOLE_ADDR and X are hexadecimal, with or without 0x, as every address this program\n"
    "prints: 02010010 and 0x02010010 are the same. An ADDR is the console's own address or an\n"
    "offset into its RAM (with \"Full Process\", a process address).\n"
    "VALUE is decimal (a leading - for a negative one), 0x-prefixed hexadecimal, or with a point\n"
    "a float (--size 4) or a double (--size 8); a value that does not fit --size is refused.\n"
    "--size is 1 for search, 4 for read and write.\n"
    "\n"
    "Trw.cfg, its working preset and the dump folder are the window's. Exit status: 0 done,\n"
    "1 failed (stderr says why), 2 bad arguments (nothing was done).\n";

namespace {

struct Help {
    std::string_view command;
    const char* text;
};

constexpr Help kHelp[] = {
    {"processes",
     "usage: trawler-cli processes [--json]\n\nLists the running programs: process id, name, "
     "resident size, path.\n"},
    {"hook",
     "usage: trawler-cli hook --preset NAME|FILE [--add] [--pid N] [--json]\n\n"
     "Makes a stored preset (by its name) or a preset file the working preset, hooks its process\n"
     "(--pid, or the one running process of its executable: when several run, they are listed\n"
     "and none is hooked) and finds its RAM; Trw.cfg keeps the preset and trawler-cli.hook beside\n"
     "it the process for the next commands, until it ends. Prints the RAM's place, the bytes a\n"
     "dump takes (for \"Full Process\", the process's writable memory), byte order and system.\n"
     "A refused hook changes nothing.\n"
     "  --add   keep the file's preset in the stored list too (over a stored preset of the same\n"
     "          name), so later commands can name it\n"},
    {"presets",
     "usage: trawler-cli presets [--json]\n"
     "       trawler-cli presets make NAME --exe PROGRAM (--full-process | --from NAME|FILE)\n"
     "                                    [--system NAME] [--ram-size X]\n\n"
     "Lists the names of the stored presets, which hook --preset takes.\n"
     "make: stores a new preset NAME in the first free slot (as the Hook tab's \"Add Preset\")\n"
     "  and makes it the working preset. --exe is the process name, or the program's path (then\n"
     "  the Program Path too). --full-process searches all the process's writable memory\n"
     "  (system pc unless --system); --from starts from a stored preset or a preset file.\n"
     "  --system (pc, n64, psx, ps2, gba-wram, gba-iram, nds) and --ram-size (hexadecimal highest\n"
     "  offset) change those fields. A NAME a stored preset has already is refused.\n"},
    {"dump", "usage: trawler-cli dump FILE [--pid N]\n\nDumps the RAM to FILE, as Dump Only.\n"},
    {"undo", "usage: trawler-cli undo [--json]\n\nDrops the last step of the chain.\n"},
    {"load", "usage: trawler-cli load FILE [--json]\n\nContinues a chain from a search file.\n"},
    {"results",
     "usage: trawler-cli results [--page N] [--rows R] [--view hex|dec|sdec|float] [--json]\n\n"
     "Shows a page of the results (page 0, 20 rows, hex by default), the newest step first.\n"},
    {"export",
     "usage: trawler-cli export FILE [--format hex|dec|sdec|float|codes] [--column K]\n\n"
     "Writes every result to FILE (hex by default): all columns, or column K (0 is the newest\n"
     "step, the default for codes). codes: whole code lines in the notation of the working\n"
     "preset's system, which cheats add takes.\n"},
    {"read",
     "usage: trawler-cli read ADDR [--size 1|2|4|8] [--pid N] [--json]\n\n"
     "Reads a value (4 bytes by default) at ADDR, hexadecimal with or without 0x: the console's\n"
     "address or an offset into its RAM. Prints it in hexadecimal and decimal.\n"},
    {"write",
     "usage: trawler-cli write ADDR VALUE [--size 1|2|4|8] [--freeze SECONDS [--every MS]]\n"
     "                         [--pid N]\n\n"
     "Writes VALUE (4 bytes by default) at ADDR (hexadecimal, with or without 0x). VALUE is\n"
     "decimal, 0x-prefixed hexadecimal, or with a point a float/double; it must fit the size.\n"
     "  --freeze SECONDS  keep writing it for that long, at the Results page's Activation Speed\n"
     "                    (Trw.cfg; 100 ms when it is Off)\n"
     "  --every MS        write every MS milliseconds instead\n"},
    {"cheats",
     "usage: trawler-cli cheats DBFILE [--list | [--enable NAME]... [--for SECONDS]] [--pid N]\n\n"
     "Applies the enabled codes of a cheat database once, or at the Cheat page's Write Speed for\n"
     "SECONDS; fails when the emulator ends meanwhile. --list shows the codes.\n\n"
     "usage: trawler-cli cheats import FILE --system NAME DBFILE [--form FORM] [--game NAME]\n"
     "       trawler-cli cheats export DBFILE FILE [--form FORM] [--ticked] [--rom ROM]\n"
     "       trawler-cli cheats add DBFILE NAME CODE... [--system NAME]\n\n"
     "import: adds the codes of an emulator's cheat file to DBFILE (made when missing) as codes\n"
     "  of --system (pc, n64, psx, ps2, gba-wram, gba-iram, nds): all that can run here, or none.\n"
     "  Codes that cannot are listed with the reason. FORM (retroarch, mupen64plus, pcsxr, mgba)\n"
     "  is read from the file when not given; --game picks one game of a mupen64plus file by its\n"
     "  gn or crc line.\n"
     "export: writes DBFILE's codes (--ticked: the ticked ones) as FORM (default retroarch, a\n"
     "  .cht); codes the emulator would not run alike are left out with the reason. A mupen64plus\n"
     "  file names its game by the ROM's header: --rom gives the ROM.\n"
     "add: adds code NAME to DBFILE, its lines (one CODE each, or several lines in one) read as\n"
     "  the Cheat page's \"Set Code\" reads them, in the notation of the database's system "
     "(export\n"
     "  --format codes writes it). A new DBFILE needs --system; a NAME it holds is refused.\n"},
    {"paths",
     "usage: trawler-cli paths find ADDR CONSOLE_ADDR [--system NAME] [--levels N]\n"
     "                               [--max-offset X] [--out FILE] [--pid N] [--json]\n"
     "       trawler-cli paths check FILE [ADDR CONSOLE_ADDR] [--pid N] [--json]\n"
     "       trawler-cli paths preset FILE INDEX [--ram-size X] [--add] [--json]\n\n"
     "The Hook tab's \"Find pointer paths\" for an emulator whose RAM moves at every start.\n"
     "find: ADDR is a value's process address (found with a \"Full Process\" preset), "
     "CONSOLE_ADDR\n"
     "  the address the game uses for it, both hexadecimal; --system (pc, n64, psx, ps2, "
     "gba-wram,\n"
     "  gba-iram, nds; default the working preset's) says how to read CONSOLE_ADDR. Lists the\n"
     "  paths of up to N pointers (3) with offsets up to X (1000) from a module to the RAM start,\n"
     "  kept in FILE (default pointer-paths.txt in the dump folder), a text file.\n"
     "check: after a restart of the emulator, keeps in FILE the paths that still lead to one\n"
     "  common RAM start (or to the one ADDR CONSOLE_ADDR give anew).\n"
     "preset: makes path INDEX of FILE the working preset's RAM start (\"Pointer Path\", Full\n"
     "  Process off), with RAM Size X (hexadecimal highest offset) when given; --add stores it.\n"},
    {"pointers",
     "usage: trawler-cli pointers CONSOLE_ADDR [--levels N] [--max-offset X] [--out FILE]\n"
     "                            [--pid N] [--json]\n"
     "       trawler-cli pointers check CONSOLE_ADDR [--pid N] [--json]\n"
     "       trawler-cli pointers code INDEX VALUE [--size 1|2|4] [--pid N]\n\n"
     "For data the game allocates, which moves with every level or boot: the pointers the game\n"
     "keeps to it, read in the console's RAM now.\n"
     "pointers: lists the paths of up to N pointers (3), each leading up to X (1000) bytes\n"
     "  before CONSOLE_ADDR, fewest pointers and smallest offsets first; they are kept in\n"
     "  trawler-console-pointers.txt in the dump folder (and FILE).\n"
     "check: once the value has moved (found again with a search), keeps the paths that lead to\n"
     "  its new CONSOLE_ADDR; a few moves leave the game's own.\n"
     "code: the Gameboy DS or Playstation 2 code (type 6) that writes VALUE (--size bytes, 4 by\n"
     "  default) through path INDEX, a path of one pointer; the code is run on the RAM first.\n"},
};

const char* const kSearchHelp =
    "usage: trawler-cli search TYPE [VALUE [VALUE2]] [--size 1|2|4|8] [--signed] [--or-equal]\n"
    "                          [--new | --compare-to K] [--option NAME[=V1[,V2]]]... [--pid N]\n"
    "                          [--json]\n\n"
    "Dumps the RAM and runs the next step of the chain, comparing with the last step (or step K).\n"
    "  --size       bytes of a value: 1 (the default), 2, 4 or 8\n"
    "  --new        start a new chain (the same as --compare-to 0); \"Initial Dump\" needs it\n"
    "               while a chain exists\n"
    "  --signed, --or-equal   the options \"Signed\" and \"Or Equal To\"\n"
    "  --option     tick an extended option; V1 and V2 are values, as VALUE (addresses for\n"
    "               the search area)\n\n"
    "TYPE and NAME are the window's texts, matched without case; \"<value>\" and a closing\n"
    "\"(...)\" note may be left out (\"greater than by\", \"i forgot\"). VALUE is decimal,\n"
    "0x-prefixed hexadecimal, or with a point a float (--size 4) or double (--size 8); it must\n"
    "fit --size. Wildcards take hexadecimal digits and * (\"1*\").\n";

const char* ValuesText(int n) {
    return n == 0 ? "" : n == 1 ? "VALUE" : "LOW HIGH";
}

}  // namespace

bool PrintCommandHelp(const std::string& command) {
    if (command == "search") {
        std::fputs(kSearchHelp, stdout);
        std::printf("\nTypes:\n");
        for (const TypeChoice& t : kSearchTypes) {
            const int n = t.Values;
            std::printf(n ? "  %-48s %s\n" : "  %s\n", std::string(t.Text).c_str(), ValuesText(n));
        }
        std::printf("\nOptions (--option):\n");
        for (const ExOptionRow& r : kExOptions) {
            std::printf("  %s%s\n", std::string(r.Text).c_str(),
                        r.Values == ExValues::None  ? ""
                        : r.Values == ExValues::One ? "=V"
                                                    : "=LOW,HIGH");
        }
        return true;
    }
    for (const Help& h : kHelp) {
        if (h.command == command) {
            std::fputs(h.text, stdout);
            return true;
        }
    }
    return false;
}
