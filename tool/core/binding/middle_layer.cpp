// SPDX-License-Identifier: GPL-3.0-or-later
#include "binding/middle_layer.h"

#include "settings/debug_bits.h"

namespace tolvar {

// Holds references to the databases, model, converter and host, so all of them must outlive this
// object. The factory is stored and called only by CreateCommServer.
MiddleLayer::MiddleLayer(const DiagDatabase& vehicles, const TextTable& texts, ItemModel& model,
                         ValueConverter& converter, BindingHost& host, ServerFactory factory)
    : vehicles_(vehicles), texts_(texts), model_(model), converter_(converter), host_(host),
      factory_(std::move(factory)) {}

MiddleLayer::~MiddleLayer() = default;

bool MiddleLayer::baseTimingShown() {
    // False when no screen is current.
    const Screen* screen = host_.CurrentScreen();
    return screen && screen->ShowsBaseTiming();
}

void MiddleLayer::SelectVehicle(int32_t vehicleId) {
    DiagRecordset row = vehicles_.Query("Vehicles", "VehicleID = " + std::to_string(vehicleId));
    // An unknown vehicle ID shows a message and changes nothing else, including the current
    // vehicle and its server.
    if (row.Eof()) {
        host_.ShowMessage("VehicleID NOT FOUND. (snh)", 0, false);
        return;
    }
    host_.VehicleSelected(vehicleId);
    // Cleared here, so it becomes true again only when loadDiagnostics finds a diagnostic database
    // for the new vehicle.
    vehicle_.DiagnosticsAvailable = false;
    // The current server's port is closed before its settings change. UsePort reopens it at the
    // end.
    if (ecuObj_)
        ecuObj_->InitComm(-1);

    vehicle_.VehicleID = vehicleId;
    vehicle_.DiagNoCommsText = texts_.Translate(FieldText(row.Field("DiagNoCommsTag")));
    vehicle_.NoCodesLink = FieldText(row.Field("NoCodesLink"));
    vehicle_.NoCodesTag = FieldText(row.Field("NoCodesTag"));
    vehicle_.QuickstartLink = FieldText(row.Field("QuickstartLink"));
    vehicle_.Manual = FieldText(row.Field("Manual"));
    vehicle_.DiagnosticDB = FieldText(row.Field("DiagnosticDB"));
    vehicle_.ReflashDB = FieldText(row.Field("ReflashDB"));
    vehicle_.Brand = FieldText(row.Field("Brand"));
    // -1 for the brands "Bosch" and "Tolvar", 0 for every other brand, including an empty one.
    vehicle_.BrandAccess = vehicle_.Brand == "Bosch" || vehicle_.Brand == "Tolvar" ? -1 : 0;
    vehicle_.STVector1 = FieldInt32(row.Field("STVector1"));
    const auto kind = FieldInt32(row.Field("RMC"));
    vehicle_.Device = FieldInt32(row.Field("Device"));

    // The server is replaced only when the "RMC" kind changes. Two vehicles of kind 2 in a row
    // keep the running server, while going from 2 to 1 creates the older server. A kind of 0
    // leaves no server at all and starts nothing.
    if (kind != serverKind_) {
        CreateCommServer(kind);
        if (kind != 0)
            StartCommServer();
    }
    vehicle_.ServerKind = serverKind_;
    if (ecuObj_)
        ecuObj_->SetDevice(vehicle_.Device);

    model_.CurrentSystem = model_.FindSystemByID(FieldInt32(row.Field("SystemID")));
    // Without a server, the items are still loaded and registered with a registrar that keeps
    // nothing.
    NullRegistrar none;
    model_.LoadRequestItems(vehicles_, vehicleId,
                            ecuObj_ ? static_cast<ItemRegistrar&>(*ecuObj_) : none,
                            host_.MetricUnits(), texts_);
    // Rows the loader refused are named: a damaged vehicle database is seen, not guessed at.
    if (!model_.LoadProblems.empty()) {
        std::string text = texts_.Translate("ErrVehicleDataRefused");
        for (const auto& problem : model_.LoadProblems)
            text += "\n" + problem;
        host_.ShowMessage(text, 0, false);
    }
    // The item list was just reloaded, so the next ReadAddress appends a fresh slot instead of
    // reusing an old position.
    addressItem_ = 0;

    DiagRecordset node = vehicles_.Query("Tree", "VehicleID = " + std::to_string(vehicleId));
    host_.ShowVehicleOnStartScreen(FieldText(row.Field("Splash")),
                                   node.Eof() ? std::string() : FieldText(node.Field("Tag")));
    loadDiagnostics();
    // The port is opened last, after the new items are registered with the server.
    if (ecuObj_)
        UsePort(host_.ConfiguredPort());
}

void MiddleLayer::loadDiagnostics() {
    // Emptied first, so a vehicle without a diagnostic database, or a failed load, leaves no
    // diagnostics from the previous vehicle.
    diagnostics_ = DiagDatabase();
    if (vehicle_.DiagnosticDB.empty())
        return;
    vehicle_.DiagnosticsAvailable = true;
    host_.CloseModalDialogs();
    host_.ShowProgress(texts_.Translate("LoadingDiags"));
    try {
        // For DiagnosticDB "x.db", the path is "<program folder>/diags/x.db".
        const std::string path = host_.ProgramFolder() + "/diags/" + vehicle_.DiagnosticDB;
        DiagLoader::LoadFile(path, diagnostics_, DebugPlainDiagnosticDb(host_.DebugBits()));
        host_.HideProgress();
    } catch (const DiagError&) {
        vehicle_.DiagnosticsAvailable = false;
        host_.HideProgress();
        host_.ShowMessage(texts_.Translate("ErrLoadingDiagnostics"), 0, false);
    }
}

void MiddleLayer::CreateCommServer(int kind) {
    if (ecuObj_) {
        // The old server closes its port before it is renamed.
        ecuObj_->InitComm(-1);
        // No window bears this name: the old server ends itself at its next client check.
        ecuObj_->SetClientName("Killing - " + ecuObj_->ClientName());
    }
    // Each kind keeps its own slot. Creating a kind again replaces that slot's object, while the
    // other kind's object stays in its slot.
    std::unique_ptr<CommServer>* slot =
        kind == kOlderServer ? &ecuOld_ : (kind == kEcuLink2000 ? &ecuNew_ : nullptr);
    // Set even for an unknown kind. A later vehicle of the same unknown kind then skips creating a
    // server.
    serverKind_ = kind;
    if (!slot) {
        ecuObj_ = nullptr;
        return;
    }
    *slot = factory_(kind, *this);
    ecuObj_ = slot->get();
    // Lets the UI catch up after the factory call before the caller goes on.
    host_.ProcessUiEvents();
}

void MiddleLayer::StartCommServer() {
    if (!ecuObj_)
        return;
    ecuObj_->RunTask(true);
    // A server that never gets ready has failed to start; its calls then do nothing.
    for (int wait = 0; wait < 200 && !ecuObj_->Ready() && !host_.ShuttingDown(); ++wait)
        host_.ProcessUiEvents();
    ecuObj_->SetClientName(host_.MainCaption());
    ecuObj_->SetDebugMode(DebugCommServer(host_.DebugBits()));
}

void MiddleLayer::StartItem(const std::string& tag, int position, int16_t id) {
    if (!model_.HasItems())
        return;
    auto& items = *model_.Items;
    // Positions are 1-based. A negative position means a lookup by tag, among items with a
    // non-empty cType, and the first match wins.
    if (position < 0) {
        position = 0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const RequestItem& item = items[k];
            if (!item.tag.empty() && !item.cType.empty() && item.tag == tag) {
                position = static_cast<int>(k) + 1;
                break;
            }
        }
        if (position == 0)
            return;
        RequestItem& found = model_.Item(position);
        if (found.cType == "GROUP") {
            const std::string members = found.GroupItems;
            // Each member must be followed by '/'. With "A/B/", A starts with ID 0 and B with ID
            // 1, each through its own tag lookup.
            int16_t n = 0;
            std::size_t start = 0;
            for (auto end = members.find('/'); end != std::string::npos;
                 end = members.find('/', start)) {
                StartItem(members.substr(start, end - start), -1, n++);
                start = end + 1;
            }
            return;
        }
    }
    if (position < 1 || position > static_cast<int>(items.size()))
        return;
    RequestItem& item = model_.Item(position);
    item.Requested = true;
    if (id != -1)
        item.ID = id;
    // The item just before is its selector and is watched as well. Its ID is the negative of this
    // item's ID, so ID 3 gives -3, while an ID of 0 or -1 gives -1.
    if (item.TwoStepConversion && position > 1) {
        RequestItem& selector = model_.Item(position - 1);
        if (ecuObj_)
            ecuObj_->Watch(static_cast<int16_t>(position - 1), 1);
        selector.ID = static_cast<int16_t>(id > 0 ? -id : -1);
        selector.Requested = true;
    }
    // Priority 1 asks the server to poll the item, and StopItem's priority 0 ends that.
    if (ecuObj_)
        ecuObj_->Watch(static_cast<int16_t>(position), 1);
}

