// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_browser/info_browser.h"

#include "binding/screen_services.h"
#include "cases/case_store.h"
#include "info_browser/ask_form.h"
#include "info_browser/browser_page.h"
#include "info_browser/form_script.h"
#include "items/item_model.h"
#include "settings/settings.h"
#include "windows/screen_context.h"
#include "windows/screen_memory.h"

#include <QApplication>
#include <QChildEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <map>
#include <utility>

namespace tolvar {

namespace {

// How often a page the engine dropped is asked for again, and how long it has to begin.
constexpr int kNavigationRetries = 2;
// With 2 retries 1500 ms apart, a page the engine keeps dropping is asked for at most three times,
// the last about 3 seconds after the first.
constexpr int kNavigationStartMs = 1500;
// The exit node ends the tool a moment later, once the click is done.
constexpr int kExitDelayMs = 150;

// A menu entry. ClickNode acts on key, text is translated for display, parent names an entry
// listed earlier ("" for top level), and icon is a file in the install folder's icons folder (""
// for none).
struct Node {
    const char* key;
    const char* text;
    const char* parent;
    const char* icon;
};
// Order matters: fillTree looks each parent up with map::at, which throws when a parent is listed
// after its child.
constexpr Node kNodes[] = {
    {"qck", "Quick Start", "", "ASKButtonSmall.bmp"},
    {"cur", "Current Work Order", "qck", ""},
    {"new", "New Work Order", "qck", ""},
    {"exist", "Select Existing Order", "qck", ""},
    {"diag", "Vehicle Home Page", "", "infosmall.jpg"},
    {"veh", "Vehicle Selection", "", "Norvanevehicles.bmp"},
    {"case", "Customer Information", "", "motor button.bmp"},
    {"utl", "Product Utilities", "", "Wrench Button.bmp"},
    {"cfg", "System Configuration", "utl", ""},
    {"slcfg", "Tetherix Setup", "utl", ""},
    {"hlp", "Quarlex Help", "", "Question Button.bmp"},
    {"shlp", "System Help", "hlp", ""},
    {"qxhp", "Quarlex Home Page", "hlp", ""},
    {"qxkb", "Quarlex Knowledge Base", "hlp", ""},
    {"exit", "Exit", "", "Exit Button.bmp"},
};

// A text as a script literal.
QString scriptText(const QString& text) {
    // The same encoding as in the work-order helper: ["text"] with the brackets cut off gives a
    // quoted script string.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// URLs that differ only in their #fragment count as one page, so a jump within a page still
// matches the target.
bool samePage(const QUrl& a, const QUrl& b) {
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

// The heading is HTML-escaped, so a translated text holding < or & shows as written.
QString page(const QString& heading) {
    return "<html><body><h3>" + heading.toHtmlEscaped() + "</h3></body></html>";
}

} // namespace

// The setup order matters here. The page, its web channel and the injected script all exist before
// the view gets the page, and the manual is asked for last, once every handler is connected.
// memory_ is the screen memory's record for this screen; ShowTab passes its tab to the page.
InfoBrowser::InfoBrowser(ScreenContext& context)
    : ScreenWindow("frmInfoSys"), context_(context),
      memory_(context.Memory().Of<InfoBrowserMemory>()),
      installFolder_(context.CurrentSettings().AppPath), tree_(new QTreeWidget(this)),
      view_(new QWebEngineView(this)), status_(new QLabel(this)) {
    setProperty("tag", "Information");
    casesFolder_ = CasesFolder(installFolder_);
    notSaved_ = context_.Translated("CaseNotSaved");
    unsafeId_ = context_.Translated("CaseIdUnsafe");
    savedAs_ = context_.Translated("CaseSaved");
    keptUnsaved_ = context_.Translated("CaseKeptUnsaved");

    auto* layout = new QGridLayout(this);
    tree_->setObjectName("KeyTreeView1");
    tree_->setHeaderHidden(true);
    tree_->setIconSize(QSize(24, 24));
    tree_->setProperty("nameKey", "Information menu");
    tree_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(tree_, 0, 0, 2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 3);

    // The tool's own folders are the install and manual folders, plus the cases folder when one is
    // known. BrowserPage keeps every load and link inside them.
    QList<QDir> own = {QDir(installFolder_), QDir(context_.CurrentSettings().ManPath)};
    if (!casesFolder_.isEmpty())
        own << QDir(casesFolder_);
    page_ = new BrowserPage(QWebEngineProfile::defaultProfile(), own,
                            {[this](const QUrl& url) { toolLink(url); },
                             [this](const QUrl& url) { return leavingForm(url); }},
                            this);
    auto* channel = new QWebChannel(page_);
    // Pages reach this bridge as "tool". It gets shownRole so it can ask, at each call, which kind
    // of page is shown.
    channel->registerObject("tool", new PageBridge(
                                        *this, [this] { return shownRole(); }, channel));
    page_->setWebChannel(channel);
    QWebEngineScript channelScript;
    channelScript.setName("tolvar-channel");
    channelScript.setSourceCode(ChannelScript());
    // Injected at document creation into the main world of the top frame only. The channel and
    // window.tool therefore exist before the page's own scripts run, and subframes get neither.
    channelScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
    channelScript.setWorldId(QWebEngineScript::MainWorld);
    channelScript.setRunsOnSubFrames(false);
    page_->scripts().insert(channelScript);
    view_->installEventFilter(this);
    view_->setPage(page_);
    view_->setObjectName("WebBrowser1");
    // The page's own menu would offer Reload, which throws away what was typed.
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setProperty("nameKey", "Information page");
    view_->setFocusPolicy(Qt::StrongFocus);
    form_ = new AskForm(*page_);
    // Marks that the awaited navigation has begun, which stops load's timer from asking for it
    // again.
    QObject::connect(page_, &QWebEnginePage::loadingChanged, this,
                     [this](const QWebEngineLoadingInfo& info) {
                         if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus &&
                             target_.isValid() && samePage(info.url(), target_))
                             targetStarted_ = true;
                     });
    QObject::connect(page_, &QWebEnginePage::loadFinished, this,
                     [this](bool ok) { pageLoaded(ok); });
    layout->addWidget(view_, 0, 1);

    auto* bottom = new QHBoxLayout;
    auto* version = new QLabel(context_.CurrentSettings().DisplayVersion, this);
    version->setObjectName("lblVersion");
    bottom->addWidget(version);
    status_->setObjectName("lblStatus");
    status_->setAccessibleName(context_.Translated("Work order status"));
    bottom->addWidget(status_, 1);
    auto* close = new QPushButton(this);
    close->setObjectName("cmdInfoExit");
    close->setProperty("tag", "[ ]");
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close->setIconSize(QSize(32, 32));
    close->setFocusPolicy(Qt::TabFocus);
    // A work order that cannot be saved keeps the screen: the technician may try again.
    QObject::connect(close, &QPushButton::clicked, this, [this] {
        // saveCase runs the callback once the save attempt is over; saveFailed_ then tells whether
        // the screen may be left.
        saveCase([this] {
            if (!saveFailed_)
                context_.ShowStartScreen();
        });
    });
    bottom->addWidget(close);
    layout->addLayout(bottom, 1, 1);

    fillTree();
    QObject::connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        ClickNode(item->data(0, Qt::UserRole).toString());
    });
    QObject::connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        ClickNode(item->data(0, Qt::UserRole).toString());
    });
    // Leaving the screen for another window saves what was typed; a failure shows in the
    // status line (the technician hears of it when leaving the work order).
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Saves only while the form is ready and the focus moves from inside this screen to a
        // widget outside it; moves within the screen save nothing.
        if (ready_ && old && isAncestorOf(old) && !(now && (now == this || isAncestorOf(now))))
            saveCase({}, false);
    });

    ItemModel& items = context_.Model();
    const RequestItem* current = items.HasItems() ? items.FindItemByTag("ReadCurrent") : nullptr;
    const RequestItem* historic = items.HasItems() ? items.FindItemByTag("ReadHistoric") : nullptr;
    // 0 is passed for a list whose item is missing, or when the model has no items at all.
    model_.SetFaultLists(current ? current->ReqID : 0, historic ? historic->ReqID : 0);
    ShowVehicleManual();
}

