// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/main_window.h"

#include "binding/dbus_comm_server.h"
#include "display/accessible_controls.h"
#include "display/focus_mark.h"
#include "forms/balloons.h"
#include "forms/message_box.h"
#include "forms/show_html.h"
#include "forms/translate_form.h"
#include "main_window/comm_status.h"
#include "main_window/key_filter.h"
#include "main_window/port_probe.h"
#include "main_window/verify_system.h"
#include "presence/presence_service.h"
#include "settings/help_page.h"
#include "windows/comm_info_window.h"
#include "windows/progress_window.h"
#include "windows/screen_window.h"
#include "windows/start_screen.h"
#include "windows/theme.h"
#include "windows/theme_button.h"
#include "windows/util_menu.h"
#include "windows/vehicle_menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvar {

namespace {

// Buttons that show the vehicle's data; they are disabled together whenever there is no link to a
// known controller.
const std::initializer_list<BarButton> kDataButtons = {BarButton::DTC,          BarButton::Data,
                                                       BarButton::SensorData,   BarButton::Snapshot,
                                                       BarButton::CustomerInfo, BarButton::Units};

} // namespace

MainWindow::MainWindow(StartOptions options)
    : QWidget(nullptr, Qt::FramelessWindowHint), options_(std::move(options)) {
    // Before any control exists: an interface made earlier would be kept as it was made.
    InstallAccessibleControls();
    setObjectName("frmMain");
    setProperty("tag", "frmMain");
    setWindowTitle("Tolvar Diagnostic System");
    // The main-loop tick runs once events wait, one period after the first of them, and
    // again while some are left; with nothing queued the tool does not wake for it.
    doStuff_.setInterval(85);
    doStuff_.setSingleShot(true);
    connect(&doStuff_, &QTimer::timeout, this, [this] {
        // After shutdown starts, or before a binding is set, the tick does nothing and does not
        // restart itself.
        if (shuttingDown_ || !binding_)
            return;
        binding_->ProcessEvents();
        // Restarts only while the queue still has pending events; otherwise the single-shot timer
        // stays idle.
        if (binding_->Queue().Pending())
            doStuff_.start();
    });
    // Alternates the status text between yellow and orange every 500 ms. HandleCommStatus stops it
    // on every status and starts it only for ecuInitializing.
    blink_.setInterval(500);
    connect(&blink_, &QTimer::timeout, this, [this] {
        blinkOn_ = !blinkOn_;
        status_->setStyleSheet(
            QString("color: %1;").arg((blinkOn_ ? kStatusYellow : kStatusOrange).name()));
    });
    // Creates buttons_ and the status labels, which Button(), setStatus and the other methods use.
    buildBar();
}

MainWindow::~MainWindow() {
    // Stopping the tick first keeps ProcessEvents from running while screen windows are being
    // deleted.
    doStuff_.stop();
    // Screens go before the binding they talk to.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && qobject_cast<ScreenWindow*>(window))
            delete window;
}

// Returns null for a role that has no entry in buttons_.
QAbstractButton* MainWindow::Button(BarButton which) const {
    return buttons_.value(which);
}

void MainWindow::SetScreenFactory(BarButton which, ScreenFactory factory) {
    factories_.insert(which, std::move(factory));
}

void MainWindow::SetSpecialTestFactory(const std::string& entryKey, ScreenFactory factory) {
    specialTests_[entryKey] = std::move(factory);
}

// Special tests are available once any test factory is set. The fixed actions are always
// available. Every other button needs a screen factory.
bool MainWindow::Available(BarButton which) const {
    switch (which) {
    case BarButton::TPSInit:
        return !specialTests_.empty();
    case BarButton::Print:
    case BarButton::Units:
    case BarButton::Help:
    case BarButton::Exit:
    case BarButton::ECUToggle:
        return true;
    default:
        return factories_.contains(which);
    }
}

QString MainWindow::Translate(const QString& key) const {
    return QString::fromStdString(texts_.Translate(key.toStdString()));
}

// Goes through the button, so opening the data display runs the same path as F2, and nothing
// happens while the button is grey.
void MainWindow::OpenDataDisplay() {
    if (QAbstractButton* dataButton = Button(BarButton::Data); dataButton->isEnabled())
        dataButton->click();
}

