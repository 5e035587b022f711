// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolvar {

class DiagDatabase;
class EcuCommands;
class FlashService;
class Identification;
class ItemModel;
class ItemPolling;
class LiveRecording;
class ManualPages;
struct CustomerVehicleInfo;
class ScreenMemory;
class ScreenWindow;
class Settings;
struct SettingsValues;
class TextTable;
class TroubleCodeService;

// What a screen may do with the rest of the tool: go back to the start screen, reach the
// comm server through the narrow services it needs, keep its own state for the run, look up
// texts, read and write settings and see the link status. Screens know nothing of the main
// window behind it.
class ScreenContext {
public:
    virtual ~ScreenContext() = default;

    virtual void ShowStartScreen() = 0;
    // Opens the Data Display, as its button does (the armed trigger watches it).
    virtual void OpenDataDisplay() = 0;
    // What the main window's own buttons do, for a screen that offers them in its menu.
    enum class MainAction { VehicleMenu, Configuration, Help, Exit };
    virtual void RunMainAction(MainAction action) = 0;
    // Shows a screen over the current one, which stays loaded and hidden; closing the
    // screen over it (CloseScreen, Escape) shows it again and runs `returned`. Leaving by a
    // bar button, the vehicle menu or the super-user switch unloads both. False when the
    // given screen is not the one shown (the maker is then not called).
    using ScreenMaker = std::function<ScreenWindow*(ScreenContext&)>;
    virtual bool OpenOver(const ScreenWindow& current, const ScreenMaker& make,
                          std::function<void()> returned) = 0;
    // Closes the screen: back to the screen it was opened over, else to the start screen.
    virtual void CloseScreen(ScreenWindow& screen) = 0;
    // Is this the screen shown now?
    virtual bool IsCurrent(const ScreenWindow* screen) const = 0;

    // The comm server's services.
    virtual ItemPolling& Polling() = 0;
    virtual LiveRecording& Recorder() = 0;
    virtual TroubleCodeService& Codes() = 0;
    virtual EcuCommands& Commands() = 0;
    virtual FlashService& Flash() = 0;
    virtual Identification& Ecu() = 0;
    // The vehicle database and the chosen vehicle's diagnostic database (its charts).
    virtual const DiagDatabase& Vehicles() const = 0;
    virtual const DiagDatabase& Diagnostics() const = 0;
    // The service manual's pages, wherever the tool shows them.
    virtual ManualPages& Manuals() = 0;
    // The data folder: pictures, wiring diagrams, manuals.
    virtual std::string ProgramFolder() const = 0;
    // What screens keep between their openings, each its own.
    virtual ScreenMemory& Memory() = 0;
    // The customer and vehicle typed for the run (until another controller or vehicle).
    virtual CustomerVehicleInfo& Customer() = 0;
    virtual ItemModel& Model() = 0;
    virtual const TextTable& Texts() const = 0;
    // A text of the text table, for a control.
    QString Translated(const std::string& key) const;
    // A message box (font 18); timeoutMs <= 0 waits for the button.
    virtual void ShowMessage(const std::string& text, int timeoutMs, bool centred) = 0;

    virtual SettingsValues& CurrentSettings() = 0;
    virtual Settings& SettingsStore() = 0;

    virtual int32_t CommStatus() const = 0;
    virtual bool SuperUser() const = 0;
    virtual uint32_t DebugBits() const = 0;
    virtual bool MetricUnits() const = 0;
    // A value in one unit expressed in another, by the tool's unit formulas.
    virtual double ConvertUnits(double value, const std::string& from, const std::string& to) = 0;
};

// What the configuration screen needs beyond that: the ports and the units in use.
class SystemContext : public ScreenContext {
public:
    // Probes ports 1..8 again; true = free.
    virtual std::vector<bool> ProbePorts() = 0;
    virtual const std::vector<bool>& FreePorts() const = 0;
    virtual const QStringList& PortTable() const = 0;
    virtual int16_t Port() const = 0;
    virtual void SetPort(int16_t port) = 0;
    virtual void SetUnits(const QString& units) = 0;
    // Lets the port go (the link that ends then is not lost), or starts communication on a
    // port again.
    virtual void ReleasePort() = 0;
    virtual void UsePort(int16_t port) = 0;
    // The serial adapters' latency set for the K-line's short gaps.
    virtual void FixAdapterLatency() = 0;
    // The vehicle database, for a special test's own rows (the reflash configuration).
    virtual const DiagDatabase& VehicleDatabase() const = 0;
};

} // namespace tolvar
