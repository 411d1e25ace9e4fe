#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Everything the program asks of the user goes through this seam, so the logic never touches a
// widget and tests can script the answers and read back every message text.

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };
// What a file dialog offers first, before all files.
enum class FileKind { Any, Preset, CodeDatabase, Dump, CheatFile, SearchFile };

// A form a file can be saved in: the name its filter shows and the extension a name without one
// is given (WithExtension).
struct SaveForm {
    std::string name;
    std::string extension;
};
// What the user chose in a save dialog that offers forms.
struct SaveChoice {
    std::string path;
    std::size_t form = 0;  // of the forms offered
    bool checked = false;  // the dialog's check box
};

class UserDialogs {
  public:
    virtual ~UserDialogs() = default;

    virtual MsgAnswer message(std::string_view caption, std::string_view text,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
    // Each returns nothing when the user cancels.
    virtual std::optional<std::string> openFile(FileKind kind = FileKind::Any) = 0;
    virtual std::optional<std::string> saveFile(FileKind kind = FileKind::Any) = 0;
    virtual std::optional<std::string> browseFolder() = 0;
    // A save dialog with a name filter for each form and, when checkBox is not empty, a check
    // box of that text, ticked at first when checked. Where no form can be shown, the first.
    virtual std::optional<SaveChoice> saveFileAs(const std::vector<SaveForm>& forms,
                                                 std::string_view checkBox, bool checked) {
        (void)forms;
        (void)checkBox;
        std::optional<std::string> path = saveFile(FileKind::Any);
        if (!path) {
            return std::nullopt;
        }
        return SaveChoice{std::move(*path), 0, checked};
    }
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
