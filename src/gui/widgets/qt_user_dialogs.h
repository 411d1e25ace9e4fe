#pragma once

#include <QPointer>
#include <QWidget>

#include "core/platform/user_dialogs.h"

// The filters a file dialog offers for a kind of file, its own type first.
QString FileFilter(FileKind kind);

// The real dialogs, modal to the owner window.
class QtUserDialogs : public UserDialogs {
  public:
    explicit QtUserDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    MsgAnswer message(std::string_view caption, std::string_view text, MsgButtons buttons) override;
    std::optional<std::string> openFile(FileKind kind = FileKind::Any) override;
    std::optional<std::string> saveFile(FileKind kind = FileKind::Any) override;
    std::optional<SaveChoice> saveFileAs(const std::vector<SaveForm>& forms,
                                         std::string_view checkBox, bool checked) override;
    std::optional<std::string> browseFolder() override;
    std::optional<std::uint32_t> pressKey() override;
    std::optional<std::string> askText(std::string_view caption, std::string_view prompt,
                                       std::string_view initial) override;

  private:
    QPointer<QWidget> owner_;
};

// The virtual-key code the settings keep for a Qt key, 0 when it has none.
std::uint32_t VirtualKeyFromQt(int key);
