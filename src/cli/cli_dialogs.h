#pragma once

#include <cstdio>
#include <deque>

#include "core/platform/user_dialogs.h"

// The command line's dialogs: messages go to stderr with their caption, file questions are
// answered by the paths given as arguments, and nothing ever waits for a person.
class CliDialogs : public UserDialogs {
  public:
    std::deque<std::string> Files;
    int Shown = 0;
    bool Silent = false;  // for a look whose failure the caller handles

    MsgAnswer message(std::string_view caption, std::string_view text, MsgButtons) override {
        if (Silent)
            return MsgAnswer::Cancel;
        ++Shown;
        std::fprintf(stderr, "trawler-cli: %.*s: %.*s\n", static_cast<int>(caption.size()),
                     caption.data(), static_cast<int>(text.size()), text.data());
        return MsgAnswer::Cancel;
    }
    std::optional<std::string> openFile(FileKind = FileKind::Any) override { return next(); }
    std::optional<std::string> saveFile(FileKind = FileKind::Any) override { return next(); }
    std::optional<std::string> browseFolder() override { return std::nullopt; }
    std::optional<std::uint32_t> pressKey() override { return std::nullopt; }

  private:
    std::optional<std::string> next() {
        if (Files.empty()) {
            return std::nullopt;
        }
        std::string f = Files.front();
        Files.pop_front();
        return f;
    }
};