void MainWindow::RunMainAction(MainAction action) {
    // Any action other than the three named ones maps to Exit.
    const BarButton which = action == MainAction::VehicleMenu     ? BarButton::ECUToggle
                            : action == MainAction::Configuration ? BarButton::Config
                            : action == MainAction::Help          ? BarButton::Help
                                                                  : BarButton::Exit;
    if (QAbstractButton* button = Button(which); button->isEnabled())
        button->click();
}

double MainWindow::ConvertUnits(double value, const std::string& from, const std::string& to) {
    return units_->ConvertUnits(value, from, to);
}

void MainWindow::FixAdapterLatency() {
    tolvar::FixAdapterLatency({});
}

std::string MainWindow::ProgramFolder() const {
    return values_.AppPath.toStdString();
}

std::string MainWindow::MainCaption() const {
    return windowTitle().toStdString();
}

Screen* MainWindow::CurrentScreen() {
    return current_.data();
}

void MainWindow::ShowMessage(const std::string& text, int timeoutMs, bool centred) {
    MessageOptions options;
    options.timeoutMs = timeoutMs;
    options.alignment = centred ? 2 : 0;
    tolvar::ShowMessage(QString::fromStdString(text), texts_, options);
}

void MainWindow::ShowProgressText(const QString& text) {
    // The progress window is created on first use and reused; HideProgress destroys it, so the
    // next call builds a new one.
    if (!progress_)
        progress_ =
            std::make_unique<ProgressWindow>(options_.programFolder + "/Images/tStartup.png");
    progress_->SetText(text);
    progress_->show();
    progress_->raise();
    // Paints the new text at once, even when the caller then blocks the event loop.
    QApplication::processEvents();
}

void MainWindow::ShowProgress(const std::string& text) {
    ShowProgressText(QString::fromStdString(text));
}

void MainWindow::HideProgress() {
    progress_.reset();
}

void MainWindow::ProcessUiEvents() {
    // Processes at most 20 ms of events, then sleeps 5 ms, so a caller polling in a loop keeps the
    // UI alive without spinning.
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
}

void MainWindow::VehicleSelected(int32_t vehicleId) {
    settings_->Write("Vehicle", vehicleId);
    // A new vehicle starts every screen from its own defaults or last-used layouts.
    memory_.Forget();
    // Usually a new job too (engines of one model share a hardware id, so that alone would
    // not tell), but the typed record goes only when the technician says so.
    if (customer_ == CustomerVehicleInfo{})
        return;
    MessageOptions question;
    question.buttons = MsgYesNo;
    question.defaultButton = ResultNo;
    // The question defaults to No. Yes clears the record now. No empties previousHardware_, so
    // handleCommOk takes the next controller as the new baseline instead of clearing the record
    // when the hardware id differs.
    if (tolvar::ShowMessage(Translate("StartNewJob"), texts_, question, this) == ResultYes)
        clearCustomer();
    else
        // The same job goes on: the controller that connects next is its controller.
        previousHardware_.clear();
}

void MainWindow::ShowVehicleOnStartScreen(const std::string& splashFile,
                                          const std::string& vehicleText) {
    if (!start_)
        return;
    // Tall means height / width is at least 0.5: an 800 x 600 start screen (0.75) shows the
    // vehicle's splash, while a 1920 x 800 one (0.42) shows the wide picture. A zero width counts
    // as wide.
    const bool tall =
        start_->width() > 0 && static_cast<double>(start_->height()) / start_->width() >= 0.5;
    start_->SetPicture(values_.ImgPath + "/" +
                       (tall ? QString::fromStdString(splashFile) : QString("tSplashWide.jpg")));
    start_->SetVersionText(values_.DisplayVersion);
    start_->SetVehicleText(QString::fromStdString(vehicleText));
}

void MainWindow::CloseModalDialogs() {
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
}

void MainWindow::enable(std::initializer_list<BarButton> which, bool on) {
    for (BarButton b : which)
        EnableButton(b, on);
}

