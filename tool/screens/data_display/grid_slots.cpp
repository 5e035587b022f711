/*
 * Stores the Data Display's named grid layouts in the settings, per system under "Grid/<system>".
 * Each of the five slots keeps a Name and values 1 to 14, which are item tags in row order, and
 * "Last" records the slot last loaded or saved. GridSlotEntries builds the five list entries,
 * SaveGridSlot writes a slot, and LoadGridSlot turns one back into the items' InGrid and ID. The
 * functions share nothing but these keys.
 */
#include "data_display/grid_slots.h"

namespace tolvar {

namespace {

// System 42 gives "Grid/42".
QString gridKey(int32_t system) {
    return QString("Grid/%1").arg(system);
}

} // namespace

int LastGridSlot(const Settings& settings, int32_t system) {
    return settings.Read(gridKey(system) + "/Last").toInt();
}

// The current slot and "Last" are set before the slot is checked. A missing slot still becomes
// "Last" but leaves GridSlot at 0 and the items untouched.
void LoadGridSlot(Settings& settings, int32_t system, int slot, ItemModel& model, bool superUser,
                  LiveState& live, const QString& emptyText) {
    live.GridSlot = slot;
    settings.Write(gridKey(system) + "/Last", slot);
    const QString key = QString("%1/%2").arg(gridKey(system)).arg(slot);
    if (!settings.Contains(key + "/Name") && !settings.Contains(key + "/1")) {
        live.GridSlot = 0;
        return;
    }
    // An emptied slot gets its name reset to the empty text and falls back to the default grid;
    // the items are not changed.
    if (settings.Read(key + "/1").toString() == "-1") {
        settings.Write(key + "/Name", emptyText);
        live.GridSlot = 0;
        return;
    }
    if (!model.HasItems())
        return;
    // Every item leaves the grid first, so only tags found in the slot come back.
    for (RequestItem& item : *model.Items)
        item.InGrid = false;
    int16_t row = 0;
    // Rows are numbered consecutively over the tags actually placed. With tags in values 1 and 3
    // and value 2 blank, the items take rows 1 and 2. A manufacturer-only item skipped for a
    // normal user takes no row, and an item already placed is not placed twice.
    for (int n = 1; n <= 14; ++n) {
        const QString tag = settings.Read(QString("%1/%2").arg(key).arg(n)).toString();
        if (tag.isEmpty())
            continue;
        for (RequestItem& item : *model.Items) {
            if (item.tag == tag.toStdString() && !item.InGrid && (!item.ManufOnly || superUser)) {
                item.InGrid = true;
                item.ID = ++row;
            }
        }
    }
}

bool IsEmptySlotEntry(const QString& entry, const QString& emptyText, int slot) {
    // With empty text "empty", slot 3 matches only "empty 3", not "empty 3 old".
    return entry == QString("%1 %2").arg(emptyText).arg(slot);
}

QStringList GridSlotEntries(Settings& settings, int32_t system, const QString& emptyText) {
    const QString key = gridKey(system);
    // A system with no slot name stored yet is taken as new, and all five names are written as the
    // empty text before reading.
    const bool known = [&] {
        for (int slot = 1; slot <= 5; ++slot)
            if (settings.Contains(QString("%1/%2/Name").arg(key).arg(slot)))
                return true;
        return false;
    }();
    QStringList entries;
    for (int slot = 1; slot <= 5; ++slot) {
        const QString nameKey = QString("%1/%2/Name").arg(key).arg(slot);
        if (!known)
            settings.Write(nameKey, emptyText);
        const QString name = settings.Read(nameKey).toString();
        // A blank name or one equal to the empty text is shown as the empty text, a space and the
        // slot number, e.g. "empty 2".
        entries << (name.trimmed().isEmpty() || name == emptyText
                        ? QString("%1 %2").arg(emptyText).arg(slot)
                        : name);
    }
    return entries;
}

bool SaveGridSlot(Settings& settings, int32_t system, int slot, const QString& name,
                  const QStringList& rowTags) {
    const QString key = QString("%1/%2").arg(gridKey(system)).arg(slot);
    // Saving three tags writes values 1 to 3 and removes 4 to 14. After a failed write, the &&
    // stops every later write or removal, and "Last" is left unchanged.
    bool saved = settings.Write(key + "/Name", name);
    for (int row = 1; row <= 14; ++row) {
        const QString value = QString("%1/%2").arg(key).arg(row);
        saved = saved && (row <= rowTags.size() ? settings.Write(value, rowTags[row - 1])
                                                : settings.Remove(value));
    }
    return saved && settings.Write(gridKey(system) + "/Last", slot);
}

} // namespace tolvar