void MiddleLayer::StopItem(const std::string& tagArgument, int position) {
    if (!model_.HasItems())
        return;
    auto& items = *model_.Items;
    std::string tag = tagArgument;
    // A tag is looked up in three steps. First a GROUP of that tag stops each member. Next comes
    // the first requested item with that tag. Last comes the last item whose translated tag equals
    // the argument.
    if (position < 0) {
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (items[k].tag == tag && items[k].cType == "GROUP") {
                const std::string members = items[k].GroupItems;
                std::size_t start = 0;
                for (auto end = members.find('/'); end != std::string::npos;
                     end = members.find('/', start)) {
                    StopItem(members.substr(start, end - start), -1);
                    start = end + 1;
                }
                return;
            }
        }
        position = 0;
        for (std::size_t k = 0; k < items.size() && position == 0; ++k)
            if (items[k].tag == tag && items[k].Requested)
                position = static_cast<int>(k) + 1;
        for (std::size_t k = items.size(); k > 0 && position == 0; --k)
            if (texts_.Translate(items[k - 1].tag) == tag)
                position = static_cast<int>(k);
        if (position == 0)
            return;
    } else {
        if (position < 1 || position > static_cast<int>(items.size()))
            return;
        // With a given position, the tag is taken from the item there, for the partner check
        // below.
        tag = model_.Item(position).tag;
    }
    RequestItem& item = model_.Item(position);
    item.Requested = false;
    // The selector of a two-step item is stopped with it.
    if (item.TwoStepConversion && position > 1)
        StopItem("", position - 1);
    // Another requested item at the same address keeps it polled.
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (static_cast<int>(k) + 1 != position && items[k].AddressLow == item.AddressLow &&
            items[k].Requested) {
            // Only the first such item is restarted, keeping its own ID.
            StartItem("", static_cast<int>(k) + 1, items[k].ID);
            break;
        }
    }
    // On device 1, "ReadCurrent" and "ReadHistoric" are paired. While the partner is still
    // requested, the server keeps watching this item and no gap is recorded.
    if (ecuObj_ && ecuObj_->Device() == 1) {
        const char* other =
            tag == "ReadCurrent" ? "ReadHistoric" : (tag == "ReadHistoric" ? "ReadCurrent" : "");
        const RequestItem* partner = *other ? model_.FindItemByTag(other) : nullptr;
        if (partner && partner->Requested)
            return;
    }
    if (ecuObj_)
        ecuObj_->Watch(static_cast<int16_t>(position), 0);
    // A gap is recorded only for an item with a non-negative ID or of type "RAM", and only while a
    // recording holds entries.
    if (!recording_.Empty() && (item.ID >= 0 || item.cType == "RAM"))
        appendGap(position);
}

