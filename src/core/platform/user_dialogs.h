#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Everything the program asks of the user goes through this seam, so the logic never touches a
// widget and tests can script the answers and read back every message text.

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };
// What a file dialog offers first, before all files.
enum class FileKind { Any, Preset, CodeDatabase, Dump };

class UserDialogs {
  public:
    virtual ~UserDialogs() = default;

    virtual MsgAnswer message(std::string_view caption, std::string_view text,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
    // Each returns nothing when the user cancels.
    virtual std::optional<std::string> openFile(FileKind kind = FileKind::Any) = 0;
    virtual std::optional<std::string> saveFile(FileKind kind = FileKind::Any) = 0;
    virtual std::optional<std::string> browseFolder() = 0;
    // Virtual-key code of the key the user pressed.
    virtual std::optional<std::uint32_t> pressKey() = 0;
    // A line of text the user types, starting from initial; nothing when cancelled. A front end
    // with no one to ask answers as a cancel.
    virtual std::optional<std::string> askText(std::string_view caption, std::string_view prompt,
                                               std::string_view initial) {
        (void)caption, (void)prompt, (void)initial;
        return std::nullopt;
    }

    // The usual failure report: caption "Error", an OK button.
    void error(std::string_view text) { message("Error", text, MsgButtons::Ok); }
};