void MainWindow::EnableButton(BarButton which, bool on) {
    QAbstractButton* control = Button(which);
    const bool available = Available(which);
    // A button is enabled only when it is both asked for and available, so enabling an unavailable
    // button still leaves it grey.
    control->setEnabled(on && available);
    // The balloon tells why a button stays grey; otherwise it names the button's key.
    const QString note =
        available ? control->property("keyNote").toString() : Translate("ScreenNotAvailable");
    control->setProperty("balloonNote", note);
    control->setAccessibleDescription(note);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Greys every unavailable button once the window appears, whatever state the link is in.
    for (auto button = buttons_.cbegin(); button != buttons_.cend(); ++button)
        if (!Available(button.key()))
            EnableButton(button.key(), false);
    // Before a vehicle's server has said anything there is no data to show.
    if (commStatus_ == -1) {
        enable(kDataButtons, false);
        enable({BarButton::TPSInit}, false);
    }
}

void MainWindow::applyConfigRule() {
    // The configuration's own button stays down while the configuration is open.
    const bool configOpen = current_ && current_->navigationButton == Button(BarButton::Config);
    enable({BarButton::Config}, !configOpen);
}

void MainWindow::setStatus(const QString& tag, const QColor& colour) {
    status_->setProperty("tag", tag);
    // The tag is stored with its brackets; only the key inside is translated, so "[Connected.]"
    // looks up "Connected.".
    status_->setText(Translate(tag.mid(1, tag.size() - 2)));
    // A status colour too dark for the bar ("Communications lost." is black) gets a light
    // ground, so that it reads and still stands apart from the others.
    status_->setStyleSheet(
        colour.lightness() < kDarkStatus
            ? QString("color: %1; background: %2;").arg(colour.name(), kStatusGround.name())
            : QString("color: %1;").arg(colour.name()));
}

void MainWindow::HandleCommStatus(int32_t signal) {
    // The end of a link whose port was let go on purpose (configuration, vehicle menu) is
    // no lost link, and a read the closing port cut short no missing cable: the technician
    // is told it is not connected, not alarmed.
    if ((signal == ecuCommLost || signal == ecuNoCableOrPower) && binding_ &&
        binding_->PortReleased())
        signal = ecuNoComm;
    commStatus_ = signal;
    // Every new status stops the blinking, so only an initializing state that follows keeps it
    // going.
    blink_.stop();
    // While reflashing, only Exit and Help stay enabled. A lost cable or power is still shown;
    // every other status shows "[ReflashMode]" in red.
    if (reflashActive()) {
        // Only the reflash screen's own buttons leave it: a lost cable is shown, but nothing
        // opens another screen or the vehicle menu meanwhile.
        enable({BarButton::DTC, BarButton::Data, BarButton::SensorData, BarButton::Snapshot,
                BarButton::TPSInit, BarButton::CustomerInfo, BarButton::Config, BarButton::Print,
                BarButton::Manuals, BarButton::Units, BarButton::ECUToggle},
               false);
        const StatusLabel lost = StatusLabelFor(signal);
        if (signal == ecuNoCableOrPower)
            setStatus(lost.tag, lost.colour);
        else
            setStatus("[ReflashMode]", kStatusRed);
        enable({BarButton::Exit, BarButton::Help}, true);
        return;
    }
    // The open screen hears of the status before the bar's buttons change.
    if (current_)
        current_->CommStatus(signal);
    switch (signal) {
    // No controller is connected yet: the data buttons, special tests and vehicle button stay
    // grey, and only the configuration opens.
    case ecuReady:
        enable(kDataButtons, false);
        enable({BarButton::TPSInit, BarButton::ECUToggle}, false);
        enable({BarButton::Config}, true);
        break;
    case ecuNoCableOrPower:
    case ecuNoComm:
    case ecuInitializing:
    case ecuRunSwitchOff:
    case ecuFinished:
        enable(kDataButtons, false);
        enable({BarButton::TPSInit, BarButton::ECUToggle}, true);
        applyConfigRule();
        // A new connection attempt drops the previous controller's ids and starts the blinking.
        if (signal == ecuInitializing) {
            idSoftware_.clear();
            idHardware_.clear();
            idCustomer_.clear();
            blink_.start();
        }
        break;
    case ecuCommOK:
        // handleCommOk sets the status and the screen's link flag itself, so the common tail below
        // is skipped.
        handleCommOk();
        enable({BarButton::Exit, BarButton::Help}, true);
        return;
    default:
        enable(kDataButtons, false);
        enable({BarButton::ECUToggle}, false);
        break;
    }
    const StatusLabel label = StatusLabelFor(signal);
    setStatus(label.tag, label.colour);
    enable({BarButton::Exit, BarButton::Help}, true);
    // The link counts as shown only for a known, connected controller; every other status clears
    // the flag.
    linkShown_ = false;
    if (current_)
        current_->LinkStatusShown(false, status_->text());
}

