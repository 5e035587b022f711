// SPDX-License-Identifier: GPL-3.0-or-later
#include "reflash/reflash_screen.h"

#include "binding/screen_services.h"
#include "reflash/reflash_pictures.h"
#include "settings/settings.h"
#include "texts/text_table.h"
#include "windows/screen_context.h"
#include "windows/screen_memory.h"
#include "wiring_diagram/diagram_view.h"

#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>

namespace tolvar {

namespace {

// The workflow's Tick runs every 25 ms, about 40 times a second.
constexpr int kTickMs = 25;
constexpr int kPictureSide = 112;
// The marker is 24 px square and sits beside the lit step label.
constexpr int kMarkerSide = 24;
constexpr int kIconSide = 48;
// During an archive install, the progress dialog reads the worker's counts every 50 ms.
constexpr int kInstallPollMs = 50;

// Info breaks out to the blue style at the end, the same colours render gives the lit step label.
QString styleOf(InstructionTone tone) {
    switch (tone) {
    case InstructionTone::Warning:
        return "color: #E00000; background: #FFFF40;";
    case InstructionTone::Alarm:
        return "color: #FFFF00; background: #C00000;";
    case InstructionTone::Info:
        break;
    }
    return "color: white; background: #0030A0;";
}

// The updates the technician installed: in the user's data folder, as the installed set is
// read-only.
std::filesystem::path updatesFolder() {
    // A folder under GenericDataLocation, which the user can write to.
    return (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            "/Tolvar Diagnostic System/reflash")
        .toStdString();
}

} // namespace

// info_ is read for the connected vehicle first. When it is empty, the screen is still built but
// no workflow is made, so every handler below that checks workflow_ does nothing.
ReflashScreen::ReflashScreen(SystemContext& context)
    : ScreenWindow("frmReflash"), context_(context),
      info_(ReadReflashInfo(context.VehicleDatabase(), context.Ecu().Vehicle().VehicleID)),
      title_(new QLabel(this)), marker_(nullptr), instruction_(new QLabel(this)),
      picture_(new QLabel(this)), list_(new QListWidget(this)), versionCaption_(new QLabel(this)),
      version_(new QLabel(this)), update_(new QPushButton(this)), progress_(new QProgressBar(this)),
      clock_(new QLabel(this)), continue_(new QPushButton(this)), cancel_(new QPushButton(this)) {
    setProperty("tag", "Reflash");
    // Not a tab stop: the focus rests here while no button may be pressed.
    setFocusPolicy(Qt::ClickFocus);
    // Updates folder first, installed set second; ReadReflashFile relies on this pair to fall back
    // from updates to the installed files.
    folders_ = {updatesFolder(), (context.CurrentSettings().AppPath + "/reflash").toStdString()};
    // Every vehicle's reflash info, kept so an installed archive can be checked against all of
    // them.
    everyInfo_ = ReadEveryReflashInfo(context.VehicleDatabase());
    build();
    if (!info_) {
        // A vehicle without a reflash configuration: nothing to program.
        instruction_->setText(context_.Translated("NoReflashDB"));
        continue_->setEnabled(false);
        connect(cancel_, &QPushButton::clicked, this, [this] { context_.ShowStartScreen(); });
        return;
    }
    // Programming uses its own device when it differs from the data device; Unloading switches
    // back to DataDevice.
    if (info_->ReflashDevice != info_->DataDevice)
        context_.Flash().SwitchDevice(info_->ReflashDevice);
    buildIcons();
    // Started before the workflow, so the clock lambda counts from the screen's creation.
    elapsed_.start();
    workflow_ = std::make_unique<ReflashWorkflow>(
        *info_, context_.Flash(), context_.Texts(), static_cast<ReflashHost&>(*this),
        context_.Memory().Of<UnfinishedReflash>(), [this] { return elapsed_.elapsed(); },
        context_.DebugBits());
    connect(continue_, &QPushButton::clicked, this, [this] { workflow_->Continue(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { workflow_->Cancel(); });
    connect(update_, &QPushButton::clicked, this, [this] { workflow_->UpdateArchive(); });
    // render blocks the list's signals while it refills and reselects, so only the user's row
    // changes reach Select.
    connect(list_, &QListWidget::currentRowChanged, this,
            [this](int row) { workflow_->Select(row); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { workflow_->Continue(); });
    connect(&tick_, &QTimer::timeout, this, [this] { workflow_->Tick(); });
    tick_.start(kTickMs);
    // The workflow may show messages while it loads the list: after the screen is up.
    QTimer::singleShot(0, this, [this] {
        if (workflow_)
            workflow_->Start();
    });
}

ReflashScreen::~ReflashScreen() = default;

// Grid layout: the title spans row 0. The steps frame fills column 0 over rows 1–3. Row 1 holds
// the instruction and the picture, row 2 the list block and the clock, and row 3 the buttons
// across columns 1–2.
void ReflashScreen::build() {
    auto* layout = new QGridLayout(this);
    title_->setObjectName("Label1");
    title_->setProperty("tag", "[Reflash]");
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(QFont("Arial", 18, QFont::Bold));
    layout->addWidget(title_, 0, 0, 1, 3);

    frame_ = new QFrame(this);
    QFrame* frame = frame_;
    frame->setObjectName("fraSteps");
    frame->setFrameShape(QFrame::Box);
    auto* steps = new QVBoxLayout(frame);
    // The left margin of kMarkerSide + 12 = 36 px leaves room for the marker, which render places
    // 6 px left of a label.
    steps->setContentsMargins(kMarkerSide + 12, 8, 8, 8);
    static const char* const kStepKeys[] = {"[RefStep1]", "[RefStep2]", "[RefStep3]",
                                            "[RefStep4]", "[RefStep5]", "[RefStep6]"};
    // steps_ must have no more entries than kStepKeys' six keys, since kStepKeys is indexed by the
    // same i.
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        steps_[i] = new QLabel(frame);
        steps_[i]->setObjectName(QString("lblStep%1").arg(i + 1));
        steps_[i]->setProperty("tag", kStepKeys[i]);
        steps_[i]->setFont(QFont("Arial", 12, QFont::Bold));
        steps_[i]->setMargin(4);
        steps->addWidget(steps_[i]);
    }
    steps->addStretch();
    // The marker is a child of the frame but not of its layout; render moves it by hand.
    marker_ = new QLabel(frame);
    marker_->setObjectName("imgMarker");
    marker_->setFixedSize(kMarkerSide, kMarkerSide);
    layout->addWidget(frame, 1, 0, 3, 1);

    instruction_->setObjectName("lblInstructions");
    instruction_->setTextFormat(Qt::PlainText);
    instruction_->setWordWrap(true);
    instruction_->setAlignment(Qt::AlignCenter);
    instruction_->setFont(QFont("Arial", 16, QFont::Bold));
    instruction_->setMinimumHeight(110);
    instruction_->setMargin(8);
    layout->addWidget(instruction_, 1, 1);
    picture_->setObjectName("imgStep");
    picture_->setFixedSize(kPictureSide, kPictureSide);
    // The picture blinks while blocks go out; the panel beside it keeps its width.
    QSizePolicy keep = picture_->sizePolicy();
    // With the size kept while hidden, blinking never reflows the grid.
    keep.setRetainSizeWhenHidden(true);
    picture_->setSizePolicy(keep);
    layout->addWidget(picture_, 1, 2, Qt::AlignCenter);

    auto* middle = new QVBoxLayout;
    list_->setObjectName("lstFiles");
    list_->setProperty("nameKey", "Update list");
    list_->setFont(QFont("Arial", 12));
    // Sorting is off, so rows keep the workflow's order and a row index means the same entry to
    // Select and to v.Selected.
    list_->setSortingEnabled(false);
    middle->addWidget(list_, 1);
    auto* versionRow = new QHBoxLayout;
    versionCaption_->setObjectName("lblFileSet");
    versionCaption_->setProperty("tag", "[File Set Version:]");
    version_->setObjectName("lblVersion");
    update_->setObjectName("cmdUpdate");
    update_->setProperty("tag", "[OpenUpdate]");
    versionRow->addWidget(versionCaption_);
    versionRow->addWidget(version_);
    versionRow->addStretch();
    versionRow->addWidget(update_);
    middle->addLayout(versionRow);
    auto* iconRow = new QHBoxLayout;
    // Both icons start hidden; render shows only those that buildIcons kept.
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        icons_[i] = new QToolButton(this);
        icons_[i]->setObjectName(QString("imgIcon%1").arg(i + 1));
        icons_[i]->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        icons_[i]->setIconSize(QSize(kIconSide, kIconSide));
        icons_[i]->setFocusPolicy(Qt::TabFocus);
        icons_[i]->hide();
        iconRow->addWidget(icons_[i]);
    }
    iconRow->addStretch();
    middle->addLayout(iconRow);
    progress_->setObjectName("prgReflash");
    progress_->setTextVisible(true);
    progress_->setMinimumHeight(28);
    middle->addWidget(progress_);
    layout->addLayout(middle, 2, 1);
    clock_->setObjectName("lblClock");
    clock_->setFont(QFont("Arial", 28, QFont::Bold));
    clock_->setAlignment(Qt::AlignCenter);
    layout->addWidget(clock_, 2, 2, Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    continue_->setObjectName("cmdContinue");
    cancel_->setObjectName("cmdCancel");
    cancel_->setProperty("tag", "[Cancel]");
    for (QPushButton* b : {continue_, cancel_}) {
        b->setFont(QFont("Arial", 14, QFont::Bold));
        b->setMinimumSize(160, 44);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons, 3, 1, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    // Set here while both icon buttons still exist; buildIcons may later null the pointers but
    // leaves the buttons in place.
    setTabOrder(list_, update_);
    setTabOrder(update_, icons_[0]);
    setTabOrder(icons_[0], icons_[1]);
    setTabOrder(icons_[1], continue_);
    setTabOrder(continue_, cancel_);
}

// An icon needs a file name, a tag and an existing file under ImgPath. Otherwise its pointer is
// nulled: the button stays a hidden child, and render skips nulls, so it is never shown. Index i
// matches Picture1 or Picture2 in openIconPicture.
void ReflashScreen::buildIcons() {
    const std::array<std::pair<std::string, std::string>, 2> icons{
        {{info_->Icon1, info_->Icon1Tag}, {info_->Icon2, info_->Icon2Tag}}};
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const QString file =
            context_.CurrentSettings().ImgPath + "/" + QString::fromStdString(icons[i].first);
        if (icons[i].first.empty() || icons[i].second.empty() || !QFileInfo::exists(file)) {
            icons_[i] = nullptr;
            continue;
        }
        icons_[i]->setIcon(QIcon(file));
        icons_[i]->setText(context_.Translated(icons[i].second));
        // i is captured by value, so each button opens its own picture.
        connect(icons_[i], &QToolButton::clicked, this,
                [this, i] { openIconPicture(static_cast<int>(i)); });
    }
}

// Icon 0 opens Picture1 and any other icon opens Picture2. The dialog lives on the stack, and exec
// blocks until it is closed.
void ReflashScreen::openIconPicture(int icon) {
    // The picture viewer of the wiring diagrams (fit, zoom, pan, magnifier), in a dialog: the
    // reflash screen stays the screen shown, so nothing can leave it mid-run.
    const std::string& name = icon == 0 ? info_->Picture1 : info_->Picture2;
    QDialog viewer(this);
    viewer.setWindowTitle(icons_[static_cast<std::size_t>(icon)]->text());
    auto* layout = new QVBoxLayout(&viewer);
    auto* image = new DiagramView(&viewer);
    image->setAccessibleName(viewer.windowTitle());
    // When the picture fails to load, the dialog is never shown and a message names the file
    // instead.
    if (!image->Load(context_.CurrentSettings().ImgPath + "/" + QString::fromStdString(name))) {
        context_.ShowMessage(context_.Texts().Translate("PictureMissing") + " " + name, 0, true);
        return;
    }
    layout->addWidget(image, 1);
    auto* close = new QPushButton(context_.Translated("Close"), &viewer);
    connect(close, &QPushButton::clicked, &viewer, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    viewer.resize(800, 560);
    image->setFocus();
    viewer.exec();
}

QPixmap ReflashScreen::picture(const std::string& key, int side) const {
    return ReflashPicture(key, side, style());
}

void ReflashScreen::ViewChanged() {
    render();
}

// Each call redraws the whole screen from the workflow's current view; nothing here keeps state
// except the list's contents and the focus.
void ReflashScreen::render() {
    if (!workflow_)
        return;
    const ReflashView& v = workflow_->View();
    if (!v.DebugTitle.empty())
        title_->setText(QString::fromStdString(v.DebugTitle));
    frame_->setVisible(v.StepsVisible);
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const int label = static_cast<int>(i) + 1;
        // LitLabel 0 enables every step. Otherwise steps up to the lit one are enabled: with
        // LitLabel 3, steps 1–3 are enabled, 4–6 are disabled, and step 3 gets the blue style.
        steps_[i]->setEnabled(v.LitLabel == 0 || label <= v.LitLabel);
        steps_[i]->setStyleSheet(label == v.LitLabel ? "color: white; background: #0030A0;"
                                                     : "color: #007C80;");
    }
    const bool marked = v.StepsVisible && v.LitLabel >= 1 && !v.Picture.empty();
    marker_->setVisible(marked);
    if (marked) {
        QLabel* lit = steps_[static_cast<std::size_t>(v.LitLabel - 1)];
        marker_->setPixmap(picture(v.Picture, kMarkerSide));
        // The marker is placed 6 px left of the lit label and centred on it vertically. With the
        // 36 px margin, x = 36 − 24 − 6 = 6; a 30 px label gives y + 3.
        marker_->move(lit->x() - kMarkerSide - 6, lit->y() + (lit->height() - kMarkerSide) / 2);
    }
    instruction_->setText(QString::fromStdString(v.Instruction));
    instruction_->setStyleSheet(styleOf(v.Tone));
    picture_->setVisible(v.StepsVisible && v.PictureVisible && !v.Picture.empty());
    // The pixmap is set even while the picture is hidden, so it is ready when it shows.
    picture_->setPixmap(picture(v.Picture, kPictureSide));
    list_->setVisible(v.ChoiceVisible);
    versionCaption_->setVisible(v.ChoiceVisible);
    version_->setVisible(v.ChoiceVisible);
    update_->setVisible(v.UpdateVisible);
    version_->setText(QString::fromStdString(v.Version));
    // The list is refilled only when its titles differ, so an unchanged list keeps its rows.
    QStringList titles;
    for (const ReflashListEntry& entry : v.Entries)
        titles << QString::fromStdString(entry.Title);
    QStringList shown;
    for (int row = 0; row < list_->count(); ++row)
        shown << list_->item(row)->text();
    {
        // A new list (an update was installed) shows the workflow's choice, if any.
        const QSignalBlocker block(list_);
        if (titles != shown) {
            list_->clear();
            list_->addItems(titles);
        }
        // A v.Selected of -1 clears the current row.
        if (list_->currentRow() != v.Selected)
            list_->setCurrentRow(v.Selected);
    }
    for (QToolButton* icon : icons_)
        if (icon)
            icon->setVisible(v.IconsVisible);
    progress_->setVisible(v.ProgressVisible);
    progress_->setMaximum(v.ProgressMaximum);
    progress_->setValue(v.ProgressValue);
    clock_->setVisible(v.ClockVisible);
    clock_->setText(QString::fromStdString(v.Clock));
    continue_->setText(QString::fromStdString(v.ContinueCaption));
    // Both tests are taken before setEnabled, since afterwards the old state is gone. offered
    // means Continue turns on in this render; withdrawn means it turns off while holding the
    // focus.
    const bool offered = v.ContinueEnabled && !continue_->isEnabled();
    const bool withdrawn = !v.ContinueEnabled && continue_->hasFocus();
    continue_->setEnabled(v.ContinueEnabled);
    cancel_->setEnabled(v.CancelEnabled);
    // Return presses what the workflow offers next; while it offers nothing the focus rests
    // on the screen, never on Cancel, so a key pressed at the wrong moment stops no run.
    if (offered && !list_->isVisible())
        continue_->setFocus();
    else if (withdrawn || (!list_->isVisible() && cancel_->hasFocus() && !v.ContinueEnabled))
        setFocus();
}

void ReflashScreen::ShowMessage(const std::string& text) {
    context_.ShowMessage(text, 0, true);
}

// When chooseArchive_ is set it replaces the file dialog. An empty choice means the user
// cancelled, and false is returned with no message.
bool ReflashScreen::OfferUpdateArchive() {
    const QString archive =
        chooseArchive_ ? chooseArchive_()
                       : QFileDialog::getOpenFileName(this, context_.Translated("OpenUpdate"),
                                                      QString(), "Update Archives (*.zip)");
    if (archive.isEmpty())
        return false;
    const ArchiveResult result = install(archive);
    if (result.Error == ArchiveError::None)
        return true;
    // The entry's name comes from the archive: on a line of its own, shown as plain text.
    const TextTable& texts = context_.Texts();
    std::string text =
        texts.Translate("RefUpdateError") + "\n" + texts.Translate(ArchiveErrorKey(result));
    // The failing entry is named when there is one; otherwise the set's file is named, and with
    // neither the line is left off.
    const std::string& file = result.Entry.empty() ? result.Set.File : result.Entry;
    if (!file.empty())
        text += ":\n" + file;
    context_.ShowMessage(text, 0, true);
    return false;
}

// Runs InstallUpdateArchive on a worker thread while a local event loop keeps the window painted.
// User input is excluded and there is no cancel button. Folders, vehicle infos and the vehicle id
// are copied first, so the worker reads no screen member.
ArchiveResult ReflashScreen::install(const QString& archive) {
    // A 0..0 range shows a busy bar until the worker reports a total.
    QProgressDialog progress(context_.Translated("RefInstalling"), QString(), 0, 0, this);
    progress.setAccessibleName(progress.labelText());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setCancelButton(nullptr);
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    ArchiveResult result;
    const std::filesystem::path updates = folders_.Updates;
    const ReflashFolders now = folders_;
    const std::vector<ReflashInfo> vehicles = everyInfo_;
    const int32_t vehicle = info_->VehicleID;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = InstallUpdateArchive(
            archive.toStdString(), updates,
            [&](const std::filesystem::path& extracted) {
                return CheckExtractedSets(extracted, now, vehicles, vehicle);
            },
            [&](std::size_t entries, std::size_t of) {
                // Written from the worker; the atomics let the poll timer read them on the GUI
                // thread.
                total = of;
                done = entries;
            });
    }));
    QEventLoop wait;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &progress, [&] {
        progress.setMaximum(static_cast<int>(total.load()));
        progress.setValue(static_cast<int>(done.load()));
    });
    // The loop ends when the thread finishes. wait then joins it, so result is complete and the
    // references captured in the lambdas outlive the thread.
    connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit);
    poll.start(kInstallPollMs);
    worker->start();
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    return result;
}

