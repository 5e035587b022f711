// SPDX-License-Identifier: GPL-3.0-or-later
// The database loader fed an arbitrary file, and a vehicle loaded from whatever it
// accepted: systems, items, conversion tables and trouble codes, each item's value then
// converted from a few raw values.
//
// The first byte chooses the form: bit 0 the rest is a plain image (as the debug setting
// loads it), or the same image scrambled as shipped; bit 1 the rest is taken as a shipped
// file as it is; the upper bits pick the vehicle.
#include "conversion/value_conversion.h"
#include "items/item_model.h"

namespace {

constexpr uint8_t kScrambled = 0x01;
constexpr uint8_t kAsShipped = 0x02;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    using namespace tolvar;
    if (size == 0)
        return 0;
    const uint8_t form = bytes[0];
    const std::string file(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    DiagDatabase db;
    try {
        if (form & kAsShipped)
            DiagLoader::Load(file, db);
        else if (form & kScrambled)
            DiagLoader::Load(DiagLoader::Encode(file), db);
        else
            DiagLoader::Load(file, db, true);
    } catch (const DiagError&) {
        return 0;
    }
    ItemModel model;
    try {
        model.LoadSystemTable(db);
        if (!model.Systems.empty())
            model.CurrentSystem = model.Systems.front();
        const TextTable texts(db, "English US");
        NullRegistrar server;
        model.LoadRequestItems(db, form >> 2, server, (form & 0x80) != 0, texts);
    } catch (const DiagError&) {
        // A database without the tables or columns the loader reads is refused.
    }
    if (!model.HasItems())
        return 0;
    UnitConverter units(db, [](const std::string&) {});
    const ValueConverter converter(model, units);
    for (const RequestItem& item : *model.Items) {
        for (int32_t raw : {0, 1, -1, 255, 0x7FFFFFFF, static_cast<int32_t>(0x80000000)})
            converter.ConvertValue(item, raw);
        converter.ConvertValue(item, std::string("41424344"));
    }
    return 0;
}
