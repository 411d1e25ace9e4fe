/*
 * Both commands read back the saved search chain and its results: one prints a page of them, the
 * other writes them all to a file. LoadResults restores the chain kept for the settings, refuses
 * one with no steps, and loads the results list for the chain's steps. --view and --format names
 * map to menu command IDs, which pick how FormatResValue and ExportResults render each value. The
 * columns are the chain's steps, in the order StepNumbers gives.
 */
#include "cli/commands.h"

#include <cstdio>
#include <map>

#include "cli/output.h"
#include "cli/session.h"
#include "cli/stop_signal.h"
#include "core/base/values.h"
#include "core/chain/search_chain.h"
#include "core/results/export.h"
#include "core/search/results_list.h"

namespace {

// A chain that cannot be restored, or has no steps, fails. Its own ChainProblem text is preferred
// over the generic message.
bool LoadResults(Session& s, ResultsList& list) {
    SearchChain chain(*s.hook, *s.ram, *s.settings);
    if (!chain.RestoreChain() || chain.Steps() == 0) {
        if (!chain.ChainProblem().empty()) {
            s.dialogs.error(chain.ChainProblem());
        } else {
            std::fprintf(stderr, "trawler-cli: no search chain in %s\n", chain.Folder().c_str());
        }
        return false;
    }
    // Succeeds on a positive count, or on a list marked loaded even with no rows.
    return list.LoadResultsList(s.dialogs, chain.Folder(), chain.Steps()) > 0 || list.loaded();
}

}  // namespace

int CmdResults(Session& s, const Args& args) {
    // Each view name maps to the menu command ID that FormatResValue uses to render values.
    const std::map<std::string, std::uint32_t> views = {{"hex", IDM_VIEW_HEX},
                                                        {"dec", IDM_VIEW_DEC_UNSIGNED},
                                                        {"sdec", IDM_VIEW_DEC_SIGNED},
                                                        {"float", IDM_VIEW_FLOAT}};
    const auto view = views.find(args.get("--view", "hex"));
    if (view == views.end())
        return Usage("--view must be hex, dec, sdec or float");
    // page counts from 0. The largest product, 2^40 pages times 1000000 rows, is about 1.1e18,
    // which still fits a signed 64-bit value.
    std::uint64_t page = 0, rows = 20;
    std::string error;
    if (!OptCount(args, "--page", 0, std::uint64_t{1} << 40, page, error) ||
        !OptCount(args, "--rows", 1, 1000000, rows, error)) {
        return Usage(error);
    }
    ResultsList list;
    if (!LoadResults(s, list))
        return kFailed;
    // ResPageFirst gives the first row of the page, or nothing; then no rows are shown. The counts
    // are still printed.
    const auto first = ResPageFirst(static_cast<std::int64_t>(page * rows), list.MaxResNum(), rows);
    const auto shown = first ? list.Page(static_cast<std::uint64_t>(*first), rows)
                             : std::vector<ResultsList::Row>{};
    // The JSON form prints every column and ignores UnlistedNote, unlike the text form.
    if (args.has("--json")) {
        std::printf("{\"results\": %llu, \"steps\": [",
                    static_cast<unsigned long long>(list.MaxResNum()));
        for (std::size_t k = 0; k < list.StepNumbers().size(); ++k) {
            std::printf("%s%u", k ? ", " : "", list.StepNumbers()[k]);
        }
        std::printf("], \"rows\": [");
        for (std::size_t r = 0; r < shown.size(); ++r) {
            std::printf("%s{\"address\": %llu, \"values\": [", r ? ", " : "",
                        static_cast<unsigned long long>(shown[r].Address));
            for (std::size_t k = 0; k < shown[r].Values.size(); ++k) {
                std::printf("%s%s", k ? ", " : "",
                            Json(FormatResValue(view->second, list.ValueSize(), shown[r].Values[k]))
                                .c_str());
            }
            std::printf("]}");
        }
        std::printf("]}\n");
        return kOk;
    }
    std::printf("%llu results\n", static_cast<unsigned long long>(list.MaxResNum()));
    // When the list has a note, the text form prints only the count and the note, with no table.
    if (const std::string note = UnlistedNote(list); !note.empty()) {
        std::printf("%s\n", note.c_str());
        return kOk;
    }
    // The header has one column per step number, matching the value columns of each row.
    std::printf("Address ");
    for (unsigned step : list.StepNumbers())
        std::printf(" %8u", step);
    std::printf("\n");
    for (const auto& row : shown) {
        std::printf("%s", AddressText(row.Address).c_str());
        for (const auto& v : row.Values) {
            std::printf(" %8s", FormatResValue(view->second, list.ValueSize(), v).c_str());
        }
        std::printf("\n");
    }
    return kOk;
}

int CmdExport(Session& s, const Args& args) {
    const std::map<std::string, std::uint32_t> kinds = {{"hex", IDM_EXPORT_HEX_ALL},
                                                        {"dec", IDM_EXPORT_DEC_UNSIGNED_ALL},
                                                        {"sdec", IDM_EXPORT_DEC_SIGNED_ALL},
                                                        {"float", IDM_EXPORT_FLOAT_ALL},
                                                        {"codes", IDM_EXPORT_CODES_ALL}};
    // "codes" exports codes rather than values, and takes one value column.
    const auto kind = kinds.find(args.get("--format", "hex"));
    if (kind == kinds.end())
        return Usage("--format must be hex, dec, sdec, float or codes");
    std::uint64_t column = 0;
    std::string error;
    // --column counts from 0, the newest step. It is checked against the real column count only
    // after loading.
    if (!OptCount(args, "--column", 0, 99, column, error))
        return Usage(error);
    ResultsList list;
    if (!LoadResults(s, list))
        return kFailed;
    const std::size_t columns = list.StepNumbers().size();
    // With 3 steps, --column takes 0 to 2, and 3 is refused.
    if (args.has("--column") && column >= columns) {
        return Usage("the results have " + std::to_string(columns) +
                     " columns: --column takes 0 (the newest step) to " +
                     std::to_string(columns - 1));
    }
    // Every column unless one is chosen; codes take one value, the newest step's by default.
    const int chosen = args.has("--column") || kind->second == IDM_EXPORT_CODES_ALL
                           ? static_cast<int>(column)
                           : -1;
    // A signal sets the stop flag that ExportResults is given, so a long export can be cut short.
    StopOnSignal stop;
    const std::uint64_t n =
        ExportResults(s.dialogs, list, chosen, kind->second, s.preset().GameSystem,
                      args.positional[0], stop.stopped());
    // No rows written from a non-empty list is failure, after ExportResults has shown its message.
    // An empty list prints "0 results written" and succeeds.
    if (n == 0 && list.MaxResNum() != 0)
        return kFailed;  // after the message
    std::printf("%llu results written to %s\n", static_cast<unsigned long long>(n),
                args.positional[0].c_str());
    return kOk;
}
