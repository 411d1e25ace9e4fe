/*
 * Builds a chain of search steps in a temporary folder for tests. Each call to step writes one
 * step's dump, optionally its map, and a search file whose header points at both. All steps share
 * the folder and the dialogs object, so a test calls step for each step number it needs and then
 * loads the chain from the same folder.
 */
#pragma once

#include <cstring>
#include <vector>

#include "core/base/fixed_text.h"
#include "core/platform/scripted_dialogs.h"
#include "core/search/pass.h"
#include "core/search/search_file.h"
#include "support/temp_dir.h"

// A chain on disk: step s has dump ram<s>.bin and search file search<s>.bin, and the map
// ram<s>.map in the form asked for.
struct ChainFiles {
    TempDir dir;
    ScriptedDialogs dialogs;
    std::string folder = dir.path().string() + "/";

    // ResultCount is written as given and is not counted from bits, so a caller can make them
    // disagree on purpose. With MAP_NONE, MapPath stays empty and HasMap keeps its zeroed value.
    void step(unsigned s, const std::vector<std::uint8_t>& dump, std::uint32_t size,
              const std::vector<std::uint8_t>& bits, std::uint32_t count,
              std::uint8_t mapForm = MAP_NONE) {
        WriteBytes(DumpFileName(folder, s), dump);
        DumpInfo h{};
        ASSERT_TRUE(SetFieldText(h.DumpPath, DumpFileName(folder, s)));
        if (mapForm != MAP_NONE) {
            ASSERT_TRUE(SetFieldText(h.MapPath, MapFileName(folder, s)));
            std::vector<std::uint8_t> bytes;
            // The wide form is written as 64-bit words and the other as 32-bit words, both as raw
            // native-order bytes.
            if (mapForm == MAP_WIDE) {
                // One region above 4 GiB, one below.
                const std::uint64_t map[] = {0x0, 0x7FFF00000000, 0x10, 0x10, 0x12345678, 0x10};
                bytes.resize(sizeof map);
                std::memcpy(bytes.data(), map, sizeof map);
            } else {
                const std::uint32_t map[] = {0x0, 0x10000000, 0x10, 0x10, 0x20000000, 0x8};
                bytes.resize(sizeof map);
                std::memcpy(bytes.data(), map, sizeof map);
            }
            WriteBytes(MapFileName(folder, s), bytes);
            h.HasMap = mapForm;
        }
        h.ValueSize = size;
        h.DumpSize = static_cast<std::uint32_t>(dump.size());
        h.ResultCount = count;
        // ASSERT in a helper returns only from step; the calling test keeps running unless it
        // checks for a fatal failure. A hand-made bit array of the wrong length stops here, before
        // any search file is written.
        ASSERT_EQ(BitArrayLength(dump.size(), size), bits.size());
        ASSERT_GT(SaveSearchFile(dialogs, SearchFileName(folder, s), h, bits), 0u);
    }
};
