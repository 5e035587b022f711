// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binding/comm_server.h"
#include "binding/event_queue.h"
#include "binding/record_buffer.h"
#include "binding/screen.h"
#include "binding/screen_services.h"
#include "conversion/value_conversion.h"
#include "database/diag_database.h"
#include "ecu_enums.h"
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
    // A vehicle was chosen: remembered for the next start; what screens kept of the previous
    // vehicle goes.
    virtual void VehicleSelected(int32_t vehicleId) = 0;
    // The start screen's picture and labels after a vehicle selection.
    virtual void ShowVehicleOnStartScreen(const std::string& splashFile,
                                          const std::string& vehicleText) = 0;
    virtual void HandleCommStatus(int32_t status) = 0;
};

// Makes a comm server of a kind (1 older, 2 clsEcu2000) whose events go to the sink;
// nullptr when it cannot be started.
using ServerFactory = std::function<std::unique_ptr<CommServer>(int kind, ServerEventSink& sink)>;

// The tool's side of the comm server: selects a vehicle, creates and starts the server,
// polls items, queues the server's events and hands converted values to the open screen.
class MiddleLayer final : public ServerEventSink,
                          public ItemPolling,
                          public LiveRecording,
                          public TroubleCodeService,
                          public EcuCommands,
                          public FlashService,
                          public Identification {
public:
    MiddleLayer(const DiagDatabase& vehicles, const TextTable& texts, ItemModel& model,
                ValueConverter& converter, BindingHost& host, ServerFactory factory);
    ~MiddleLayer() override;

    void SelectVehicle(int32_t vehicleId);
    void CreateCommServer(int kind);
    void StartCommServer();

    // ItemPolling
    void StartItem(const std::string& tag, int position, int16_t id) override;
    void StopItem(const std::string& tag, int position) override;
    void StopAllItems() override;
    int ReadAddress(int32_t address, const std::string& tag) override;

    void MarkRecordingGap();
    void ProcessEvents();
    // Called whenever an event is queued, so that the main loop ticks only when there is
    // something to hand on.
    void SetOnEventQueued(std::function<void()> wake) { onEventQueued_ = std::move(wake); }
    void DeliverData(const ShownValue& value, RequestItem& item, int32_t rel);
    // The recorded values of items whose units differ between the two systems, in the units
    // now shown, so that a stopped display replays what its labels say.
    void ConvertRecordedUnits(bool toMetric, const UnitConversion& convert);

    // LiveRecording
    RecordBuffer& Recording() override { return recording_; }
    void ResetDataBuffers() override;
    bool LiveData() const override { return liveData_; }
    void SetLiveData(bool live) override { liveData_ = live; }
    SnapshotTrigger& Trigger() override { return trigger_; }

    // TroubleCodeService
    void ClearFaults() override;

    // EcuCommands
    void SendCommand(int16_t command) override;
    void SetBaseTimingMode(bool on) override;

    // FlashService
    RawData FlashIdent() override;
    int16_t FlashInit() override;
    void FlashReadCalText() override;
    void FlashWrite(const std::vector<uint8_t>& block) override;
    void FlashVerify(int32_t targetValue) override;
    void FlashAbort() override;
    void SwitchDevice(int32_t device) override;
    bool FlashStatusReceived() const override { return flashStatusReceived_; }
    int FlashStatus() const override { return flashStatus_; }
    void ForgetFlashStatus() override {
        flashStatusReceived_ = false;
        flashStatus_ = eculink::flashBusy;
    }

    // Identification
    int32_t ConnectedDevice() override;
    std::string IdHardware() override;
    std::string IdSoftware() override;
    std::string IdCustomer() override;
    const VehicleSettings& Vehicle() const override { return vehicle_; }

    CommServer* Server() { return ecuObj_; }
    // Letting the port go and starting communication on a port again.
    void ReleasePort();
    void UsePort(int16_t port);
    // The port was let go on purpose (configuration, vehicle menu): the link that ends then
    // is not lost.
    bool PortReleased() const { return portReleased_; }
    int ServerKind() const { return serverKind_; }
    const DiagDatabase& Diagnostics() const { return diagnostics_; }
    EventQueue& Queue() { return queue_; }
    int32_t TimeBase() const { return timeBase_; }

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
    bool baseTimingShown();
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
    std::function<void()> onEventQueued_;
    bool overflowing_ = false;
    bool portReleased_ = false;
    int addressItem_ = 0; // the service read's item position, 0 until first used
    RecordBuffer recording_;
    bool liveData_ = true;
    SnapshotTrigger trigger_;
    // The last "flashStatus=" note of either server.
    bool flashStatusReceived_ = false;
    int flashStatus_ = 0;
    int32_t timeBase_ = 0;
    double lastSliderValue_ = 0;
};

// The entries of a fault list ("C1202/H3501/") that begin with the letter, without it.
std::string SplitFaultList(const std::string& list, char letter);

} // namespace tolvar
