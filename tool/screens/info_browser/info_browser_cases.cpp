// SPDX-License-Identifier: GPL-3.0-or-later
// The information browser's work orders: the form kept as a case file whenever it is left,
// a new, the current or a chosen case shown in the form.
#include "info_browser/info_browser.h"

#include "binding/screen_services.h"
#include "cases/case_ids.h"
#include "cases/case_store.h"
#include "display/window_keys.h"
#include "info_browser/ask_form.h"
#include "info_browser/case_chooser.h"
#include "windows/screen_context.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace tolvar {

namespace {

// How long closing waits for the page to hand over the form.
constexpr int kCollectTimeoutMs = 3000;

} // namespace

std::string InfoBrowser::newCaseId() {
    const std::string id =
        NewCaseId(QDateTime::currentDateTime(), [this](const std::string& candidate) {
            return memory_.issued.count(candidate) > 0 ||
                   QFileInfo::exists(casesFolder_ + "/" + QString::fromStdString(candidate) +
                                     ".xml");
        });
    memory_.issued.insert(id);
    return id;
}

void InfoBrowser::saveCase(const std::function<void()>& then, bool tell) {
    if (!ready_ || !AskFormShown()) {
        saveFailed_ = false;
        if (then)
            then();
        return;
    }
    // A page that does not answer (it is going) holds nothing more to save: the step after
    // the save still comes, once.
    auto done = std::make_shared<bool>(false);
    auto finish = [this, then, done, tell](const PageSnapshot* snapshot) {
        if (*done)
            return;
        *done = true;
        saveFailed_ = snapshot && !saved(*snapshot, tell);
        if (then)
            then();
    };
    // The page may answer while the screen is going: then nothing follows.
    QPointer<InfoBrowser> self(this);
    form_->Collect([finish, self](const PageSnapshot& snapshot) {
        if (self && !self->closing_)
            finish(&snapshot);
    });
    QTimer::singleShot(kCollectTimeoutMs, this, [finish] { finish(nullptr); });
}

bool InfoBrowser::saved(const PageSnapshot& snapshot, bool tell) {
    if (snapshot.form.empty())
        return true;
    CopyCustomer(snapshot.form, context_.Customer());
    const CaseSaveOutcome outcome = SaveCase(
        casesFolder_, snapshot.form, snapshot.caseId, memory_.caseId,
        [this] { return newCaseId(); }, memory_.caseFile);
    if (!outcome.caseId.empty() && !outcome.unsafeId) {
        if (outcome.caseId != memory_.caseId)
            memory_.caseFile.clear();
        memory_.caseId = outcome.caseId;
    }
    if (outcome.written)
        memory_.caseFile = outcome.path;
    if (outcome.code == kCaseSaved) {
        if (outcome.written)
            showStatus(savedAs_ + " " + QString::fromStdString(outcome.caseId));
        return true;
    }
    const QString text =
        outcome.unsafeId ? unsafeId_ : notSaved_ + QString(" (%1)").arg(outcome.code);
    showStatus(text);
    if (tell)
        context_.ShowMessage(text.toStdString(), 0, true);
    return false;
}

void InfoBrowser::Unloading() {
    if (ready_ && AskFormShown())
        if (const auto snapshot = form_->CollectNow(kCollectTimeoutMs))
            if (!saved(*snapshot, false)) {
                // The screen goes all the same: the work order waits for the next try.
                memory_.unsaved = snapshot;
                context_.ShowMessage(keptUnsaved_.toStdString(), 0, true);
            }
    ready_ = false;
    for (const std::string& tag : reportTags_)
        context_.Polling().StopItem(tag, -1);
    reportTags_.clear();
}

void InfoBrowser::startNewCase() {
    memory_.caseId = newCaseId();
    memory_.caseFile.clear();
    form_->SetCaseId(memory_.caseId);
}

void InfoBrowser::NewCase() {
    memory_.tab = "tab1";
    afterLoadWantsForm_ = true;
    afterLoad_ = [this] {
        startNewCase();
        ShowTab(false);
    };
    ShowTab(true);
}

void InfoBrowser::CurrentCase(const QString& tab) {
    if (inCurrentCase_)
        return;
    inCurrentCase_ = true;
    // What the form holds now is kept first: the current case may be the one it shows.
    QPointer<InfoBrowser> self(this);
    saveCase([self, tab] {
        if (!self)
            return;
        self->inCurrentCase_ = false;
        // A form that could not be saved stays as it is, with its work.
        if (!self->saveFailed_)
            self->showCurrentCase(tab);
    });
}

