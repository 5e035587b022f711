// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/layout_slots.h"
#include "live/live_session.h"

#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace tolvar {

// The Sensor Data screen's four meters as item positions (-1 for an empty meter): which
// items they show, choosing another item for a meter, and what they show on replay.
class SensorMeters {
public:
    static constexpr int kMeters = 4;

    using MeterItems = std::array<int, kMeters>;
    // kept: the meters' items the screen keeps for the run; the table starts from them and
    // writes the user's choices back.
    SensorMeters(ItemPolling& polling, ItemModel& model, MeterItems& kept);

    // Stops every item and puts the sensor items on the meters and starts them: the items
    // the table holds keep their meters, the others take the meters left, in item order.
    // Outside super-user mode a manufacturer-only sensor item gives its place to the first
    // ordinary grid item not yet on the meters.
    void Fill(bool superUser);
    // The item position on a meter, -1 for none.
    int ItemOn(int meter) const { return table_[static_cast<std::size_t>(meter)]; }
    // The meter showing this item, -1 when it is on none.
    int MeterOf(const RequestItem& item) const;
    // The grid items a meter may take instead of its own, in item order.
    std::vector<int> Candidates(bool superUser) const;
    // Puts the item at the position on the meter, in place of the one there.
    void Choose(int meter, int position);
    // Puts a saved layout's items on the meters (a tag per meter, empty for none): every
    // other item leaves the sensor set; a tag no allowed item has leaves its meter empty.
    // Fill then starts them.
    void Load(const QStringList& meterTags, bool superUser);
    // The service read's item on meter 0, for this screen only (the shared table keeps the
    // user's choice).
    void ShowServiceItem(int position) { table_[0] = position; }
    // The tags of the meters' items, empty for a meter without one.
    QStringList Tags() const;
    // Each meter's value at the time (s) of a stopped recording; none where its item has no
    // recorded value at or before it.
    std::array<std::optional<ShownValue>, kMeters> Replay(LiveSession& session, double seconds);

private:
    void place(int meter, int position);

    ItemPolling& polling_;
    ItemModel& model_;
    MeterItems& kept_;
    MeterItems table_;
};

// What the Sensor Data screen keeps for the run (a vehicle selection forgets it): the items
// on its meters and where its named layouts stand.
struct SensorScreenState {
    SensorMeters::MeterItems Meters{-1, -1, -1, -1};
    LayoutState Layout;
    // The layout used last has come back (the first opening for a vehicle brings it).
    bool LastRestored = false;
};

// The address of the service read as typed: decimal, or hexadecimal after "0x" or "&H";
// none unless it is a whole number from 0 to 0xFFFFFF (the controller's 24-bit space).
std::optional<int32_t> ParseServiceAddress(const QString& entry);

} // namespace tolvar