void MainWindow::handleCommOk() {
    CommServer* server = binding_ ? binding_->Server() : nullptr;
    if (server) {
        idSoftware_ = server->IdSoftware();
        idHardware_ = server->IdHardware();
        idCustomer_ = server->IdCustomer();
    }
    const VehicleSettings& vehicle = binding_->Vehicle();
    // A current system id above 8 is taken as known without the hardware and software check.
    const bool known = model_.CurrentSystem.SystemID > 8 ||
                       VerifyConnectedSystem(vehicles_, model_, vehicle.VehicleID,
                                             vehicle.BrandAccess, idHardware_, idSoftware_);
    if (known) {
        enable({BarButton::DTC, BarButton::Data, BarButton::SensorData, BarButton::Snapshot,
                BarButton::TPSInit, BarButton::CustomerInfo, BarButton::Config, BarButton::Manuals,
                BarButton::Units, BarButton::Help, BarButton::ECUToggle, BarButton::Exit},
               true);
        // A checked navigation button belongs to the screen already open, so it is greyed again
        // straight after the bulk enable.
        for (BarButton b : {BarButton::DTC, BarButton::Data, BarButton::SensorData,
                            BarButton::Snapshot, BarButton::CustomerInfo, BarButton::Config})
            if (Button(b)->isChecked())
                EnableButton(b, false);
        if (current_)
            current_->ConnectionRestored();
        if (server && idSoftware_ == "MSE1.0")
            server->SetPullup(false);
        // A different hardware id clears the customer record only when an earlier one was
        // recorded; the first connection just sets the baseline.
        if (!previousHardware_.empty() && idHardware_ != previousHardware_)
            clearCustomer();
        previousHardware_ = idHardware_;
        binding_->MarkRecordingGap();
    } else {
        // An unknown controller goes back to the start screen. Only the vehicle button, the
        // configuration (by its rule) and, for device 1, customer information stay usable.
        if (current_ != start_)
            ShowScreen(start_);
        enable({BarButton::DTC, BarButton::Data, BarButton::SensorData, BarButton::Snapshot,
                BarButton::TPSInit, BarButton::Units},
               false);
        enable({BarButton::ECUToggle}, true);
        enable({BarButton::CustomerInfo}, server && server->Device() == 1);
        applyConfigRule();
    }
    // Passing known chooses between the green connected label and the red unknown one.
    const StatusLabel label = StatusLabelFor(ecuCommOK, known);
    setStatus(label.tag, label.colour);
    linkShown_ = known;
    if (current_)
        current_->LinkStatusShown(known, status_->text());
}

void MainWindow::ToggleSuper() {
    superUser_ = !superUser_;
    super_->setVisible(superUser_);
    // Switching modes always returns to the start screen.
    if (current_ != start_)
        ShowScreen(start_);
}

void MainWindow::PressVehicleMenu() {
    CommServer* server = binding_ ? binding_->Server() : nullptr;
    // Letting go of the port here is what makes HandleCommStatus report the link's end as not
    // connected, not as lost.
    if (server && server->Device() != 0)
        binding_->ReleasePort();
    CloseModalDialogs();
    currentButton_ = nullptr;
    if (current_ != start_)
        ShowScreen(start_);
    // No server yet means the menu is shown for the tool's first start.
    const bool firstStart = server == nullptr;
    const int32_t vehicle =
        WalkVehicleTree(vehicles_, texts_, firstStart, [this](VehicleMenu& menu) { menu.exec(); });
    // A zero vehicle means no choice was made. The port is taken back only if the server is ready
    // and uses a device.
    if (vehicle != 0)
        chooseVehicle(vehicle);
    else if (server && server->Device() != 0 && server->Ready()) {
        binding_->UsePort(port_);
    }
    if (current_ != start_)
        ShowScreen(start_);
}