void InfoBrowser::showCurrentCase(const QString& tab) {
    const QString path = !memory_.caseFile.isEmpty()
                             ? memory_.caseFile
                             : casesFolder_ + "/" + QString::fromStdString(memory_.caseId) + ".xml";
    memory_.tab = tab;
    afterLoadWantsForm_ = true;
    if (memory_.unsaved) {
        // The work order the screen could not save when it went comes back to be saved.
        afterLoad_ = [this] {
            const PageSnapshot unsaved = *std::exchange(memory_.unsaved, std::nullopt);
            QPointer<InfoBrowser> self(this);
            const std::optional<PageSnapshot> fresh = form_->CollectNow(kCollectTimeoutMs);
            if (!self)
                return;
            if (fresh && !fresh->form.empty())
                form_->Apply(memory_.caseId, RestorePlan(fresh->form, unsaved.form));
            else
                memory_.unsaved = unsaved;
            ShowTab(false);
        };
    } else if (!memory_.caseId.empty() && QFileInfo(path).isFile()) {
        afterLoad_ = [this, path] {
            LoadCaseFile(path);
            ShowTab(false);
        };
    } else if (memory_.caseId.empty()) {
        NewCase();
        return;
    } else {
        afterLoad_ = [this] {
            form_->SetCaseId(memory_.caseId);
            ShowTab(false);
        };
    }
    ShowTab(true);
}

void InfoBrowser::SelectedCase(const QString& caseId, const QString& tab) {
    if (caseId.isEmpty()) {
        OpenCaseFile("", tab);
        return;
    }
    // A page names a case only by the number the chooser lists, never by a path.
    for (const CaseEntry& entry : ListCases(casesFolder_))
        if (QString::fromStdString(entry.caseId) == caseId) {
            OpenCaseFile(entry.path, tab);
            return;
        }
    context_.ShowMessage(context_.Translated("CaseFileMissing").toStdString(), 0, true);
}

void InfoBrowser::OpenCaseFile(const QString& path, const QString& tab) {
    memory_.tab = tab.isEmpty() ? QString("tab1") : tab;
    afterLoadWantsForm_ = true;
    afterLoad_ = [this, path] {
        LoadCaseFile(path);
        ShowTab(false);
    };
    ShowTab(true);
}

std::optional<QString> InfoBrowser::chooseCaseFile() {
    // Escape closes the dialogs and typing stays in them; the screen may still go meanwhile
    // (the vehicle menu, the end of the tool), and with it the dialogs.
    QPointer<InfoBrowser> self(this);
    QPointer<CaseChooser> chooser = new CaseChooser(context_, ListCases(casesFolder_), this);
    const bool chosen = chooser->exec() == QDialog::Accepted;
    if (!self || !chooser)
        return std::nullopt;
    const bool other = chosen && chooser->WantsOtherFile();
    const QString file = chosen ? chooser->ChosenFile() : QString();
    delete chooser;
    if (!other)
        return file;
    QPointer<QFileDialog> dialog = new QFileDialog(this, context_.Translated("Select File to Open"),
                                                   casesFolder_, "All Files (*);;XML File (*.xml)");
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->selectNameFilter("XML File (*.xml)");
    DeclareWindowKeys(*dialog, WindowKeys::EscapeClosesKeepsKeys);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!self || !dialog)
        return std::nullopt;
    const QString picked = accepted ? dialog->selectedFiles().value(0) : QString();
    delete dialog;
    return picked;
}

int InfoBrowser::LoadCaseFile(const QString& path) {
    QString file = path;
    if (file.isEmpty()) {
        const std::optional<QString> chosen = chooseCaseFile();
        if (!chosen)
            return kCaseLoaded;
        file = *chosen;
        if (file.isEmpty()) {
            startNewCase();
            return kCaseLoaded;
        }
    }
    const CaseLoadOutcome outcome = LoadCase(file);
    if (outcome.code == kCaseFileMissing || outcome.code == kCaseFileUnreadable ||
        outcome.unsafeId) {
        startNewCase();
        context_.ShowMessage(context_
                                 .Translated(outcome.unsafeId                   ? "CaseIdUnsafeLoad"
                                             : outcome.code == kCaseFileMissing ? "CaseFileMissing"
                                                                                : "CaseNotLoaded")
                                 .toStdString(),
                             0, true);
        return outcome.code;
    }
    const int filled = fillForm(outcome.data, file);
    const int code =
        filled == kCaseLoadFailed || outcome.code == kCaseLoaded ? filled : outcome.code;
    if (code != kCaseLoaded && code != kCaseLoadFailed)
        context_.ShowMessage(
            (context_.Translated("CaseLoadedInPart") + QString(" (%1)").arg(code)).toStdString(), 0,
            true);
    return code;
}

int InfoBrowser::fillForm(const CaseData& loaded, const QString& file) {
    QPointer<InfoBrowser> self(this);
    const std::optional<PageSnapshot> snapshot = form_->CollectNow(kCollectTimeoutMs);
    if (!self)
        return kCaseLoadFailed;
    if (!snapshot || snapshot->form.empty()) {
        startNewCase();
        return kCaseLoadFailed;
    }
    // The case is saved back into the file it came from.
    memory_.caseId = loaded.caseId;
    memory_.caseFile = file;
    const FillPlan plan = PlanFill(snapshot->form, loaded);
    form_->Apply(memory_.caseId, plan);
    CopyCustomer(loaded, context_.Customer());
    return plan.code;
}

} // namespace tolvar