InfoBrowser::~InfoBrowser() {
    // The page goes before the view that shows it; what it still answers is not heard, and
    // the focus leaving the going screen saves nothing.
    closing_ = true;
    ready_ = false;
    delete page_;
}

void InfoBrowser::fillTree() {
    std::map<std::string, QTreeWidgetItem*> made;
    for (const Node& node : kNodes) {
        // A parent must already be in made; at throws otherwise.
        QTreeWidgetItem* parent = node.parent[0] ? made.at(node.parent) : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(0, context_.Translated(node.text));
        item->setData(0, Qt::UserRole, QString(node.key));
        if (node.icon[0])
            item->setIcon(0, QIcon(installFolder_ + "/icons/" + node.icon));
        made[node.key] = item;
    }
    tree_->expandAll();
    // The first top-level entry starts as the current one.
    tree_->setCurrentItem(tree_->topLevelItem(0));
}

// Unknown keys do nothing. "cur" and "case" both open the current case on "tab1", and "shlp" and
// "hlp" both run Help. "slcfg", "qxhp" and "qxkb" only show a Not installed page.
void InfoBrowser::ClickNode(const QString& key) {
    using Action = ScreenContext::MainAction;
    if (key == "qck")
        navigate(QUrl::fromLocalFile(
            LanguagePage(installFolder_, context_.CurrentSettings().Language, "Welcome.htm")));
    else if (key == "cur" || key == "case")
        CurrentCase("tab1");
    else if (key == "new")
        NewCase();
    else if (key == "exist")
        OpenCaseFile("", "tab1");
    else if (key == "diag")
        ShowVehicleManual();
    else if (key == "veh")
        context_.RunMainAction(Action::VehicleMenu);
    else if (key == "cfg")
        context_.RunMainAction(Action::Configuration);
    else if (key == "shlp" || key == "hlp")
        context_.RunMainAction(Action::Help);
    else if (key == "slcfg" || key == "qxhp" || key == "qxkb")
        showPage(context_.Translated("Not installed."));
    else if (key == "exit")
        QTimer::singleShot(kExitDelayMs, qApp,
                           [&context = context_] { context.RunMainAction(Action::Exit); });
}

