// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's start-up steps and the comm servers it makes.
#include "main_window/main_window.h"

#include "binding/dbus_comm_server.h"
#include "display/focus_mark.h"
#include "forms/balloons.h"
#include "forms/message_box.h"
#include "forms/translate_form.h"
#include "main_window/comm_status.h"
#include "main_window/key_filter.h"
#include "main_window/port_probe.h"
#include "presence/presence_service.h"
#include "windows/progress_window.h"
#include "windows/start_screen.h"
#include "windows/theme.h"
#include "windows/theme_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace tolvar {

// The text database loads first because the language check and the text table depend on it. A
// DiagError from either file stops start-up after a message.
bool MainWindow::loadDatabases() {
    try {
        ShowProgressText("Loading language data...");
        DiagLoader::LoadFile((values_.AppPath + "/ttext.ddb").toStdString(), textsDb_,
                             DebugPlainTextDb(values_.DebugMode));
        // KnownLanguage is given a test of whether the text database holds a table for a language.
        // Its answer replaces the saved language before the table is built.
        values_.Language = KnownLanguage(values_.Language, [this](const QString& language) {
            return textsDb_.HasTable(language.toStdString());
        });
        texts_ = TextTable(textsDb_, values_.Language.toStdString());
        ShowProgressText("Loading vehicle data...");
        DiagLoader::LoadFile((values_.AppPath + "/tdata.ddb").toStdString(), vehicles_,
                             DebugPlainVehicleDb(values_.DebugMode));
    } catch (const DiagError& error) {
        HideProgress();
        tolvar::ShowMessage(QString("The Tolvar Diagnostic System cannot start:\n%1")
                                .arg(QString::fromStdString(error.what())),
                            texts_, MessageOptions{});
        return false;
    }
    return true;
}

// A serverFactory in the options replaces the whole D-Bus path, program and bus name included.
std::unique_ptr<CommServer> MainWindow::makeServer(int kind, ServerEventSink& sink) {
    if (options_.serverFactory)
        return options_.serverFactory(kind, sink);
    const QString program = kind == kOlderServer ? options_.helperDir + "/eculinkserver"
                                                 : options_.programDir + "/eculink2000";
    // Each server gets its own name from the kind's prefix, this process's id and a counter that
    // starts at 1. For example, process 4120's third server of the newer kind is
    // "org.tolvar.EcuLink2000_T.t4120_3".
    const QString busName =
        QString("%1.t%2_%3")
            .arg(kind == kOlderServer ? "org.tolvar.EcuLinkServer_T" : "org.tolvar.EcuLink2000_T")
            .arg(QApplication::applicationPid())
            .arg(++serverCount_);
    auto server = std::make_unique<DbusCommServer>(program, busName, portTable_, kind, sink);
    // A server that fails to start is reported to the technician, and the caller gets nullptr.
    if (!server->Start()) {
        tolvar::ShowMessage(QString("The comm server %1 did not start.").arg(program), texts_,
                            MessageOptions{});
        return nullptr;
    }
    return server;
}

void MainWindow::chooseVehicle(int32_t vehicle) {
    // The deviceChosen callback gets the vehicle row's Device field. When the vehicle has no row
    // the callback is skipped, but the vehicle is still selected.
    if (options_.deviceChosen) {
        DiagRecordset row = vehicles_.Query("Vehicles", "VehicleID = " + std::to_string(vehicle));
        if (!row.Eof())
            options_.deviceChosen(FieldInt32(row.Field("Device")));
    }
    binding_->SelectVehicle(vehicle);
}

std::vector<bool> MainWindow::ProbePorts() {
    ShowProgressText(Translate("ScanningPorts"));
    // The result is kept in free_ for the port choice in Startup. The probe can stop early once
    // shuttingDown_ is set.
    free_ = tolvar::ProbePorts(portTable_, [this] { return shuttingDown_; });
    HideProgress();
    return free_;
}

