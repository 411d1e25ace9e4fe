/*
 * Test helper that fills a RamInfoData for one search step from byte vectors, either holding the
 * dumps in memory or writing them to files and opening them, and reads back which result bits a
 * step leaves set. setUp must run before a step is tested and can be called again, since it frees
 * the previous state first.
 */
#pragma once

#include <cstdio>
#include <vector>

#include "core/hook/dump.h"
#include "core/search/pass.h"
#include "support/temp_dir.h"

// The working state of a step over dumps given as bytes, held in memory or in files.
struct StepFixture {
    TempDir dir;
    RamInfoData RamInfo;

    void setUp(const std::vector<std::uint8_t>& newDump, const std::vector<std::uint8_t>* oldDump,
               std::uint32_t size, std::uint32_t accessMode,
               const std::vector<std::uint8_t>* bits = nullptr) {
        // Frees the previous setUp's data and open files so a reused fixture starts empty.
        FreeRamInfo(RamInfo);
        RamInfo.AccessMode = accessMode;
        RamInfo.New.DumpSize = static_cast<std::uint32_t>(newDump.size());
        RamInfo.New.ValueSize = size;
        if (oldDump) {
            RamInfo.Old.DumpSize = static_cast<std::uint32_t>(oldDump->size());
        }
        if (accessMode == ACCESSMODE_ARRAY) {
            RamInfo.NewData.assign(newDump.begin(), newDump.end());
            RamInfo.NewData.push_back(0);  // the dump's spare byte
            if (oldDump) {
                RamInfo.OldData.assign(oldDump->begin(), oldDump->end());
            }
        } else {
            WriteBytes(dir.file("new.bin"), newDump);
            RamInfo.NewFile.reset(std::fopen(dir.file("new.bin").c_str(), "rb"));
            if (oldDump) {
                WriteBytes(dir.file("old.bin"), *oldDump);
                RamInfo.OldFile.reset(std::fopen(dir.file("old.bin").c_str(), "rb"));
            }
        }
        // Without given bits every candidate of newDump at this value size starts set.
        RamInfo.Results = bits ? *bits : AllCandidates(newDump.size(), size);
    }

    std::vector<std::uint64_t> setBits() const {
        std::vector<std::uint64_t> out;
        // Bit i is bit i % 8 of byte i / 8, low bit first, so index 9 is bit 1 of byte 1.
        for (std::uint64_t i = 0; i < RamInfo.Results.size() * 8; ++i) {
            if ((RamInfo.Results[i / 8] >> (i % 8)) & 1) {
                out.push_back(i);
            }
        }
        return out;
    }
};