// Place 0 reads through both folders, updates first; any other place reads the installed set
// alone, with an empty updates path.
std::optional<std::string> ReflashScreen::ReadReflashFile(int place, const std::string& name) {
    // The updates fall back on the installed set's files; the installed set stands alone.
    return place == 0 ? folders_.Read(name) : ReflashFolders{{}, folders_.Installed}.Read(name);
}

std::string ReflashScreen::ControllerPartNumber() {
    return context_.Ecu().IdCustomer();
}

bool ReflashScreen::PartNumberListed(const std::string& partNo) {
    // The tolvar:: prefix reaches the free function, which the member of the same name would
    // otherwise hide.
    return tolvar::PartNumberListed(context_.VehicleDatabase(), info_->VehicleID, partNo);
}

// leaving_ makes every call after the first do nothing. The deferred call lets the workflow's own
// call return before the screen is replaced.
void ReflashScreen::Leave() {
    if (leaving_)
        return;
    leaving_ = true;
    // Leaving runs the screen's unloading; after the workflow's own call returns.
    QTimer::singleShot(0, this, [this] { context_.ShowStartScreen(); });
}

bool ReflashScreen::BlocksLeaving() const {
    return workflow_ && workflow_->Programming();
}

// Escape is reported as handled too; every other key, and Return away from the list, is not.
bool ReflashScreen::KeyHandler(int key, bool) {
    // Return on the list chooses the update, like a double click.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list_->hasFocus() && workflow_) {
        workflow_->Continue();
        return true;
    }
    return key == Qt::Key_Escape;
}

void ReflashScreen::Unloading() {
    // The timer stops first, so no Tick reaches a closed workflow.
    tick_.stop();
    if (!workflow_)
        return;
    workflow_->Close();
    // Mirrors the constructor's switch, handing the data device back.
    if (info_->ReflashDevice != info_->DataDevice)
        context_.Flash().SwitchDevice(info_->DataDevice);
}

} // namespace tolvar
