// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/sensor_meters.h"

#include <algorithm>

namespace tolvar {

// table_ is a copy of kept. Choose and Load write into both arrays, while ShowServiceItem changes
// only this screen's table_.
SensorMeters::SensorMeters(ItemPolling& polling, ItemModel& model, MeterItems& kept)
    : polling_(polling), model_(model), kept_(kept), table_(kept) {}

// Records the meter's position and starts polling the item, with the meter index as the third
// argument. It does not stop the item the meter held before; Choose does that.
void SensorMeters::place(int meter, int position) {
    table_[static_cast<std::size_t>(meter)] = position;
    RequestItem& item = model_.Item(position);
    polling_.StartItem(item.tag, position, static_cast<int16_t>(meter));
}

void SensorMeters::Fill(bool superUser) {
    // The old table is copied before every meter is reset to -1, so the loops below see all four
    // meters free.
    polling_.StopAllItems();
    const std::array<int, kMeters> kept = table_;
    table_.fill(-1);
    if (!model_.HasItems())
        return;
    auto& items = *model_.Items;
    const auto count = static_cast<int>(items.size());
    // A manufacturer-only default gives way to the first ordinary grid item.
    if (!superUser)
        for (RequestItem& item : items) {
            // Each manufacturer-only sensor item is dropped, and the search starts again from the
            // front each time. With two such items, the first ordinary grid item is promoted, then
            // the second, because the first now has SensorData. When no item is left to promote,
            // fewer meters are filled.
            if (!item.SensorData || !item.ManufOnly)
                continue;
            item.SensorData = false;
            const auto stand = std::find_if(items.begin(), items.end(), [](const RequestItem& r) {
                return !r.SensorData && !r.ManufOnly && r.DataGrid;
            });
            if (stand != items.end())
                stand->SensorData = true;
        }
    auto shown = [&](int position) {
        const RequestItem& item = model_.Item(position);
        return item.SensorData && (!item.ManufOnly || superUser);
    };
    // The meters the table keeps first, so a default item cannot take the user's choice.
    for (int meter = 0; meter < kMeters; ++meter) {
        // Positions run from 1 to count. A kept position survives only if it is in range, is still
        // a sensor item, and is not already on an earlier meter, so a repeated position stays with
        // the lower meter.
        const int position = kept[static_cast<std::size_t>(meter)];
        if (position >= 1 && position <= count && shown(position) &&
            std::find(table_.begin(), table_.end(), position) == table_.end())
            place(meter, position);
    }
    // Any sensor item left over takes the lowest free meter. Example: kept {3,-1,-1,-1} with
    // sensor items 2, 3 and 5 gives {3,2,5,-1}. Once all four meters are full, the remaining
    // sensor items are not polled.
    for (int position = 1; position <= count; ++position) {
        if (!shown(position) || std::find(table_.begin(), table_.end(), position) != table_.end())
            continue;
        const auto free = std::find(table_.begin(), table_.end(), -1);
        if (free == table_.end())
            break;
        place(static_cast<int>(free - table_.begin()), position);
    }
}

int SensorMeters::MeterOf(const RequestItem& item) const {
    // item.ID is used as the meter index. The item counts only when the table holds its ReqID
    // there.
    if (item.ID < 0 || item.ID >= kMeters)
        return -1;
    return table_[static_cast<std::size_t>(item.ID)] == item.ReqID ? item.ID : -1;
}

std::vector<int> SensorMeters::Candidates(bool superUser) const {
    std::vector<int> candidates;
    if (!model_.HasItems())
        return candidates;
    for (int position = 1; position <= static_cast<int>(model_.Items->size()); ++position) {
        const RequestItem& item = model_.Item(position);
        // Items already on any meter, including the one being changed, are not offered.
        if (item.DataGrid && (!item.ManufOnly || superUser) &&
            std::find(table_.begin(), table_.end(), position) == table_.end())
            candidates.push_back(position);
    }
    return candidates;
}

void SensorMeters::Choose(int meter, int position) {
    const int previous = table_[static_cast<std::size_t>(meter)];
    // When a meter was empty (-1), there is nothing to stop.
    if (previous >= 1) {
        RequestItem& old = model_.Item(previous);
        old.SensorData = false;
        polling_.StopItem(old.tag, previous);
    }
    place(meter, position);
    model_.Item(position).SensorData = true;
    // Written to kept_ so that a SensorMeters built later from the same array starts with this
    // choice.
    kept_[static_cast<std::size_t>(meter)] = position;
}

void SensorMeters::Load(const QStringList& meterTags, bool superUser) {
    if (!model_.HasItems())
        return;
    auto& items = *model_.Items;
    // Every SensorData flag is cleared, so only the items matched below remain sensor items.
    for (RequestItem& item : items)
        item.SensorData = false;
    for (int meter = 0; meter < kMeters; ++meter) {
        const std::string tag = meterTags.value(meter).toStdString();
        // Each match takes the first allowed item with the tag that no earlier meter has claimed.
        // If the same tag appears twice, the second meter gets the next item with that tag, or
        // stays empty. QStringList::value gives an empty text for a missing entry, which leaves
        // that meter at -1.
        const auto found = std::find_if(items.begin(), items.end(), [&](const RequestItem& item) {
            return !tag.empty() && item.tag == tag && !item.SensorData &&
                   (!item.ManufOnly || superUser);
        });
        int position = -1;
        if (found != items.end()) {
            found->SensorData = true;
            found->ID = static_cast<int16_t>(meter);
            // Converted from an index to a 1-based position. Polling is not started here; Fill
            // does that.
            position = static_cast<int>(found - items.begin()) + 1;
        }
        table_[static_cast<std::size_t>(meter)] = position;
        kept_[static_cast<std::size_t>(meter)] = position;
    }
}

QStringList SensorMeters::Tags() const {
    QStringList tags;
    // There is always one entry per meter, four in all.
    for (const int position : table_)
        tags << (position >= 1 ? QString::fromStdString(model_.Item(position).tag) : QString());
    return tags;
}

std::array<std::optional<ShownValue>, SensorMeters::kMeters>
SensorMeters::Replay(LiveSession& session, double seconds) {
    const std::map<int, ShownValue> values = session.Replay(seconds);
    std::array<std::optional<ShownValue>, kMeters> shown;
    for (int meter = 0; meter < kMeters; ++meter)
        if (const auto found = values.find(table_[static_cast<std::size_t>(meter)]);
            found != values.end())
            shown[static_cast<std::size_t>(meter)] = found->second;
    return shown;
}

std::optional<int32_t> ParseServiceAddress(const QString& entry) {
    constexpr uint32_t kHighestAddress = 0xFFFFFF;
    QString digits = entry.trimmed();
    int base = 10;
    // Only one prefix is removed, and case does not matter, so "&h1f" is read as hexadecimal 31.
    for (const char* prefix : {"0x", "&H"})
        if (digits.startsWith(prefix, Qt::CaseInsensitive)) {
            digits = digits.mid(2);
            base = 16;
            break;
        }
    bool number = false;
    // The base is given explicitly, so "010" is read as 10 and never as octal.
    const uint32_t address = digits.toUInt(&number, base);
    // The isEmpty test guards digits[0]. The letter-or-digit test refuses a sign or a space after
    // the prefix, as in "0x 1F". Values above 0xFFFFFF, such as 16777216, are refused.
    if (!number || digits.isEmpty() || !digits[0].isLetterOrNumber() || address > kHighestAddress)
        return std::nullopt;
    return static_cast<int32_t>(address);
}

} // namespace tolvar
