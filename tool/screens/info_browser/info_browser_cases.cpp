// SPDX-License-Identifier: GPL-3.0-or-later
// The information browser's work orders: the form kept as a case file whenever it is left,
// a new, the current or a chosen case shown in the form.
#include "info_browser/info_browser.h"

#include "binding/screen_services.h"
#include "cases/case_ids.h"
#include "cases/case_store.h"
#include "display/window_keys.h"
#include "info_browser/ask_form.h"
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

void InfoBrowser::saveCase(const std::function<void()>& then) {
    if (!ready_ || !AskFormShown()) {
        if (then)
            then();
        return;
    }
    // A page that does not answer (it is going) holds nothing more to save: the step after
    // the save still comes, once.
    auto done = std::make_shared<bool>(false);
    auto finish = [this, then, done](const PageSnapshot* snapshot) {
        if (*done)
            return;
        *done = true;
        if (snapshot)
            saved(*snapshot);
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

void InfoBrowser::saved(const PageSnapshot& snapshot) {
    if (snapshot.form.empty())
        return;
    CopyCustomer(snapshot.form, context_.Customer());
    const CaseSaveOutcome outcome = SaveCase(casesFolder_, snapshot.form, snapshot.caseId,
                                             memory_.caseId, [this] { return newCaseId(); });
    if (!outcome.caseId.empty() && !outcome.unsafeId)
        memory_.caseId = outcome.caseId;
    if (outcome.code == kCaseSaved && outcome.written) {
        showStatus(savedAs_ + " " + QString::fromStdString(outcome.caseId));
        return;
    }
    if (outcome.code == kCaseSaved)
        return;
    const QString text =
        outcome.unsafeId ? unsafeId_ : notSaved_ + QString(" (%1)").arg(outcome.code);
    showStatus(text);
    context_.ShowMessage(text.toStdString(), 0, true);
}

void InfoBrowser::Unloading() {
    if (ready_ && AskFormShown())
        if (const auto snapshot = form_->CollectNow(kCollectTimeoutMs))
            saved(*snapshot);
    ready_ = false;
    for (const std::string& tag : reportTags_)
        context_.Polling().StopItem(tag, -1);
    reportTags_.clear();
}

void InfoBrowser::NewCase() {
    memory_.tab = "tab1";
    afterLoadWantsForm_ = true;
    afterLoad_ = [this] {
        memory_.caseId = newCaseId();
        form_->SetCaseId(memory_.caseId);
        ShowTab(false);
    };
    ShowTab(true);
}

void InfoBrowser::CurrentCase(const QString& tab) {
    if (inCurrentCase_)
        return;
    inCurrentCase_ = true;
    const QString path = casesFolder_ + "/" + QString::fromStdString(memory_.caseId) + ".xml";
    if (!memory_.caseId.empty() && QFileInfo(path).isFile())
        SelectedCase(path, tab);
    else if (memory_.caseId.empty())
        NewCase();
    else {
        memory_.tab = tab;
        afterLoadWantsForm_ = true;
        afterLoad_ = [this] {
            form_->SetCaseId(memory_.caseId);
            ShowTab(false);
        };
        ShowTab(true);
    }
    inCurrentCase_ = false;
}

void InfoBrowser::SelectedCase(const QString& caseFile, const QString& tab) {
    memory_.tab = tab.isEmpty() ? QString("tab1") : tab;
    afterLoadWantsForm_ = true;
    afterLoad_ = [this, caseFile] {
        LoadCaseFile(caseFile);
        ShowTab(false);
    };
    ShowTab(true);
}

int InfoBrowser::LoadCaseFile(const QString& path) {
    QString file = path;
    if (file.isEmpty()) {
        // Escape closes the dialog and typing stays in it; the screen may still go meanwhile
        // (the vehicle menu, the end of the tool), and with it the dialog.
        QPointer<InfoBrowser> self(this);
        QPointer<QFileDialog> dialog =
            new QFileDialog(this, context_.Translated("Select File to Open"), casesFolder_,
                            "All Files (*);;XML File (*.xml)");
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->selectNameFilter("XML File (*.xml)");
        DeclareWindowKeys(*dialog, WindowKeys::EscapeClosesKeepsKeys);
        const bool chosen = dialog->exec() == QDialog::Accepted;
        if (!self || !dialog)
            return kCaseLoaded;
        file = chosen ? dialog->selectedFiles().value(0) : QString();
        delete dialog;
        if (file.isEmpty()) {
            // The empty form shown is a new work order, never one that overwrites the
            // current case when it is left.
            memory_.caseId = newCaseId();
            form_->SetCaseId(memory_.caseId);
            return kCaseLoaded;
        }
    }
    const CaseLoadOutcome outcome = LoadCase(file);
    if (outcome.code == kCaseFileMissing || outcome.code == kCaseFileUnreadable ||
        outcome.unsafeId) {
        context_.ShowMessage(context_
                                 .Translated(outcome.unsafeId                   ? "CaseIdUnsafeLoad"
                                             : outcome.code == kCaseFileMissing ? "CaseFileMissing"
                                                                                : "CaseNotLoaded")
                                 .toStdString(),
                             0, true);
        return outcome.code;
    }
    QPointer<InfoBrowser> self(this);
    const std::optional<PageSnapshot> snapshot = form_->CollectNow(kCollectTimeoutMs);
    if (!self || !snapshot || snapshot->form.empty())
        return kCaseLoadFailed;
    memory_.caseId = outcome.data.caseId;
    const FillPlan plan = PlanFill(snapshot->form, outcome.data);
    form_->Apply(memory_.caseId, plan);
    CopyCustomer(outcome.data, context_.Customer());
    const int code = outcome.code != kCaseLoaded ? outcome.code : plan.code;
    if (code != kCaseLoaded)
        context_.ShowMessage(
            (context_.Translated("CaseLoadedInPart") + QString(" (%1)").arg(code)).toStdString(), 0,
            true);
    return code;
}

} // namespace tolvar
