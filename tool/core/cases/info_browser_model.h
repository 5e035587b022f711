// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cases/case_form.h"
#include "cases/customer_info.h"
#include "database/diag_database.h"
#include "items/request_item.h"
#include "texts/text_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

class ItemPolling;

// The comm server's command that reads the controller's identification again, and the
// note it answers with (its prefix, then "UpdateComplete" or "UpdateFailed").
inline constexpr int16_t kReadIdentificationCommand = 301;
inline constexpr char kEcuIdNote[] = "ecuIdStatus=";
inline constexpr char kEcuIdComplete[] = "UpdateComplete";
// How often the identification is asked for before the work order is told it failed.
inline constexpr int kEcuIdAttempts = 3;

// The trouble codes of a fault list ("1202/3501/") as the work order shows them: the codes'
// PCodes joined by ", ", unknown tags and blanks skipped; "None" for an empty list.
std::string FormatFCs(const std::vector<TroubleCodeDef>& codes, const std::string& fcs);

// The model years of the vehicle tree, newest first, each once: the form's year list.
std::vector<std::string> ModelYears(const DiagDatabase& vehicles);

// The identification entries of a Kokusan controller for the report list. Its customer
// text holds the serial number's reply and two further parts, each beginning with the echoed
// option byte: the serial number is the nine characters after the first echo, the CRC the
// rest without the echoes (shown when there is one).
std::vector<ReportValue> EcuIdEntries(const std::string& hardware, const std::string& software,
                                      const std::string& customer, const TextTable& texts);

// The customer of a work order into the customer record, only when the order names one:
// the five customer fields together (one the form lacks is emptied), and the second address
// line emptied when the name changes, so the record never mixes two customers. True when
// the record was taken.
bool CopyCustomer(const PageForm& form, CustomerVehicleInfo& info);
bool CopyCustomer(const CaseData& data, CustomerVehicleInfo& info);
// A work order holds work once anything is typed, chosen, checked or reported in it: such an
// order is kept, even without a customer or a vehicle.
bool HoldsWork(const PageForm& form);
// The customer's name and the vehicle (year, model, kind) of a case, as the chooser lists it.
std::string CaseCustomer(const CaseData& data);
std::string CaseVehicle(const CaseData& data);

// The information browser's state for one opening: the lists' numbers, whether the current
// codes were reported, and the identification requests in flight.
class InfoBrowserModel {
public:
    // The fault-list items of the vehicle: their positions identify the lists in GotFCs.
    void SetFaultLists(int current, int historic) {
        currentList_ = current;
        historicList_ = historic;
    }
    // A fault list for the work order: the entry to add (nothing when the list is not one
    // of the two, or the current codes were reported already). Stops the list's item.
    std::optional<ReportValue> GotFCs(int id, const std::string& fcs,
                                      const std::vector<TroubleCodeDef>& codes,
                                      const TextTable& texts, ItemPolling& polling);

    enum class IdStep { AddEntries, AskAgain, GiveUp, NotOffered, Ignore };
    // What an identification note of the comm server, or the page's request (any other
    // text), asks for. Only a Kokusan controller has entries; a completion whose texts lack
    // the CRC is asked again, at most kEcuIdAttempts times in all, then the entries come
    // without it. A failed read is asked again as often, then given up.
    IdStep EcuIdUpdate(const std::string& note, bool kokusan, bool complete);

private:
    int currentList_ = 0;
    int historicList_ = 0;
    bool currentReported_ = false;
    int idAttempts_ = 0; // 0 while no identification is asked for
};

} // namespace tolvar
