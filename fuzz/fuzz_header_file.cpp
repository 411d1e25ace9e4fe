// Header files: the first input byte picks the header length the caller expects; whatever the
// file, the loader returns exactly the bytes after the header or refuses it.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/base/fileio.h"
#include "core/platform/scripted_dialogs.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t headerLength = data[0] * 3u;  // up to 765, past the 540 of a search file
    FuzzInputFile input(data + 1, size - 1);
    ScriptedDialogs dialogs;
    std::vector<std::uint8_t> body{1, 2, 3};
    std::vector<std::uint8_t> header;
    const std::size_t count = LoadFile(dialogs, body, input.path(), headerLength, &header);
    const std::size_t fileLength = size - 1;
    if (headerLength > fileLength) {
        if (count != 0 || dialogs.shown.size() != 1) {
            std::abort();
        }
        return 0;
    }
    const std::uint8_t* file = data + 1;
    if (count != fileLength - headerLength || body.size() != count ||
        !std::equal(header.begin(), header.end(), file, file + headerLength) ||
        !std::equal(body.begin(), body.end(), file + headerLength, file + fileLength)) {
        std::abort();
    }
    return 0;
}
