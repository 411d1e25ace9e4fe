#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A copy of an emulator's program or library at to, the same but for its GNU build id (every
// byte of it inverted): another build as the build checks see it. Empty when made, else why not.
inline std::string CopyAsAnotherBuild(const std::filesystem::path& from,
                                      const std::filesystem::path& to) {
    std::ifstream in(from, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        return "cannot read " + from.string();
    }
    // The note's header: name size 4, description size 20, type 3 (NT_GNU_BUILD_ID), "GNU".
    static constexpr char kNote[] = "\x04\0\0\0\x14\0\0\0\x03\0\0\0GNU";
    const auto at = std::search(bytes.begin(), bytes.end(), kNote, kNote + sizeof kNote);
    if (at == bytes.end() || bytes.end() - at < static_cast<std::ptrdiff_t>(sizeof kNote) + 20) {
        return from.string() + " has no 20-byte GNU build id";
    }
    for (auto b = at + sizeof kNote; b != at + sizeof kNote + 20; ++b) {
        *b = static_cast<char>(~*b);
    }
    std::filesystem::create_directories(to.parent_path());
    std::ofstream out(to, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        return "cannot write " + to.string();
    }
    std::filesystem::permissions(to, std::filesystem::perms::owner_all);
    return "";
}
