// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/layout_slots.h"

namespace tolvar {

// Grid slots keep their tags under the numbers 1 to 14, and sensor slots keep theirs under 0 to 3.
// The rest of the class reads and writes exactly these key numbers.
LayoutSlots::LayoutSlots(Settings& settings, LayoutKind kind, int32_t system, QString emptyText)
    : settings_(settings), kind_(kind), system_(system), empty_(std::move(emptyText)),
      firstTag_(kind == LayoutKind::Grid ? 1 : 0), tagCount_(kind == LayoutKind::Grid ? 14 : 4) {}

// For the grid of system 12 this gives "Grid/12". slotKey then adds the slot, as in "Grid/12/3".
QString LayoutSlots::key() const {
    return QString("%1/%2").arg(kind_ == LayoutKind::Grid ? "Grid" : "Sensor").arg(system_);
}

QString LayoutSlots::slotKey(int slot) const {
    return QString("%1/%2").arg(key()).arg(slot);
}

int LayoutSlots::Last() const {
    return settings_.Read(key() + "/Last").toInt();
}

QStringList LayoutSlots::Entries() {
    // Set when any of the five slots has a Name. If none has one, every slot's Name is first
    // written as the empty text, so a new system starts with five stored empty slots.
    bool known = false;
    for (int slot = 1; slot <= kSlots; ++slot)
        known = known || settings_.Contains(slotKey(slot) + "/Name");
    QStringList entries;
    for (int slot = 1; slot <= kSlots; ++slot) {
        const QString nameKey = slotKey(slot) + "/Name";
        if (!known)
            settings_.Write(nameKey, empty_);
        const QString name = settings_.Read(nameKey).toString();
        // A blank name, or one equal to the empty text, is listed with its slot number. With the
        // empty text "Empty", slot 3 is listed as "Empty 3".
        entries << (name.trimmed().isEmpty() || name == empty_
                        ? QString("%1 %2").arg(empty_).arg(slot)
                        : name);
    }
    return entries;
}

bool LayoutSlots::IsEmptyEntry(const QString& entry, int slot) const {
    return entry == QString("%1 %2").arg(empty_).arg(slot);
}

std::optional<QStringList> LayoutSlots::Load(int slot, int& currentSlot) {
    // Last is written before the existence check, so a missing or emptied slot still becomes the
    // last one. currentSlot is cleared so that any failure leaves no current slot.
    settings_.Write(key() + "/Last", slot);
    currentSlot = 0;
    const QString at = slotKey(slot);
    const QString first = QString("%1/%2").arg(at).arg(firstTag_);
    // A slot counts as existing when either its Name or its first tag key is stored.
    if (!settings_.Contains(at + "/Name") && !settings_.Contains(first))
        return std::nullopt;
    if (settings_.Read(first).toString() == "-1") {
        settings_.Write(at + "/Name", empty_);
        return std::nullopt;
    }
    currentSlot = slot;
    QStringList tags;
    for (int n = 0; n < tagCount_; ++n)
        tags << settings_.Read(QString("%1/%2").arg(at).arg(firstTag_ + n)).toString();
    return tags;
}

bool LayoutSlots::Save(int slot, const QString& name, const QStringList& tags) {
    const QString at = slotKey(slot);
    bool saved = settings_.Write(at + "/Name", name);
    for (int n = 0; n < tagCount_; ++n) {
        const QString value = QString("%1/%2").arg(at).arg(firstTag_ + n);
        // The && stops the remaining writes after the first one that fails, and Save then returns
        // false without updating Last. With three grid tags, keys 4 to 14 are removed.
        saved =
            saved && (n < tags.size() ? settings_.Write(value, tags[n]) : settings_.Remove(value));
    }
    return saved && settings_.Write(key() + "/Last", slot);
}

QString LayoutSlots::FactoryFile(const QString& appPath) const {
    return QString("%1/%2Restore/%3.reg")
        .arg(appPath, kind_ == LayoutKind::Grid ? "Grid" : "Sensor")
        .arg(system_);
}

// All InGrid flags are cleared first. Empty tags use no row number. An item already placed is
// skipped, so a repeated tag adds nothing, but two items with the same tag each get their own row.
void ShowGridTags(const QStringList& tags, ItemModel& model, bool superUser) {
    if (!model.HasItems())
        return;
    for (RequestItem& item : *model.Items)
        item.InGrid = false;
    int16_t row = 0;
    for (const QString& tag : tags) {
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

} // namespace tolvar
