// SPDX-License-Identifier: GPL-3.0-or-later
// The database's criteria ("Column = value"): any text parsed, and any value quoted and
// parsed back unchanged.
#include "database/diag_criteria.h"
#include "database/diag_recordset.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    tolvar::ParseCriteria(text);

    const auto back = tolvar::ParseCriteria("Tag = " + tolvar::QuotedCriteriaValue(text));
    FUZZ_CHECK(back && back->column == "Tag");
    FUZZ_CHECK(std::get<std::string>(back->value) == text);

    // The recordset's own search and filter take the text as criteria too.
    tolvar::DiagRecordset rows(
        {"Tag", "Value"}, {{tolvar::DiagValue(std::string("RPM")), tolvar::DiagValue(int64_t{1})},
                           {std::nullopt, tolvar::DiagValue(2.5)}});
    try {
        rows.Find(text);
        rows.Filter(text);
    } catch (const tolvar::DiagError&) {
        // Refused criteria are the expected answer to most texts.
    }
    return 0;
}
