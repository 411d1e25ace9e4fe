#pragma once

#include <deque>
#include <vector>

#include "core/platform/user_dialogs.h"

// A UserDialogs that shows nothing: it records every message and answers from queues. An empty
// queue answers as a user closing the dialog would (OK for a plain message, cancel otherwise).
class ScriptedDialogs : public UserDialogs {
  public:
    struct Shown {
        std::string caption;
        std::string text;
        MsgButtons buttons;
    };

    std::vector<Shown> shown;
    std::deque<MsgAnswer> answers;
    std::deque<std::optional<std::string>> files;    // openFile and saveFile
    std::deque<std::optional<std::string>> folders;  // browseFolder
    std::deque<std::optional<std::uint32_t>> keys;   // pressKey
    std::deque<std::optional<std::string>> texts;    // askText
    std::vector<std::string> prompts;                // what askText asked, with its initial text

    MsgAnswer message(std::string_view caption, std::string_view text, MsgButtons buttons) override;
    std::vector<FileKind> fileKinds;  // what each file dialog offered
    std::optional<std::string> openFile(FileKind kind = FileKind::Any) override {
        fileKinds.push_back(kind);
        return take(files);
    }
    std::optional<std::string> saveFile(FileKind kind = FileKind::Any) override {
        fileKinds.push_back(kind);
        return take(files);
    }
    std::optional<std::string> browseFolder() override { return take(folders); }
    // The path comes from files; the form and the check box from formChoices, else the first
    // form with the box as offered.
    struct FormOffer {
        std::vector<SaveForm> forms;
        std::string checkBox;
    };
    std::vector<FormOffer> formOffers;
    std::deque<std::pair<std::size_t, bool>> formChoices;
    std::optional<SaveChoice> saveFileAs(const std::vector<SaveForm>& forms,
                                         std::string_view checkBox, bool checked) override {
        formOffers.push_back({forms, std::string(checkBox)});
        std::optional<std::string> path = saveFile(FileKind::Any);
        std::pair<std::size_t, bool> choice{0, checked};
        if (!formChoices.empty()) {
            choice = formChoices.front();
            formChoices.pop_front();
        }
        if (!path) {
            return std::nullopt;
        }
        return SaveChoice{std::move(*path), choice.first, choice.second};
    }
    std::optional<std::uint32_t> pressKey() override { return take(keys); }
    std::optional<std::string> askText(std::string_view caption, std::string_view prompt,
                                       std::string_view initial) override {
        prompts.push_back(std::string(caption) + ": " + std::string(prompt) + " [" +
                          std::string(initial) + "]");
        return take(texts);
    }

    // Text of the last message shown, empty when none was.
    std::string lastText() const { return shown.empty() ? std::string() : shown.back().text; }

  private:
    template <typename T>
    static std::optional<T> take(std::deque<std::optional<T>>& queue) {
        if (queue.empty()) {
            return std::nullopt;
        }
        auto value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};
