// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binding/middle_layer.h"
#include "cases/customer_info.h"
#include "conversion/value_conversion.h"
#include "database/diag_database.h"
#include "items/item_model.h"
#include "settings/settings.h"
#include "texts/text_table.h"
#include "units/unit_converter.h"
#include "windows/screen_context.h"
#include "windows/screen_memory.h"
#include "windows/screen_window.h"
#include "windows/start_screen.h"

#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QAbstractButton;
class QLabel;
class QToolButton;

namespace tolvar {

class Balloons;
class CaptionTracker;
class PresenceService;
class ProgressWindow;
class FocusMark;
class KeyFilter;

// How the tool was started.
struct StartOptions {
    QString programFolder; // the data folder ("AppPath" default)
    QString programDir;    // where the comm server programs are
    QString helperDir;     // where the internal helpers are: the stand-in server, ecusim
    QStringList ports;     // the port table; empty: the "PortDevices" setting or detection
    int32_t vehicle = 0;   // select this vehicle instead of opening the vehicle menu
    // Called before a vehicle's server is configured, with the vehicle's device (the demo
    // switches its simulated ECU).
    std::function<void(int32_t device)> deviceChosen;
    // Makes the comm servers; unset: server processes on the session bus.
    ServerFactory serverFactory;
};

// The main window's buttons.
enum class BarButton {
    DTC,
    Data,
    SensorData,
    Snapshot,
    TPSInit,
    CustomerInfo,
    Config,
    Print,
    Manuals,
    Units,
    Help,
    Exit,
    ECUToggle
};

// Opens the vehicle menu from the keyboard (the function keys all have their buttons).
inline constexpr QKeyCombination kVehicleMenuKey(Qt::AltModifier, Qt::Key_V);

// The help pages' window (F11).
inline constexpr char kHelpWindowName[] = "frmHelp";

// frmMain: the button bar along the bottom of the screen area with the communication
// status. It starts and ends the tool, runs the main loop, reacts to every comm status,
// switches screens and handles the keyboard.
class MainWindow final : public QWidget,
                         public BindingHost,
                         public SystemContext,
                         public ManualPages {
    Q_OBJECT
public:
    explicit MainWindow(StartOptions options);
    ~MainWindow() override;

    // The start-up steps; false when the tool is to end (another copy runs, the screen is
    // too small, a database cannot be read).
    bool Startup();

    // A screen for a navigation button; the screens register theirs.
    // Makes the screen; a screen that cannot open now says why and gives none.
    using ScreenFactory = std::function<ScreenWindow*(SystemContext&)>;
    void SetScreenFactory(BarButton button, ScreenFactory factory);
    // A special test's screen, by the text key of its menu entry.
    void SetSpecialTestFactory(const std::string& entryKey, ScreenFactory factory);
    // Where report PDF files go (the documents folder unless set).
    void SetDocumentsFolder(const QString& folder) { documents_ = folder; }
    // A button whose screen (or report) this version does not have stays disabled, whatever
    // the comm status; registering the screen makes it available.
    bool Available(BarButton which) const;
    // Every bar button is enabled through here, so that an unavailable one stays grey.
    void EnableButton(BarButton which, bool on);

    void ShowScreen(ScreenWindow* target);
    bool HandleKey(int key, bool alt);
    void CloseModalDialogs() override;
    void ToggleSuper();
    void PressVehicleMenu();
    void PressExit();

    // State for screens and tests.
    QAbstractButton* Button(BarButton which) const;
    QLabel* CommStatusLabel() const { return status_; }
    int32_t CommStatus() const override { return commStatus_; }
    bool SuperUser() const override { return superUser_; }
    ScreenWindow* CurrentScreenWindow() const { return current_; }
    StartScreen* StartWindow() const { return start_; }
    MiddleLayer& Binding() { return *binding_; }
    ItemPolling& Polling() override { return *binding_; }
    LiveRecording& Recorder() override { return *binding_; }
    TroubleCodeService& Codes() override { return *binding_; }
    EcuCommands& Commands() override { return *binding_; }
    FlashService& Flash() override { return *binding_; }
    Identification& Ecu() override { return *binding_; }
    ScreenMemory& Memory() override { return memory_; }
    CustomerVehicleInfo& Customer() override { return customer_; }
    ItemModel& Model() override { return model_; }
    const TextTable& Texts() const override { return texts_; }
    const DiagDatabase& Vehicles() const override { return vehicles_; }
    const DiagDatabase& Diagnostics() const override { return binding_->Diagnostics(); }
    ManualPages& Manuals() override { return *this; }
    // ManualPages: the tool's manual browser, one window that each call navigates.
    void OpenManual(const std::string& page, const std::string& anchor) override;
    SettingsValues& CurrentSettings() override { return values_; }
    Settings& SettingsStore() override { return *settings_; }
    QRect ScreenArea() const { return area_; }
    int16_t Port() const override { return port_; }
    void SetPort(int16_t port) override { port_ = port; }
    std::vector<bool> ProbePorts() override;
    const std::vector<bool>& FreePorts() const override { return free_; }
    const QStringList& PortTable() const override { return portTable_; }
    QString Translate(const QString& key) const;
    void ShowProgressText(const QString& text);
    // The units button's picture: the system it switches to.
    void ApplyUnitsPictures();
    // The units toggle: every item's units, the open screen and a data-item trigger.
    void ToggleUnits();
    void SetUnits(const QString& units) override;
    void ReleasePort() override { binding_->ReleasePort(); }
    void UsePort(int16_t port) override { binding_->UsePort(port); }

    // ScreenContext
    void ShowStartScreen() override { ShowScreen(start_); }
    bool IsCurrent(const ScreenWindow* screen) const override { return current_ == screen; }
    void FixAdapterLatency() override;
    const DiagDatabase& VehicleDatabase() const override { return vehicles_; }
    void OpenDataDisplay() override;
    void RunMainAction(MainAction action) override;
    bool OpenOver(const ScreenWindow& current, const ScreenMaker& make,
                  std::function<void()> returned) override;
    void CloseScreen(ScreenWindow& screen) override;
    double ConvertUnits(double value, const std::string& from, const std::string& to) override;

    // BindingHost
    Screen* CurrentScreen() override;
    void ShowMessage(const std::string& text, int timeoutMs, bool centred) override;
    void ShowProgress(const std::string& text) override;
    void HideProgress() override;
    void ProcessUiEvents() override;
    bool ShuttingDown() const override { return shuttingDown_; }
    int16_t ConfiguredPort() const override { return port_; }
    uint32_t DebugBits() const override { return values_.DebugMode; }
    bool MetricUnits() const override { return values_.Units == "Metric"; }
    std::string ProgramFolder() const override; // BindingHost and ScreenContext
    std::string MainCaption() const override;
    void VehicleSelected(int32_t vehicleId) override;
    void ShowVehicleOnStartScreen(const std::string& splashFile,
                                  const std::string& vehicleText) override;
    void HandleCommStatus(int32_t status) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBar();
    void fixStatusWidth();
    void navigationToggled(BarButton which, bool pressed);
    // reveal: the screen it was opened over comes back; otherwise that one goes too.
    bool unloadScreen(ScreenWindow* screen, bool reveal = false);
    void reveal(ScreenWindow& screen, const std::function<void()>& returned);
    void placeScreen(ScreenWindow& screen);
    // A screen's window was closed from outside (the window manager).
    void screenWindowClosed(ScreenWindow& screen);
    // Print as the shown screen allows.
    void screenShown(const ScreenWindow& screen);
    // Does the button belong to the current screen or one hidden under it?
    bool ownsButton(const QAbstractButton* nav) const;
    void enable(std::initializer_list<BarButton> buttons, bool on);
    void applyConfigRule();
    bool reflashActive() const { return current_ && current_->ReflashActive(); }
    void setStatus(const QString& tag, const QColor& colour);
    void handleCommOk();
    void chooseVehicle(int32_t vehicle);
    void openSpecialTests();
    void openCommInfo();
    void openHelp();
    // The printed report of the open screen (Print, F8).
    void printReport();
    // Another controller or a new job: the customer typed before is not this one's.
    void clearCustomer();
    void shutdown();
    std::unique_ptr<CommServer> makeServer(int kind, ServerEventSink& sink);
    bool loadDatabases();

    StartOptions options_;
    std::unique_ptr<Settings> settings_;
    SettingsValues values_;
    DiagDatabase textsDb_;
    DiagDatabase vehicles_;
    TextTable texts_;
    ItemModel model_;
    std::unique_ptr<UnitConverter> units_;
    std::unique_ptr<ValueConverter> converter_;
    std::unique_ptr<MiddleLayer> binding_;
    std::unique_ptr<PresenceService> presence_;
    std::unique_ptr<CaptionTracker> captions_;
    std::unique_ptr<KeyFilter> keys_;
    std::unique_ptr<FocusMark> focusMark_;
    std::unique_ptr<ProgressWindow> progress_;
    QMap<BarButton, QAbstractButton*> buttons_;
    QMap<BarButton, ScreenFactory> factories_;
    std::map<std::string, ScreenFactory> specialTests_;
    QString documents_;
    QPointer<QWidget> help_;
    QPointer<QWidget> manualBrowser_;
    QLabel* statusText_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* super_ = nullptr;
    QLabel* debug_ = nullptr;
    StartScreen* start_ = nullptr;
    QPointer<ScreenWindow> current_;
    ScreenMemory memory_;
    CustomerVehicleInfo customer_;
    // A screen shown over another, which stays loaded and hidden until it closes.
    struct Covered {
        QPointer<ScreenWindow> over;
        QPointer<ScreenWindow> under;
        std::function<void()> returned;
    };
    std::vector<Covered> covered_;
    // What the open screen was last told of the link (a hidden screen catches up).
    bool linkShown_ = false;
    QAbstractButton* currentButton_ = nullptr;
    QPointer<QWidget> commInfo_;
    QTimer doStuff_;
    QTimer blink_;
    bool blinkOn_ = false;
    int32_t commStatus_ = -1;
    bool superUser_ = false;
    bool navigating_ = false;
    bool shuttingDown_ = false;
    bool lastAlt_ = false;
    std::string idSoftware_, idHardware_, idCustomer_, previousHardware_;
    QRect area_;
    int16_t port_ = 0;
    std::vector<bool> free_;
    QStringList portTable_;
    int serverCount_ = 0;
};

} // namespace tolvar
