// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reflash/reflash_folders.h"
#include "reflash/reflash_workflow.h"
#include "reflash/update_archive.h"
#include "windows/screen_window.h"

#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <memory>

class QFrame;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace tolvar {

class SystemContext;

// frmReflash: the reflash wizard. Six step labels, the instruction panel, the step picture,
// the update list, progress bar and elapsed clock; Continue and Cancel move the workflow on.
class ReflashScreen final : public ScreenWindow, private ReflashHost {
    Q_OBJECT
public:
    explicit ReflashScreen(SystemContext& context);
    ~ReflashScreen() override;

    bool ReflashActive() const override { return true; }
    bool BlocksLeaving() const override;
    // Escape belongs to the screen and does nothing: only Cancel stops a run.
    bool KeepsEscape() const override { return true; }
    bool KeyHandler(int key, bool alt) override;
    void Unloading() override;

    // For tests and the demo: the workflow behind the screen, and the archive the update
    // button installs without asking (tests have no file dialog to answer).
    ReflashWorkflow* Workflow() const { return workflow_.get(); }
    void SetArchiveChooser(std::function<QString()> chooser) {
        chooseArchive_ = std::move(chooser);
    }
    QPushButton* ContinueButton() const { return continue_; }
    QPushButton* CancelButton() const { return cancel_; }
    QListWidget* UpdateList() const { return list_; }
    QLabel* Instruction() const { return instruction_; }
    QProgressBar* Progress() const { return progress_; }

private:
    // ReflashHost
    void ViewChanged() override;
    void ShowMessage(const std::string& text) override;
    bool OfferUpdateArchive() override;
    int ReflashPlaces() override { return 2; }
    std::optional<std::string> ReadReflashFile(int place, const std::string& name) override;
    std::string ControllerPartNumber() override;
    bool PartNumberListed(const std::string& partNo) override;
    void Leave() override;

    void build();
    void buildIcons();
    void render();
    QPixmap picture(const std::string& key, int side) const;
    void openIconPicture(int icon);
    // Installs the archive on a worker thread; the window shows its progress meanwhile.
    ArchiveResult install(const QString& archive);

    SystemContext& context_;
    std::optional<ReflashInfo> info_;
    ReflashFolders folders_;
    std::vector<ReflashInfo> everyInfo_; // to check the sets an archive brings
    std::unique_ptr<ReflashWorkflow> workflow_;
    QElapsedTimer elapsed_;
    QTimer tick_;
    std::function<QString()> chooseArchive_;
    bool leaving_ = false;

    QLabel* title_;
    QFrame* frame_ = nullptr;
    std::array<QLabel*, 6> steps_{};
    QLabel* marker_;
    QLabel* instruction_;
    QLabel* picture_;
    QListWidget* list_;
    QLabel* versionCaption_;
    QLabel* version_;
    QPushButton* update_;
    std::array<QToolButton*, 2> icons_{};
    QProgressBar* progress_;
    QLabel* clock_;
    QPushButton* continue_;
    QPushButton* cancel_;
};

} // namespace tolvar