void InfoBrowser::showPage(const QString& html) {
    // A page made here replaces the form without a navigation to wait for: save it first.
    saveCase([this, html] {
        // When the save fails the form stays and any queued after-load step is dropped.
        if (saveFailed_) {
            afterLoad_ = nullptr;
            return;
        }
        ready_ = false;
        target_.clear();
        // Clearing target_ lets pageLoaded take this page as the one awaited. The base URL in the
        // install folder keeps its resources inside the tool's own folders.
        page_->setHtml(html, QUrl::fromLocalFile(installFolder_ + "/"));
    });
}

// Starts a fresh navigation. The target is remembered for pageLoaded, and the start flag and retry
// count are reset for load's timer.
void InfoBrowser::navigate(const QUrl& url) {
    target_ = url;
    targetStarted_ = false;
    retries_ = 0;
    load(url);
}

void InfoBrowser::load(const QUrl& url) {
    page_->load(url);
    // The engine drops a request made while the page before is still finishing: one that has
    // not begun after a while is asked again.
    QTimer::singleShot(kNavigationStartMs, this, [this, url] {
        // Retries only while this URL is still the target and no load of it has begun. With
        // retries_ at 0 and 1 it loads again; at 2 it stops.
        if (target_ == url && !targetStarted_ && retries_++ < kNavigationRetries)
            load(url);
    });
}

// Shows a waiting page first, which also saves the form, and queues the move to the manual for
// when that non-form page has loaded. With no manual named, or no such file, a No manual page is
// shown instead.
void InfoBrowser::ShowVehicleManual() {
    const std::string& manual = context_.Ecu().Vehicle().Manual;
    // The manual in the language in use where it has been translated.
    const QString path =
        LanguagePage(context_.CurrentSettings().ManPath, context_.CurrentSettings().Language,
                     QString::fromStdString(manual));
    if (manual.empty() || !QFileInfo(path).isFile()) {
        showPage(page(context_.Translated("No manual exists.")));
        return;
    }
    showPage(page(context_.Translated("Loading, please wait.")));
    afterLoadWantsForm_ = false;
    afterLoad_ = [this, path] { navigate(QUrl::fromLocalFile(path)); };
}

// Either test is enough: "askform" in the path in any letter case, or the page title.
bool InfoBrowser::AskFormShown() const {
    return page_->url().path().contains("askform", Qt::CaseInsensitive) ||
           page_->title().toUpper() == "QUARLEX ASK FORM";
}

QString InfoBrowser::StatusText() const {
    return status_->text();
}

void InfoBrowser::showStatus(const QString& text) {
    status_->setText(text);
    status_->setAccessibleDescription(text);
}

void InfoBrowser::runAfterLoad() {
    // Taken out first: what runs may set the next step.
    const std::function<void()> next = std::move(afterLoad_);
    afterLoad_ = nullptr;
    if (next)
        next();
}

// Every finished load clears ready_ first. Only a form that loaded successfully gets the helper
// script and year list and becomes ready again.
void InfoBrowser::pageLoaded(bool ok) {
    ready_ = false;
    const bool form = ok && AskFormShown();
    if (form) {
        form_->Prepare(context_.Translated("Select Year"), ModelYears(context_.Vehicles()));
        ready_ = true;
    }
    // A page that finishes after a newer one was asked for is not the one the next step
    // waits for.
    if (target_.isValid() && !samePage(page_->url(), target_))
        return;
    // The target is reached, or there was none, as after setHtml.
    target_.clear();
    // The queued step runs only when what loaded matches afterLoadWantsForm_. With it false, for
    // example, the form finishing leaves the step waiting.
    if (form == afterLoadWantsForm_)
        runAfterLoad();
}