int MiddleLayer::ReadAddress(int32_t address, const std::string& tag) {
    if (!model_.HasItems())
        return 0;
    // Every item stops first, so the address read is the only one polled.
    StopAllItems();
    auto& items = *model_.Items;
    // A single extra slot at the end of the list is reused. With 120 items, the first call appends
    // position 121 and later calls overwrite it, until SelectVehicle resets addressItem_.
    if (addressItem_ < 1 || addressItem_ > static_cast<int>(items.size())) {
        items.emplace_back();
        addressItem_ = static_cast<int>(items.size());
    }
    RequestItem& item = model_.Item(addressItem_);
    item = RequestItem{};
    item.SystemID = model_.CurrentSystem.SystemID;
    item.tag = tag;
    item.TransText = tag;
    // A memory read like any other, so that starting it by its tag reaches the server.
    item.cType = "RAM";
    item.ReqID = addressItem_;
    item.AddressLow = address;
    item.DataBytes = 1;
    item.ConversionType = "Equation";
    item.Multiplier = 1;
    // Whole strings moved in: GCC 12 at -O3 takes a short literal assigned here for an
    // overlapping copy (-Wrestrict).
    item.FormatString = std::string("0");
    item.Units = std::string("RAW");
    item.MetricUnits = item.Units;
    item.EnglishUnits = item.Units;
    // Registered with the server as one byte at the address, under the slot's position.
    if (ecuObj_)
        ecuObj_->AddItem(static_cast<int16_t>(addressItem_), address, 1, eculink::ecuData);
    // Started by its tag, so the lookup returns the first item with that tag and a cType.
    StartItem(tag, -1, 0);
    return addressItem_;
}

