#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/platform/process_memory.h"
#include "core/settings/config.h"

class HookSession;

// The Hook page's process list: the running processes (those a preset is for first, in bold),
// listed again every few seconds while on show, a filter on them, polling them for the preset's
// process ("Auto Find EXE"), and the line under the list that says what is hooked.
class ProcessPicker : public QWidget {
    Q_OBJECT
  public:
    // Columns of the process list.
    enum { COL_NAME, COL_SIZE, COL_HANDLE, COL_PATH };

    // presets: the stored presets, whose processes are listed first.
    ProcessPicker(HookSession& hook, std::span<const Preset> presets, QWidget* parent = nullptr);

    // 0, or 1 when the processes cannot be listed. The selected process stays selected.
    int ListProcesses();
    // Id of the first listed process of that name, ignoring case; 0 for none.
    std::uint32_t SearchProcList(const std::string& name) const;
    // Every listed process of that name (kernel threads aside), in list order.
    std::vector<std::uint32_t> MatchingProcesses(const std::string& name) const;

    // Puts a widget between the list and the line under it.
    void addUnderList(QWidget* widget, int stretch);
    void setLine(const QString& text) { line_->setText(text); }
    QString line() const { return line_->text(); }

    // Polls every ms while nothing is hooked; 0 stops.
    void setAutoFind(int ms);
    void StopAutoFind() { setAutoFind(0); }

  signals:
    // A left press on the row of process pid.
    void processPicked(std::uint32_t pid);
    // The polling listed the processes again while nothing was hooked.
    void autoFindPolled();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void buildList();
    void onAutoFind();
    void FilterProcesses();
    ProcessListing RowListing(int row) const;

    HookSession& hook_;
    std::span<const Preset> presets_;
    QTimer autoFind_;
    QTimer relist_;
    int interval_ = 0;
    Qt::MouseButton press_ = Qt::NoButton;  // the button of the last press on the list
    QTableWidget* list_;
    QLineEdit* filter_;
    QCheckBox* showAll_;
    QLabel* line_;
    QVBoxLayout* column_;
};