bool MainWindow::Startup() {
    superUser_ = false;
    presence_ = std::make_unique<PresenceService>();
    // A second start brings this tool to the front: the bar, the open screen and a dialog
    // open over them, in that order so the dialog ends on top.
    const auto raise = [this] {
        if (!isVisible())
            return;
        for (QWidget* window : {static_cast<QWidget*>(this), static_cast<QWidget*>(current_),
                                QApplication::activeModalWidget()}) {
            if (!window)
                continue;
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->raise();
            window->activateWindow();
        }
    };
    // Start fails when the name is already owned or there is no session bus. Start-up then ends
    // before settings or databases are touched.
    if (!presence_->Start({this, raise}))
        return false; // another copy of the tool is running
    // The tracker is built only once the name is owned. It keeps the captions the presence object
    // answers HasWindow from.
    captions_ = std::make_unique<CaptionTracker>(presence_->Captions());

    ShowProgressText("Initializing...");
    commStatus_ = -1;
    ShowProgressText("Loading settings...");
    settings_ = std::make_unique<Settings>(options_.programFolder);
    // A false Load is reported, but start-up goes on with the values Load filled in.
    if (!settings_->Load(values_))
        tolvar::ShowMessage("The settings file " + settings_->FileName() +
                                " cannot be written; changes will be lost.",
                            texts_, MessageOptions{});
    doStuff_.setInterval(values_.RefreshTimer);
    SetThemeFolder(values_.ImgPath);
    ApplyTheme(*this);
    debug_->setVisible(DebugAny(values_.DebugMode));
    if (!loadDatabases())
        return false;

    ShowProgressText("Configuring user interface...");
    // Without a primary screen, a 1024x768 work area is assumed.
    const QRect work = QApplication::primaryScreen()
                           ? QApplication::primaryScreen()->availableGeometry()
                           : QRect(0, 0, 1024, 768);
    area_ = ComputeScreenArea(*settings_, work);
    // Unless ScreenMode is set, an area 640 wide or less, or 480 high or less, ends start-up.
    // Exactly 640x480 is refused; 800x600 passes.
    if (!settings_->Read("ScreenMode").toBool() &&
        (area_.width() <= 640 || area_.height() <= 480)) {
        HideProgress();
        ShowMessage(texts_.Translate("NotEnuffScreenSpace"), 0, false);
        return false;
    }
    // The bar takes the bottom 2/9 of the area and screens take the top 7/9. With a height of 900,
    // screens get 700 and the bar starts 700 down, 200 high.
    setGeometry(area_.left(), area_.top() + area_.height() * 7 / 9, area_.width(),
                area_.height() * 2 / 9);
    TranslateForm(*this, texts_);
    new Balloons(*this, BalloonsExceptFor({"lblstatustext", "lblstatus"}),
                 [this] { return values_.Balloons; });
    // Every bar button except cmdUnits has its text replaced by its "tag" property.
    for (QAbstractButton* control : buttons_)
        if (control->objectName() != "cmdUnits")
            control->setText(control->property("tag").toString());
    setStatus("[Not connected]", kStatusRed);
    fixStatusWidth();

    // units_, converter_ and binding_ are built in this order because each later one is given the
    // earlier ones.
    units_ = std::make_unique<UnitConverter>(
        vehicles_, [](const std::string& problem) { qWarning("%s", problem.c_str()); });
    converter_ = std::make_unique<ValueConverter>(model_, *units_);
    binding_ = std::make_unique<MiddleLayer>(
        vehicles_, texts_, model_, *converter_, *this,
        [this](int kind, ServerEventSink& sink) { return makeServer(kind, sink); });
    // A queued event starts the refresh timer only when it is idle and the tool is not shutting
    // down.
    binding_->SetOnEventQueued([this] {
        if (!shuttingDown_ && !doStuff_.isActive())
            doStuff_.start();
    });

    // Ports given in the options take precedence over the PortDevices setting.
    portTable_ = tolvar::PortTable(
        options_.ports.isEmpty() ? settings_->Read("PortDevices").toStringList() : options_.ports);
    ProbePorts();
    port_ = static_cast<int16_t>(values_.Port);
    // Port numbers start at 1, so index 0 of free_ is never a port. Numbers past the probed list
    // count as not free.
    const auto isFree = [this](int n) {
        return n >= 1 && n < static_cast<int>(free_.size()) && free_[static_cast<std::size_t>(n)];
    };
    // If the saved port is below 1 or not free, the lowest free port from 1 to 8 is taken. For
    // example, with 1 busy and 2 free, port 2 is chosen. If none of them is free, the saved value
    // stays.
    if (port_ < 1 || !isFree(port_)) {
        for (int n = 1; n <= 8; ++n)
            if (isFree(n)) {
                port_ = static_cast<int16_t>(n);
                break;
            }
    }
    // The status shows that there is no port, that a free port is waiting for the comm server, or
    // "[BPS]" when the kept port is not free.
    if (port_ < 1)
        setStatus("[NoPortSelected]", kStatusRed);
    else
        setStatus(isFree(port_) ? "[NoCSConnection]" : "[BPS]", kStatusRed);

    ShowProgressText("Verifying system settings...");
    ApplyUnitsPictures();
    // The start screen's callback goes through binding_, which already exists at this point.
    start_ = new StartScreen([this](int position) { binding_->StopItem("", position); });
    start_->setProperty("tag", "frmSplash");
    start_->SetVersionText(values_.DisplayVersion);
    start_->SetPicture(values_.ImgPath + "/tSplash.jpg");
    current_ = start_;
    TranslateForm(*start_, texts_);
    keys_ = std::make_unique<KeyFilter>(*this);
    focusMark_ = std::make_unique<FocusMark>();
    HideProgress();
    model_.LoadSystemTable(vehicles_);
    ShowScreen(start_);
    show();
    tolvar::FixAdapterLatency(portTable_);
    // The first choice runs from the main loop, once the windows are up.
    QTimer::singleShot(0, this, [this] {
        // A non-empty KeptFile is shown with the SettingsUnreadable text, its folder and its name
        // on lines of their own.
        if (!settings_->KeptFile().isEmpty()) {
            // Folder and name on lines of their own: a long path does not wrap.
            const QFileInfo kept(settings_->KeptFile());
            ShowMessage(texts_.Translate("SettingsUnreadable") + "\n\n" +
                            (kept.absolutePath() + "/\n" + kept.fileName()).toStdString(),
                        0, false);
        }
        // A vehicle of 0 means none was given, so the vehicle menu opens instead.
        if (options_.vehicle != 0)
            chooseVehicle(options_.vehicle);
        else
            PressVehicleMenu();
    });
    return true;
}

} // namespace tolvar