bool InfoBrowser::eventFilter(QObject* watched, QEvent* event) {
    // The view takes the mouse and the keys through a widget of its own, which a screen
    // reader meets and which tells the page of the technician's clicks.
    if (watched == view_ && event->type() == QEvent::ChildAdded)
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            child->setAccessibleName(context_.Translated("Information page"));
            child->installEventFilter(this);
        }
    // Events of the view's child widget: a mouse release, or Return, Enter or Space, counts as the
    // technician's input, so a link the page follows soon after counts as clicked by them.
    if (watched != view_ && watched->parent() == view_) {
        const auto* key =
            event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        if (event->type() == QEvent::MouseButtonRelease ||
            (key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                     key->key() == Qt::Key_Space)))
            page_->NoteUserInput();
    }
    // No event is eaten here; every event goes on to the base class.
    return ScreenWindow::eventFilter(watched, event);
}

// Compares the shown URL, fragment aside, with the tool page in the language in use.
bool InfoBrowser::showsToolPage(const char* file) const {
    const QUrl own = QUrl::fromLocalFile(
        LanguagePage(installFolder_, context_.CurrentSettings().Language, file));
    return samePage(page_->url(), own);
}

// The form page counts as the work-order form only once pageLoaded has set ready_. Before that it
// is a tool page, as Welcome is; anything else is Other.
PageRole InfoBrowser::shownRole() const {
    if (showsToolPage("AskForm.htm"))
        return ready_ ? PageRole::WorkOrderForm : PageRole::ToolPage;
    return showsToolPage("Welcome.htm") ? PageRole::ToolPage : PageRole::Other;
}

bool InfoBrowser::leavingForm(const QUrl& target) {
    // allowed_ is the address this screen navigates to itself after saving. Its one navigation
    // passes and is then forgotten.
    if (target == allowed_) {
        allowed_.clear();
        return true;
    }
    // Nothing needs saving when the form is not ready or not shown, and tool links never leave the
    // page, so these go on at once.
    if (!ready_ || !AskFormShown() || target.scheme().toLower() == kToolLinkScheme)
        return true;
    // The form is kept first; the page goes on once it is saved, to the last address asked.
    // A form that could not be saved stays, with what was typed.
    const bool saving = leavingTo_.isValid();
    // While a save is already out, a newer address only replaces leavingTo_. Clicking A and then B
    // before the save ends goes to B, once.
    leavingTo_ = target;
    if (!saving)
        saveCase([this] {
            // leavingTo_ is emptied whatever the outcome, so the next attempt to leave starts a
            // new save.
            const QUrl next = std::exchange(leavingTo_, QUrl());
            if (saveFailed_) {
                afterLoad_ = nullptr;
                return;
            }
            ready_ = false;
            allowed_ = next;
            navigate(allowed_);
        });
    return false;
}

// The operation is the URL's host, compared in lower case, and tab defaults to "tab1"; unknown
// operations are ignored. For example, showtab?reload=true loads the form afresh.
void InfoBrowser::toolLink(const QUrl& url) {
    const QUrlQuery query(url);
    const QString operation = url.host().toLower();
    const QString tab = query.hasQueryItem("tab") ? query.queryItemValue("tab") : "tab1";
    if (operation == "newcase")
        NewCase();
    else if (operation == "currentcase")
        CurrentCase(tab);
    else if (operation == "selectedcase")
        SelectedCase(query.queryItemValue("case"), tab);
    else if (operation == "showtab")
        ShowTab(query.queryItemValue("reload") == "true");
    else if (operation == "node")
        ClickNode(query.queryItemValue("key"));
}

// With reload, or when the form is not shown, the form page is loaded afresh. When its file is
// missing, a Not installed page is shown and any queued step is dropped.
void InfoBrowser::ShowTab(bool reload) {
    if (reload || !AskFormShown()) {
        const QString path =
            LanguagePage(installFolder_, context_.CurrentSettings().Language, "AskForm.htm");
        if (!QFileInfo(path).isFile()) {
            afterLoad_ = nullptr;
            showPage(page(context_.Translated("Not installed.")));
            return;
        }
        navigate(QUrl::fromLocalFile(path));
        return;
    }
    // The form is already shown: the remembered tab goes to the page's setupPanes when that
    // function exists. The after-load step runs at once, since no load will come to run it.
    page_->runJavaScript(QString("if (window.setupPanes) setupPanes('container1', %1);")
                             .arg(scriptText(memory_.tab)));
    runAfterLoad();
}

} // namespace tolvar
