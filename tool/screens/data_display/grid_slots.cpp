#include "grid_slots.h"

namespace tolvar {

namespace {

QString gridKey(int32_t system) {
    return QString("Grid/%1").arg(system);
}

} // namespace

int LastGridSlot(const Settings& settings, int32_t system) {
    return settings.Read(gridKey(system) + "/Last").toInt();
}

void LoadGridSlot(Settings& settings, int32_t system, int slot, ItemModel& model, bool superUser,
                  LiveState& live, const QString& emptyText) {
    live.GridSlot = slot;
    settings.Write(gridKey(system) + "/Last", slot);
    const QString key = QString("%1/%2").arg(gridKey(system)).arg(slot);
    if (!settings.Contains(key + "/Name") && !settings.Contains(key + "/1")) {
        live.GridSlot = 0;
        return;
    }
    if (settings.Read(key + "/1").toString() == "-1") {
        settings.Write(key + "/Name", emptyText);
        live.GridSlot = 0;
        return;
    }
    if (!model.HasItems())
        return;
    for (RequestItem& item : *model.Items)
        item.InGrid = false;
    int16_t row = 0;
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

} // namespace tolvar
