// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cases/info_browser_model.h"
#include "cases/page_json.h"
#include "info_browser/page_bridge.h"
#include "windows/screen_window.h"

#include <QUrl>

#include <functional>
#include <optional>
#include <set>
#include <string>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWebEngineView;

namespace tolvar {

class AskForm;
class BrowserPage;
class ScreenContext;

// What the information browser keeps for the run: the current case, the file it came from
// or was saved to, the tab of the work-order form, the identifiers handed out (unique though
// made in one second), and a work order that could not be saved when the screen went (shown
// again by Current Work Order).
struct InfoBrowserMemory {
    std::string caseId;
    QString caseFile;
    QString tab = "tab1";
    std::set<std::string> issued;
    std::optional<PageSnapshot> unsaved;
};

// frmInfoSys: the information browser behind the Manuals button. A tree menu beside a web
// view that shows the welcome page, the vehicle's manual and the work-order form; the form is
// kept as a case file whenever it is left, and the tool adds the controller's identification,
// data values and trouble codes to its report list.
class InfoBrowser final : public ScreenWindow, public PageOperations {
public:
    explicit InfoBrowser(ScreenContext& context);
    // The screen, or none when its web engine cannot start here (said in a message).
    static ScreenWindow* Open(ScreenContext& context);
    ~InfoBrowser() override;

    // PageOperations: what the pages call.
    void NewCase() override;
    void CurrentCase(const QString& tab) override;
    void SelectedCase(const QString& caseId, const QString& tab) override;
    void ShowTab(bool reload) override;
    void SetupReportData(const QString& tag, int index) override;
    void EcuIdUpdate(const QString& note) override;
    void AddReport(const QString& description) override;
    void AddReportData(const QString& label, const QString& value, const QString& units) override;

    // Screen
    void GotData(const ShownValue& value, RequestItem& item, int32_t ts) override;
    void GotFaultCodes(int position, const std::string& list) override;
    void EcuIdStatus(const std::string& note) override;
    void Unloading() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Shows the work-order form with a case file loaded ("" asks for one).
    void OpenCaseFile(const QString& path, const QString& tab);
    // Loads a case file into the form ("" asks for one): the result code.
    int LoadCaseFile(const QString& path);
    // The vehicle's manual, or the page that says there is none.
    void ShowVehicleManual();
    void ClickNode(const QString& key);
    bool AskFormShown() const;
    // The form is loaded and prepared.
    bool PageReady() const { return ready_; }
    QWebEngineView& View() const { return *view_; }
    QString CasesFolderPath() const { return casesFolder_; }
    QString StatusText() const;

private:
    void fillTree();
    void navigate(const QUrl& url);
    void load(const QUrl& url);
    void pageLoaded(bool ok);
    void runAfterLoad();
    bool leavingForm(const QUrl& target);
    void toolLink(const QUrl& url);
    PageRole shownRole() const;
    bool showsToolPage(const char* file) const;
    // Saves the form as its case file, then runs `then` (which sees saveFailed_); a failure
    // is said in a message when `tell`.
    void saveCase(const std::function<void()>& then, bool tell = true);
    // Keeps a snapshot of the form: false when it holds work that could not be saved (said
    // in a message when `tell`).
    bool saved(const PageSnapshot& snapshot, bool tell);
    void showCurrentCase(const QString& tab);
    // The blank form is a new work order, never one that overwrites another case.
    void startNewCase();
    // Fills the form with a case read from `file`: the result code.
    int fillForm(const CaseData& loaded, const QString& file);
    // The file a choice in the chooser names: empty for none, nothing when the screen went.
    std::optional<QString> chooseCaseFile();
    std::string newCaseId();
    void showStatus(const QString& text);
    void showPage(const QString& html);

    ScreenContext& context_;
    InfoBrowserMemory& memory_;
    InfoBrowserModel model_;
    QString installFolder_;
    QString casesFolder_;
    QTreeWidget* tree_;
    QWebEngineView* view_;
    BrowserPage* page_;
    AskForm* form_;
    QLabel* status_;
    bool ready_ = false;
    bool closing_ = false;
    bool inCurrentCase_ = false;
    bool saveFailed_ = false;    // the last save of the form could not write its work
    QUrl allowed_;               // the address a finished save lets the page go to
    QUrl leavingTo_;             // where the page goes once the form is saved
    QUrl target_;                // the page last asked for, until it has loaded
    bool targetStarted_ = false; // the engine has begun loading it
    int retries_ = 0;
    std::function<void()> afterLoad_; // what waits for a page to be loaded
    bool afterLoadWantsForm_ = false; // the work-order form, or a page made here
    std::set<std::string> reportTags_;
    // Texts looked up while the tool runs: the messages on closing come when the lookup has
    // already stopped answering.
    QString notSaved_, unsafeId_, savedAs_, keptUnsaved_;
};

} // namespace tolvar