void MainWindow::PressExit() {
    // Ending the tool while blocks are written would leave a half-programmed controller.
    if (current_ && current_->BlocksLeaving()) {
        ShowMessage(texts_.Translate("RefExitRefused"), 0, true);
        return;
    }
    close();
}

void MainWindow::openSpecialTests() {
    SpecialTestConditions conditions;
    const VehicleSettings& vehicle = binding_->Vehicle();
    conditions.stVector = vehicle.STVector1;
    conditions.commOk = commStatus_ == ecuCommOK;
    conditions.idSoftware = idSoftware_;
    conditions.tpsInitChart = vehicle.DiagnosticsAvailable &&
                              binding_->Diagnostics().HasTable("Charts") &&
                              !binding_->Diagnostics().Query("Charts", "ChartID = TPSInit").Eof();
    // A vehicle with a reflash set named is offered the reflash screen even before a set is
    // installed: the screen installs it from an update archive.
    conditions.reflashFile = !vehicle.ReflashDB.empty();
    SpecialTestsMenu menu(texts_, conditions);
    // Centres the menu in the screen area, not on the main window.
    menu.move(area_.width() / 2 - menu.width() / 2, area_.height() / 2 - menu.height() / 2);
    menu.exec();
    // The special tests button is enabled again after the menu, whether or not a test was chosen.
    EnableButton(BarButton::TPSInit, true);
    // An empty key means the menu was left without a choice.
    if (menu.ChosenKey().empty())
        return;
    const auto test = specialTests_.find(menu.ChosenKey());
    // A test offered by the menu without a factory gets a message: the test's translated name,
    // then the not-available text.
    if (test == specialTests_.end()) {
        ShowMessage(texts_.Translate(menu.ChosenKey()) + "\n" +
                        texts_.Translate("ScreenNotAvailable"),
                    0, true);
        return;
    }
    // A factory may return null, and then no screen opens.
    if (ScreenWindow* screen = test->second(*this))
        ShowScreen(screen);
}

void MainWindow::clearCustomer() {
    customer_ = {};
    if (current_)
        current_->CustomerCleared();
}

void MainWindow::openCommInfo() {
    CloseModalDialogs();
    // Only one information window exists at a time; a second request raises it.
    if (commInfo_) {
        commInfo_->raise();
        return;
    }
    auto* window = new CommInfoWindow([this](int16_t index) {
        // The server is looked up on every request, so the window follows the binding as it is at
        // that moment.
        CommServer* server = binding_ ? binding_->Server() : nullptr;
        return server ? QString::fromStdString(server->GetInfo(index)) : QString();
    });
    window->setProperty("tag", "frmCommInfo");
    TranslateForm(*window, texts_);
    window->show();
    commInfo_ = window;
}

void MainWindow::openHelp() {
    // Only one help window exists at a time; a second request brings it to the front.
    if (help_) {
        help_->raise();
        help_->activateWindow();
        return;
    }
    auto* window = new HtmlWindow(kHelpWindowName, Translate("Close"));
    // If the help page fails to load, the window is deleted before it is ever shown, and help_
    // stays unset.
    if (!window->Open(HelpPage(values_.AppPath, values_.Language))) {
        delete window;
        ShowMessage(texts_.Translate("FailedHelpFileLoad"), 0, false);
        return;
    }
    ApplyTheme(*window);
    // The help window covers the full width of the screen area and the top seven ninths of its
    // height.
    window->setGeometry(area_.left(), area_.top(), area_.width(), area_.height() * 7 / 9);
    window->show();
    window->raise();
    window->activateWindow();
    help_ = window;
}

void MainWindow::ToggleUnits() {
    SetUnits(MetricUnits() ? "English" : "Metric");
}

