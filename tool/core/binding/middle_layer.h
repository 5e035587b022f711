#pragma once

#include "binding/comm_server.h"
#include "binding/event_queue.h"
#include "binding/record_buffer.h"
#include "binding/screen.h"
#include "conversion/value_conversion.h"
#include "database/diag_database.h"
#include "items/item_model.h"
#include "texts/text_table.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace tolvar {

// What the binding needs of the main window and the settings.
class BindingHost {
public:
    virtual ~BindingHost() = default;
    virtual Screen* CurrentScreen() = 0;
    // A message box (font 18); timeoutMs <= 0 waits for the button.
    virtual void ShowMessage(const std::string& text, int timeoutMs, bool centred) = 0;
    virtual void ShowProgress(const std::string& text) = 0;
    virtual void HideProgress() = 0;
    virtual void CloseModalDialogs() = 0;
    virtual void ProcessUiEvents() = 0;
    virtual bool ShuttingDown() const = 0;
    virtual int16_t ConfiguredPort() const = 0;
    virtual uint32_t DebugBits() const = 0;
    virtual bool MetricUnits() const = 0;
    virtual std::string ProgramFolder() const = 0;
    virtual std::string MainCaption() const = 0;
    virtual void StoreVehicle(int32_t vehicleId) = 0;
    // The start screen's picture and labels after a vehicle selection.
    virtual void ShowVehicleOnStartScreen(const std::string& splashFile,
                                          const std::string& vehicleText) = 0;
    virtual void HandleCommStatus(int32_t status) = 0;
};

// The vehicle's settings kept after SelectVehicle.
struct VehicleSettings {
    int32_t VehicleID = 0;
    std::string DiagNoCommsText;
    std::string NoCodesLink, NoCodesTag, QuickstartLink, Manual, DiagnosticDB, ReflashDB;
    std::string Brand;
    int32_t BrandAccess = 0;
    int32_t STVector1 = 0;
    int32_t ServerKind = 0;
    int32_t Device = 0;
    bool DiagnosticsAvailable = false;
};

// The snapshot trigger: a data item compared with a value, or a trouble code appearing.
struct TriggerDefinition {
    bool defined = false;
    int32_t kind = 0;       // 0 data item, 1 trouble code
    int16_t item = 0;       // ReqID of the item compared, or of "TCTrigger"
    int32_t comparison = 0; // 0 equal to, 1 greater than, 2 less than
    double value = 0;       // the threshold; for a code its position, -1 for any code
};

// The live-data screens' shared state.
struct LiveState {
    TriggerDefinition TriggerSetup;
    bool TriggerArmed = false;
    int32_t TriggerTime = 0; // relative ms of the trigger mark
    // The items on the four sensor meters (positions, -1 for none), kept for the run
    // and cleared by a vehicle selection.
    std::array<int, 4> SensorSlots{-1, -1, -1, -1};
    int GridSlot = 0;
    bool GridModified = false;
    bool RestoreGrid = false;
    int SelectedRow = 1;
};

// Makes a comm server of a kind (1 older, 2 clsEcu2000) whose events go to the sink;
// nullptr when it cannot be started.
using ServerFactory = std::function<std::unique_ptr<CommServer>(int kind, ServerEventSink& sink)>;

// The tool's side of the comm server: selects a vehicle, creates and starts the server,
// polls items, queues the server's events and hands converted values to the open screen.
class MiddleLayer final : public ServerEventSink {
public:
    MiddleLayer(const DiagDatabase& vehicles, const TextTable& texts, ItemModel& model,
                ValueConverter& converter, BindingHost& host, ServerFactory factory);
    ~MiddleLayer() override;

    void SelectVehicle(int32_t vehicleId);
    void CreateCommServer(int kind);
    void StartCommServer();
    // By tag (position -1) or by position; display id -1 keeps the item's id.
    void StartItem(const std::string& tag, int position, int16_t id);
    void StopItem(const std::string& tag, int position);
    void StopAllItems();
    // The service read of the raw byte at an address: one item at the end of the list serves
    // every address (added on first use); the server is told the address and the item is
    // started by its tag on display 0. Its position.
    int ReadAddress(int32_t address, const std::string& tag);
    void MarkRecordingGap();
    void ProcessEvents();
    void DeliverData(const ShownValue& value, RequestItem& item, int32_t rel);
    // The recorded values of items whose units differ between the two systems, in the units
    // now shown, so that a stopped display replays what its labels say.
    using UnitConversion =
        std::function<double(double value, const std::string& from, const std::string& to)>;
    void ConvertRecordedUnits(bool toMetric, const UnitConversion& convert);
    // Empties the event queue and the recording ring and zeroes the time base.
    void ResetDataBuffers();

    // "CSTag/" of every code of the vehicle whose tag occurs in the list, in code order.
    std::string MatchCodeTags(const std::string& list) const;

    CommServer* Server() { return ecuObj_; }
    // What screens ask of the server, so that none holds it: the device it serves (0
    // without a server), clearing the trouble codes, letting the port go and starting
    // communication on a port again.
    int32_t ConnectedDevice();
    void ClearFaults();
    void ReleasePort();
    void UsePort(int16_t port);
    // The port was let go on purpose (configuration, vehicle menu): the link that ends then
    // is not lost.
    bool PortReleased() const { return portReleased_; }
    int ServerKind() const { return serverKind_; }
    const VehicleSettings& Vehicle() const { return vehicle_; }
    const DiagDatabase& Diagnostics() const { return diagnostics_; }
    RecordBuffer& Recording() { return recording_; }
    EventQueue& Queue() { return queue_; }
    int32_t TimeBase() const { return timeBase_; }
    // Live data flows (not a stopped recording); set by every buffer reset.
    bool LiveData = true;
    LiveState Live;
    // The last "flashStatus=" note of either server.
    bool flashStatusReceived = false;
    int flashStatus = 0;

    // ServerEventSink
    void OnCommStatus(int32_t status) override;
    void OnNewData(int16_t itemNum, int32_t timeStamp, const RawData& raw) override;
    void OnNewFaults(int16_t itemNum, int32_t timeStamp, const std::string& faults) override;
    void OnFaultsCleared(bool success) override;
    void OnCommandComplete(bool success) override;
    void OnDamnIt(const std::string& note) override;
    void OnServerGone(CommServer* server) override;

private:
    void queue(QueuedEvent event);
    void handleData(const QueuedEvent& event, bool& endTick);
    void handleFaults(const QueuedEvent& event);
    void handleFaultsCleared(bool success);
    void appendGap(int position);
    std::string screenName();
    void loadDiagnostics();

    const DiagDatabase& vehicles_;
    const TextTable& texts_;
    ItemModel& model_;
    ValueConverter& converter_;
    BindingHost& host_;
    ServerFactory factory_;
    std::unique_ptr<CommServer> ecuNew_;
    std::unique_ptr<CommServer> ecuOld_;
    CommServer* ecuObj_ = nullptr;
    int serverKind_ = 0;
    VehicleSettings vehicle_;
    DiagDatabase diagnostics_;
    EventQueue queue_;
    bool overflowing_ = false;
    bool portReleased_ = false;
    int addressItem_ = 0; // the service read's item position, 0 until first used
    RecordBuffer recording_;
    int32_t timeBase_ = 0;
    double lastSliderValue_ = 0;
};

// The entries of a fault list ("C1202/H3501/") that begin with the letter, without it.
std::string SplitFaultList(const std::string& list, char letter);

} // namespace tolvar
