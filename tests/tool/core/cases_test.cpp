// SPDX-License-Identifier: GPL-3.0-or-later
// The information browser's logic without a page: identifiers, the report list, the fault
// lists and the controller's identification for the work order.
#include "binding/screen_services.h"
#include "cases/case_ids.h"
#include "cases/case_store.h"
#include "cases/info_browser_model.h"
#include "cases/report_list.h"

#include <gtest/gtest.h>

#include <set>

namespace tolvar {
namespace {

// Builds a trouble code definition with only its tag and P-code set, the two fields the fault-list
// tests match on; every other field keeps its default.
TroubleCodeDef code(const std::string& tag, const std::string& pcode) {
    TroubleCodeDef def;
    def.CSTag = tag;
    def.PCode = pcode;
    return def;
}

TEST(CaseIds, UniqueWithinASecondAndSafeAsFileNames) {
    const QDateTime now(QDate(2024, 3, 7), QTime(9, 5, 1));
    std::set<std::string> taken;
    // The callback tells NewCaseId which ids are in use; each result goes into taken before the
    // next call, so the second and third calls clash and get the suffixes _2 and _3.
    for (int i = 0; i < 3; ++i)
        taken.insert(NewCaseId(now, [&](const std::string& id) { return taken.count(id) > 0; }));
    // The id is an underscore, then the month, day, four-digit year, hour, minute and second of
    // the given time, each zero-padded.
    EXPECT_EQ(taken,
              (std::set<std::string>{"_03072024090501", "_03072024090501_2", "_03072024090501_3"}));
    // Ids that climb or cross folders ("..", "/") are refused, and so are a leading dot, a leading
    // digit, a space and the empty string; a leading underscore or letter followed by letters,
    // digits, hyphens and dots passes.
    const std::pair<const char*, bool> ids[] = {
        {"_03072024090501", true}, {"Order-7.b", true}, {"../../x", false}, {"a/b", false},
        {".hidden", false},        {"", false},         {"1abc", false},    {"a b", false},
    };
    for (const auto& [id, safe] : ids)
        EXPECT_EQ(IsSafeCaseId(id), safe) << id;
}

TEST(LanguagePage, TheLanguagesOwnPageOrTheEnglishOne) {
    // TOLVAR_SOURCE_DIR must expand to a string literal, because it is joined to "/data" by
    // adjacent-literal concatenation.
    const QString data = TOLVAR_SOURCE_DIR "/data";
    const std::pair<const char*, const char*> cases[] = {
        {"Deutsch", "/Deutsch/AskForm.htm"},
        {"English US", "/AskForm.htm"},
        {"", "/AskForm.htm"},
    };
    // Deutsch gets the page inside its own folder, while English US and an empty language both get
    // the page at the data root.
    for (const auto& [language, page] : cases)
        EXPECT_EQ(LanguagePage(data, language, "AskForm.htm").toStdString(),
                  (data + page).toStdString())
            << language;
}

TEST(ReportList, EntriesGoAtTheMarkersAsText) {
    std::string html = kReportsMarker;
    // A value must follow a report, so with only the marker present the call returns an empty
    // result instead of changed html.
    EXPECT_FALSE(AddReportValue(html, {"RPM", "1", "rpm"})) << "no report to add it to";
    // The note's tags, ampersand and quotes must come out as entities, so a note can never add
    // markup to the page.
    html = *AddReport(html, "10:00", "<b>loud</b> & \"rough\"");
    // Both the name and the value are escaped, and an empty unit is accepted.
    html = *AddReportValue(html, {"A<B", "1 & 2", ""});
    html = *AddReport(html, "10:05", "second");
    html = *AddReportValue(html, {"RPM", "900", "rpm"});
    EXPECT_NE(html.find("&lt;b&gt;loud&lt;/b&gt; &amp; &quot;rough&quot;"), std::string::npos);
    EXPECT_NE(html.find("<LABEL NAME=R_DATA_NAME>A&lt;B</LABEL>"), std::string::npos);
    // The value went to the last report, and each marker is there once for the next entry.
    EXPECT_GT(html.find("900"), html.find("second"));
    // find and rfind can only return the same position if the marker does not occur twice, so
    // adding entries never duplicates it.
    EXPECT_EQ(html.find(kReportsMarker), html.rfind(kReportsMarker));
    // The literal is split because "\x1bb" would be read as a single hex escape. The control bytes
    // are dropped rather than escaped.
    EXPECT_EQ(EscapeHtml("a\x01\x1b"
                         "b"),
              "ab");
}

TEST(FormatFCs, CodesOfAFaultListInItsOrder) {
    const std::vector<TroubleCodeDef> codes = {code("1202", "P1202"), code("3501", "P3501")};
    // An empty list reads "None", but a list of only unknown tags gives an empty string. Blank
    // entries, a trailing slash and unknown tags are skipped, and order follows the list, not the
    // code table.
    const std::pair<const char*, const char*> cases[] = {
        {"", "None"},
        {"3501/1202/", "P3501, P1202"},
        {"1202/ /9999/3501", "P1202, P3501"},
        {"9999/", ""},
    };
    for (const auto& [fcs, shown] : cases)
        EXPECT_EQ(FormatFCs(codes, fcs), shown) << fcs;
}

// This polling stub records only the tags of stopped items, so the test can see which fault-list
// reads the model ends.
class Polling final : public ItemPolling {
public:
    void StartItem(const std::string&, int, int16_t) override {}
    void StopItem(const std::string& tag, int) override { stopped.push_back(tag); }
    void StopAllItems() override {}
    int ReadAddress(int32_t, const std::string&) override { return 0; }
    std::vector<std::string> stopped;
};

TEST(InfoBrowserModel, CurrentCodesOnceHistoricEachTime) {
    const std::vector<TroubleCodeDef> codes = {code("1202", "P1202")};
    const TextTable texts;
    Polling polling;
    InfoBrowserModel model;
    // Before SetFaultLists no list number is recognised, and nothing is stopped, as the final
    // stopped list shows.
    EXPECT_FALSE(model.GotFCs(0, "1202/", codes, texts, polling)) << "no lists known yet";
    // From here on, 4 is handled as the current list and 5 as the historic one.
    model.SetFaultLists(4, 5);
    // The first answer for the current list gives one entry of P-codes and stops ReadCurrent.
    EXPECT_EQ(model.GotFCs(4, "1202/", codes, texts, polling)->value, "P1202");
    // Current codes are reported only once; a repeat answer for list 4 gives nothing.
    EXPECT_FALSE(model.GotFCs(4, "1202/", codes, texts, polling));
    // An empty historic list still gives an entry. Its name is the key in asterisks, because the
    // empty text table holds no text for it.
    EXPECT_EQ(model.GotFCs(5, "", codes, texts, polling)->name, "*ReadHistoric*");
    EXPECT_TRUE(model.GotFCs(5, "1202/", codes, texts, polling));
    // An unknown list number gives nothing and stops nothing.
    EXPECT_FALSE(model.GotFCs(9, "1202/", codes, texts, polling));
    // There is one stop for the single current answer and one for each of the two historic
    // answers.
    EXPECT_EQ(polling.stopped,
              (std::vector<std::string>{"ReadCurrent", "ReadHistoric", "ReadHistoric"}));
}

TEST(InfoBrowserModel, IdentificationRequestsEnd) {
    using Step = InfoBrowserModel::IdStep;
    // A note is the kEcuIdNote prefix followed by a status word.
    const std::string complete = std::string(kEcuIdNote) + kEcuIdComplete;
    const std::string failed = std::string(kEcuIdNote) + "UpdateFailed";
    InfoBrowserModel model;
    // A complete note that arrives before any request is ignored.
    EXPECT_EQ(model.EcuIdUpdate(complete, true, true), Step::Ignore) << "nobody asked";
    // An empty note asks for identification. It is NotOffered when the second argument is false
    // and AskAgain when it is true.
    EXPECT_EQ(model.EcuIdUpdate("", false, true), Step::NotOffered);
    EXPECT_EQ(model.EcuIdUpdate("", true, true), Step::AskAgain);
    EXPECT_EQ(model.EcuIdUpdate(complete, true, true), Step::AddEntries);
    // Once entries have been added, the same answer is ignored until a new request starts.
    EXPECT_EQ(model.EcuIdUpdate(complete, true, true), Step::Ignore) << "answered once";

    EXPECT_EQ(model.EcuIdUpdate("", true, false), Step::AskAgain);
    EXPECT_EQ(model.EcuIdUpdate(failed, true, false), Step::AskAgain);
    // With the third argument false, the first complete note asks once more, and the second adds
    // the entries anyway.
    EXPECT_EQ(model.EcuIdUpdate(complete, true, false), Step::AskAgain) << "no CRC yet";
    EXPECT_EQ(model.EcuIdUpdate(complete, true, false), Step::AddEntries) << "then without it";

    EXPECT_EQ(model.EcuIdUpdate("", true, false), Step::AskAgain);
    EXPECT_EQ(model.EcuIdUpdate(failed, true, false), Step::AskAgain);
    EXPECT_EQ(model.EcuIdUpdate(failed, true, false), Step::AskAgain);
    // Within one request, the first two failed notes ask again and the third gives up.
    EXPECT_EQ(model.EcuIdUpdate(failed, true, false), Step::GiveUp);
}

TEST(EcuIdEntries, KokusanTextsWithoutTheirEchoedOptionBytes) {
    const TextTable texts;
    const auto entries =
        EcuIdEntries("EC8-2011-SDI", "SW 3.07", "\x83K71234567\x84-A\x85-KX", texts);
    // With a CRC part there are four entries. The expected values show the marker bytes dropped,
    // and the pieces after the second marker joined.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].value, "K71234567");
    EXPECT_EQ(entries[3].value, "-A-KX");
    // Without the later marker bytes there is no CRC part, so there is one entry fewer.
    EXPECT_EQ(EcuIdEntries("h", "s", "\x83K71234567", texts).size(), 3u) << "no CRC part";
}

} // namespace
} // namespace tolvar