void MainWindow::SetUnits(const QString& units) {
    // The old system is kept so that the trigger and the recordings are converted only when the
    // system actually changes.
    const bool wasMetric = MetricUnits();
    values_.Units = units;
    ApplyUnits(model_, MetricUnits());
    // A data-item trigger keeps comparing in the units shown.
    TriggerDefinition& trigger = binding_->Trigger().TriggerSetup;
    // Only a defined kind-0 trigger whose 1-based item index is within the model's items is
    // converted. It goes from the previous system's unit to the item's Units, and only when the
    // item has different metric and English units.
    if (trigger.defined && trigger.kind == 0 && model_.HasItems() && trigger.item >= 1 &&
        trigger.item <= static_cast<int>(model_.Items->size())) {
        const RequestItem& item = model_.Item(trigger.item);
        if (item.MetricUnits != item.EnglishUnits && wasMetric != MetricUnits())
            trigger.value = units_->ConvertUnits(
                trigger.value, wasMetric ? item.MetricUnits : item.EnglishUnits, item.Units);
    }
    // Setting the units already in use converts no recorded data.
    if (wasMetric != MetricUnits())
        binding_->ConvertRecordedUnits(
            MetricUnits(), [this](double value, const std::string& from, const std::string& to) {
                return units_->ConvertUnits(value, from, to);
            });
    if (current_)
        current_->UnitsToggled();
    ApplyUnitsPictures();
}

void MainWindow::ApplyUnitsPictures() {
    // The caption names the system it switches to; the picture shows the one in use.
    QAbstractButton* units = Button(BarButton::Units);
    // Metric in use shows "°F", the system the button switches to, while the picture shows
    // Celsius.
    units->setText(MetricUnits() ? QString::fromUtf8("°F") : QString::fromUtf8("°C"));
    const QString picture = MetricUnits() ? "/Celsius" : "/Fahrenheit";
    ThemeButton(*units, picture, picture + "_down");
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Acts only when this window becomes active.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    if (shuttingDown_) {
        // A shutdown is under way, so activation finishes the close.
        close();
        return;
    }
    // Activating the bar raises the open screen again, so clicking the bar does not bury it.
    if (current_)
        current_->raise();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // lastAlt_ is the Alt state of the last key HandleKey saw, not the mouse event's modifiers.
    if (watched == statusText_ && event->type() == QEvent::MouseButtonDblClick && lastAlt_)
        ToggleSuper();
    if (event->type() == QEvent::Close && !shuttingDown_)
        if (auto* screen = qobject_cast<ScreenWindow*>(watched)) {
            // The window manager's close (Alt+F4) would only hide the window: closing a
            // screen leaves it as its own close button does, closing the start screen ends
            // the tool.
            event->ignore();
            screenWindowClosed(*screen);
            return true;
        }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closed by the window manager while blocks are written: refused as F12 is.
    if (!shuttingDown_ && event->spontaneous() && current_ && current_->BlocksLeaving()) {
        event->ignore();
        PressExit();
        return;
    }
    // shuttingDown_ makes shutdown run once; the close that follows during shutdown is only
    // accepted.
    if (!shuttingDown_)
        shutdown();
    event->accept();
}

void MainWindow::shutdown() {
    CloseModalDialogs();
    hide();
    // From here on the tick, changeEvent, eventFilter and closeEvent take their shutdown paths.
    shuttingDown_ = true;
    texts_.SetShuttingDown(true);
    doStuff_.stop();
    if (start_)
        start_->SetShuttingDown(true);
    // The start screen is not unloaded, only hidden below.
    if (current_ && current_ != start_)
        unloadScreen(current_);
    if (commInfo_)
        commInfo_->close();
    if (help_)
        help_->close();
    if (manualBrowser_)
        manualBrowser_->close();
    if (start_)
        start_->hide();
    if (binding_ && binding_->Server()) {
        // InitComm(-1) is sent to the server, followed by a fixed 350 ms wait before the binding's
        // settings are read and the helpers are destroyed.
        binding_->Server()->InitComm(-1);
        QThread::msleep(350);
    }
    // The vehicle's brand is saved only when it is not empty, so an empty brand never overwrites a
    // saved one.
    if (settings_ && binding_ && !binding_->Vehicle().Brand.empty())
        settings_->Write("Brand", QString::fromStdString(binding_->Vehicle().Brand));
    keys_.reset();
    captions_.reset();
    presence_.reset();
    // Ends the event loop only after the windows are closed and the helpers released.
    QApplication::quit();
}

} // namespace tolvar