void MiddleLayer::StopAllItems() {
    if (!model_.HasItems())
        return;
    auto& items = *model_.Items;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (!items[k].Requested)
            continue;
        items[k].Requested = false;
        if (ecuObj_)
            ecuObj_->Watch(static_cast<int16_t>(k + 1), 0);
        if (!recording_.Empty() && items[k].cType == "RAM")
            appendGap(static_cast<int>(k) + 1);
    }
}

void MiddleLayer::appendGap(int position) {
    // A "---" entry one tick after the newest entry marks where this item's data stops.
    recording_.Append(
        {recording_.Newest().TimeStamp + 1, static_cast<int16_t>(position), std::string("---")});
}

int32_t MiddleLayer::ConnectedDevice() {
    return ecuObj_ ? ecuObj_->Device() : 0;
}

void MiddleLayer::ClearFaults() {
    if (ecuObj_)
        ecuObj_->ClearFaults();
}

std::string MiddleLayer::IdHardware() {
    return ecuObj_ ? ecuObj_->IdHardware() : std::string();
}

std::string MiddleLayer::IdSoftware() {
    return ecuObj_ ? ecuObj_->IdSoftware() : std::string();
}

std::string MiddleLayer::IdCustomer() {
    return ecuObj_ ? ecuObj_->IdCustomer() : std::string();
}

void MiddleLayer::SendCommand(int16_t command) {
    if (ecuObj_)
        ecuObj_->Command(command);
}

void MiddleLayer::SetBaseTimingMode(bool on) {
    if (!ecuObj_)
        return;
    ecuObj_->SetBaseTimingMode(on);
    // The server delivers the held timing through the BaseTime item, while it is watched.
    if (on)
        StartItem("BaseTime", -1, 0);
    else
        StopItem("BaseTime", -1);
}

RawData MiddleLayer::FlashIdent() {
    return ecuObj_ ? ecuObj_->FlashIdent() : RawData{int32_t{0}};
}

