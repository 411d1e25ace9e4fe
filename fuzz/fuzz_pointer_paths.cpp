// Pointer paths files: any text is either read whole or refused with a reason, and what is read
// is written back as a file that reads the same.
#include <cstdlib>
#include <string_view>

#include "core/hook/pointer_paths_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PointerPathsFile file;
    file.FoundIn = -1;
    const std::string why = ReadPointerPathsText(text, file);
    if (!why.empty()) {
        if (file.FoundIn != -1 || !file.Paths.empty()) {
            std::abort();  // a refusal changed the file
        }
        return 0;
    }
    PointerPathsFile again;
    if (!ReadPointerPathsText(PointerPathsText(file), again).empty() ||
        !(again.Paths == file.Paths) || again.RamStart != file.RamStart ||
        again.FoundIn != file.FoundIn || again.ConsoleAddress != file.ConsoleAddress) {
        std::abort();
    }
    return 0;
}
