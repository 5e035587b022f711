// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/diag_database.h"
#include "items/item_registrar.h"
#include "items/request_item.h"
#include "texts/text_table.h"

#include <optional>
#include <vector>

namespace tolvar {

// What the tool knows of the selected vehicle: its data items (positions from 1, equal to
// the comm server's item numbers), the systems, the trouble codes and the conversion tables.
class ItemModel {
public:
    // Fills Systems from the "SystemID" table, in ascending SystemID. A row with a number
    // out of range is left out and named in LoadProblems.
    void LoadSystemTable(const DiagDatabase& data);
    // Rebuilds the conversion tables, the items and the trouble codes of a vehicle and
    // registers the pollable items with the comm server. Throws DiagError when the
    // database lacks a table or column the loader reads. An item with a number out of
    // range is left out and named in LoadProblems.
    void LoadRequestItems(const DiagDatabase& data, int32_t vehicleId, ItemRegistrar& server,
                          bool metricUnits, const TextTable& texts);
    void BuildConversionTable(const DiagDatabase& data, ConversionTable& table);

    RequestItem* FindItemByTag(const std::string& tag);
    RequestItem* FindItemByID(int16_t id);
    SystemInfo FindSystemByID(int32_t systemId) const;
    SystemInfo FindSystemByTag(const std::string& idTag) const;
    // Position (from 1) of the code, 0 when none.
    int FindCodeByPCode(const std::string& code) const;
    // Position (from 1) of the code whose translated phrase, alone or followed by a blank
    // and the code, is the text; -1 when none.
    int FindCodeByText(const std::string& text, const TextTable& texts) const;

    bool HasItems() const { return Items.has_value(); }
    bool HasTroubleCodes() const { return TroubleCodes.has_value(); }
    bool HasSavedItems() const { return SavedItems.has_value(); }
    // The item at position k (from 1).
    RequestItem& Item(int k) { return Items->at(static_cast<std::size_t>(k - 1)); }
    static std::vector<RequestItem> CloneItems(const std::vector<RequestItem>& source) {
        return source;
    }

    std::optional<std::vector<RequestItem>> Items;
    std::vector<SystemInfo> Systems;
    SystemInfo CurrentSystem;
    std::optional<std::vector<TroubleCodeDef>> TroubleCodes;
    std::vector<ConversionTable> ConversionTables;
    std::optional<std::vector<RequestItem>> SavedItems;
    // What the last load refused, one line per row, for the technician.
    std::vector<std::string> LoadProblems;
};

// A field read with the usual conversions: null is false, a number is true unless 0, and a
// text is true when it reads "True", "Yes" or a number other than 0.
bool FieldBool(const DiagField& field);

// Where the code's own entry ("1202/" or "1202 @ time # count/") begins in a fault list
// without state letters; npos when no entry is that code (a count or a longer code holding
// the same digits is not it).
std::size_t FindCodeEntry(const std::string& list, const std::string& tag);

// "CSTag/" of every code of the vehicle that has an entry in the fault list, in code order.
std::string MatchCodeTags(const ItemModel& model, const std::string& list);

} // namespace tolvar