int16_t MiddleLayer::FlashInit() {
    return ecuObj_ ? ecuObj_->FlashInit() : int16_t{0};
}

void MiddleLayer::FlashReadCalText() {
    if (ecuObj_)
        ecuObj_->FlashReadCalText();
}

void MiddleLayer::FlashWrite(const std::vector<uint8_t>& block) {
    if (ecuObj_)
        ecuObj_->FlashWrite(block);
}

void MiddleLayer::FlashVerify(int32_t targetValue) {
    if (ecuObj_)
        ecuObj_->FlashVerify(targetValue);
}

void MiddleLayer::FlashAbort() {
    if (ecuObj_)
        ecuObj_->FlashAbort();
}

void MiddleLayer::SwitchDevice(int32_t device) {
    // Does nothing when the device is unchanged. Otherwise the port closes before the device
    // changes and reopens on the configured port.
    if (!ecuObj_ || ecuObj_->Device() == device)
        return;
    ecuObj_->InitComm(-1);
    ecuObj_->SetDevice(device);
    ecuObj_->InitComm(host_.ConfiguredPort());
}

void MiddleLayer::ReleasePort() {
    if (!ecuObj_)
        return;
    // Records that the port was given up, and UsePort clears the flag again.
    portReleased_ = true;
    ecuObj_->InitComm(-1);
}

void MiddleLayer::UsePort(int16_t port) {
    if (!ecuObj_)
        return;
    portReleased_ = false;
    ecuObj_->InitComm(port);
}

void MiddleLayer::MarkRecordingGap() {
    if (recording_.Empty() || !model_.HasItems())
        return;
    // Every requested item with a non-negative ID gets a "---" entry one tick after the newest
    // entry, keyed by its ReqID rather than its position.
    const int32_t t = recording_.Newest().TimeStamp;
    for (const RequestItem& item : *model_.Items)
        if (item.ID >= 0 && item.Requested)
            recording_.Append({t + 1, static_cast<int16_t>(item.ReqID), std::string("---")});
}

void MiddleLayer::ConvertRecordedUnits(bool toMetric, const UnitConversion& convert) {
    if (!model_.HasItems())
        return;
    const auto count = static_cast<int>(model_.Items->size());
    // Walks all kEntries slots and skips entries whose item index lies outside 1 to the item
    // count.
    for (int n = 0; n < RecordBuffer::kEntries; ++n) {
        RecordEntry& entry = recording_.At(n);
        if (entry.ItemIndex < 1 || entry.ItemIndex > count)
            continue;
        const RequestItem& item = model_.Item(entry.ItemIndex);
        const bool converted = item.ConversionType == "Equation" || item.ConversionType == "Table";
        const std::optional<double> number = NumberOf(entry.Value);
        // Left unchanged are items without "Equation" or "Table" conversion, items whose metric
        // and English units match, entries that are not numbers, and bool entries.
        if (!converted || item.MetricUnits == item.EnglishUnits || !number ||
            std::holds_alternative<bool>(entry.Value))
            continue;
        const double value = toMetric ? convert(*number, item.EnglishUnits, item.MetricUnits)
                                      : convert(*number, item.MetricUnits, item.EnglishUnits);
        // A text entry is reformatted with the item's FormatString, and any other value is stored
        // as a double.
        if (std::holds_alternative<std::string>(entry.Value) && !item.FormatString.empty())
            entry.Value = FormatNumber(value, item.FormatString);
        else
            entry.Value = value;
    }
}

void MiddleLayer::ResetDataBuffers() {
    // Starts over from empty: queued events and recorded entries are dropped, the time base and
    // slider go back to 0, and live data is shown.
    queue_.Clear();
    recording_.Clear();
    timeBase_ = 0;
    lastSliderValue_ = 0;
    liveData_ = true;
}

} // namespace tolvar
