// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "items/item_model.h"
#include "settings/settings.h"

#include <QStringList>

#include <optional>

namespace tolvar {

// Which screen's layouts a slot store holds: the Data Display's grid rows or the Sensor
// Data screen's four meters.
enum class LayoutKind { Grid, Sensor };

// Where a screen's named layouts stand: the slot loaded or saved last (0 for none) and
// whether the user changed the screen's items since.
struct LayoutState {
    int Slot = 0;
    bool Modified = false;
};

// The five named layouts per system of one screen ("Grid/<sys>/<n>" with tags "1".."14",
// "Sensor/<sys>/<n>" with tags "0".."3"), the last slot used, and the factory file that
// restores them.
class LayoutSlots {
public:
    static constexpr int kSlots = 5;

    LayoutSlots(Settings& settings, LayoutKind kind, int32_t system, QString emptyText);

    // The slot last loaded or saved, 0 for none.
    int Last() const;
    // The five list entries: each slot's name, or the empty text, a blank and its number.
    // A system seen for the first time gets its five empty slots.
    QStringList Entries();
    // Is this list entry the empty slot (exactly "<empty> <slot>"), not a name that merely
    // begins with the empty text?
    bool IsEmptyEntry(const QString& entry, int slot) const;
    // Loads a slot as the last and the current one (the screen's currentSlot):
    // its tags in row or meter order. None, and no current slot, when the slot does not
    // exist or is marked empty ("-1"); an emptied slot's name becomes the empty text.
    std::optional<QStringList> Load(int slot, int& currentSlot);
    // Saves the tags under the name and makes the slot the last one; tags past the last
    // given are removed.
    bool Save(int slot, const QString& name, const QStringList& tags);
    // The factory file of this system's slots in the install folder.
    QString FactoryFile(const QString& appPath) const;

private:
    QString key() const;
    QString slotKey(int slot) const;

    Settings& settings_;
    LayoutKind kind_;
    int32_t system_;
    QString empty_;
    int firstTag_;
    int tagCount_;
};

// Puts the items of the tags on the grid in the tags' order (InGrid, ID counting rows from
// 1); a manufacturer-only item only in super-user mode.
void ShowGridTags(const QStringList& tags, ItemModel& model, bool superUser);

} // namespace tolvar
