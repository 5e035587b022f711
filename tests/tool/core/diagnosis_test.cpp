// SPDX-License-Identifier: GPL-3.0-or-later
// The guided diagnosis without widgets: charts from a small diagnostic database walked with
// the binding's small vehicle, its fault lists and values fed as the comm server sends them.
#include "diagnosis/code_details.h"
#include "diagnosis/diagnose_session.h"
#include "support/binding_vehicle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tolvar {
namespace {

using testing::ServerCall;

// Charts: "Walk" reads a code, measures ECT (0..120 °C), clears the codes; "W…" charts only
// read a code and end in "y" (present) or "n"; "Alias" runs Walk's steps; "Broken" leads to
// a step it lacks; "Empty" has no steps.
constexpr const char* kCharts = R"sql(
CREATE TABLE Charts (ChartID TEXT, Type TEXT, Title TEXT);
INSERT INTO Charts VALUES ('VERSION', '4', 'Test charts'), ('Walk', 'Code', 'Walk'),
  ('Alias', 'Procedure', 'Walk'), ('Broken', 'Code', 'Broken'), ('W1202', 'Code', 'W1202'),
  ('W3501', 'Code', 'W3501'), ('W3501Current', 'Code', 'W3501Current'),
  ('WAny', 'Code', 'WAny'), ('WNoList', 'Code', 'WNoList'), ('Empty', 'Code', 'Empty');
CREATE TABLE Steps (ChartID TEXT, StepID TEXT, Kind TEXT, TextTag TEXT, Signal TEXT,
  Low REAL, High REAL, Code TEXT, StatusMask INTEGER, YesStep TEXT, NoStep TEXT,
  Picture TEXT);
INSERT INTO Steps VALUES
  ('Walk', 'code', 'Code', 'Is P1202 set?', '', 0, 0, 'P1202', 0, 'ect', 'gone', ''),
  ('Walk', 'ect', 'Measure', 'ECT plausible?', 'ECT', 0, 120, '', 0, 'clear', 'bad', 'wd.svg'),
  ('Walk', 'clear', 'Clear', 'Clear the codes', '', 0, 0, '', 0, 'done', 'kept', ''),
  ('Walk', 'gone', 'Conclusion', 'Intermittent', '', 0, 0, '', 0, '', '', ''),
  ('Walk', 'bad', 'Conclusion', 'Sensor', '', 0, 0, '', 0, '', '', ''),
  ('Walk', 'done', 'Conclusion', 'Cleared', '', 0, 0, '', 0, '', '', ''),
  ('Walk', 'kept', 'Conclusion', 'Not cleared', '', 0, 0, '', 0, '', '', ''),
  ('Broken', 'a', 'Question', 'Where to?', '', 0, 0, '', 0, 'nowhere', 'a', '');
INSERT INTO Steps
SELECT c.ChartID, s.StepID, s.Kind, s.StepID, '', 0, 0, c.Code, c.Mask, s.Yes, s.No, ''
FROM (SELECT 'W1202' AS ChartID, 'P1202' AS Code, 0 AS Mask
      UNION ALL SELECT 'W3501', 'P3501', 0 UNION ALL SELECT 'W3501Current', 'P3501', 1
      UNION ALL SELECT 'WAny', 'Any Code', 0 UNION ALL SELECT 'WNoList', 'P1202', 8) c,
     (SELECT 'code' AS StepID, 'Code' AS Kind, 'y' AS Yes, 'n' AS No
      UNION ALL SELECT 'y', 'Conclusion', '', '' UNION ALL SELECT 'n', 'Conclusion', '', '') s;
)sql";

// The diagnosis screen as far as the binding sees it.
class DiagnosisScreen final : public Screen {
public:
    // The session is held by reference, not owned; the fixture declares the session before the
    // screen, so it is built first and outlives the screen.
    explicit DiagnosisScreen(DiagnoseSession& session) : session_(session) {}
    std::string FormName() const override { return "frmdiagnose"; }
    // Each callback passes the binding's event straight to the session, so the tests drive the
    // session through the binding's own delivery; the trailing int32_t argument is dropped.
    void GotData(const ShownValue& value, RequestItem& item, int32_t) override {
        session_.GotData(value, item);
    }
    void GotFaultCodes(int position, const std::string& list) override {
        session_.GotFaultCodes(position, list);
    }
    // The session's return value goes back to the binding unchanged.
    bool CodesCleared(bool success) override { return session_.CodesCleared(success); }

private:
    DiagnoseSession& session_;
};

// Fixture tying a DiagnoseSession to the BindingTest's binding, model and texts, with the
// session's link status, unit conversion and timer replaced by members the tests can read and
// change.
class Diagnosis : public testing::BindingTest {
protected:
    Diagnosis() {
        // The chart tables are built from kCharts by BuildImage and loaded into charts; the screen
        // pointer is set last so the binding's events reach this screen's session.
        DiagLoader::Load(DiagLoader::BuildImage({kCharts}), charts, true);
        Select(1);
        host.screen = &screen;
    }
    void Faults(const std::string& list) {
        // Each feed is followed by ProcessEvents, so the fault list reaches the screen before the
        // test checks anything.
        binding.OnNewFaults(7, 1000, list);
        binding.ProcessEvents();
    }
    void Value(int16_t item, int32_t raw) {
        Sent(item, 2000, raw);
        binding.ProcessEvents();
    }
    // Yields an empty string when the runner has no current step, so a comparison never
    // dereferences a null step.
    std::string StepId() { return Runner().Step() ? Runner().Step()->StepID : std::string(); }
    ChartRunner& Runner() { return session.Runner(); }

    DiagDatabase charts;
    // Read through the lambda on each call, so a test can change it mid-walk, as the link-loss
    // case does when it sets 2.
    int32_t commStatus = 7;
    // Every unit conversion the session asks for, as (from, to); the stub below returns value × 10
    // whatever the units, so 5 becomes 50 and 120 becomes 1200.
    std::vector<std::pair<std::string, std::string>> conversions;
    // Timer callbacks the session schedules are kept here and fired by hand, so the clear limit
    // can run out without waiting.
    std::vector<std::function<void()>> timeouts;
    DiagnoseSession session{{binding, model, texts, binding, [this] { return commStatus; },
                             [this](double value, const std::string& from, const std::string& to) {
                                 conversions.emplace_back(from, to);
                                 return value * 10;
                             },
                             [this](int ms, std::function<void()> fire) {
                                 // Only the clear limit is expected to schedule a timer; any other
                                 // delay fails the test.
                                 EXPECT_EQ(ms, DiagnoseSession::kClearLimitMs);
                                 timeouts.push_back(std::move(fire));
                             }}};
    // Declared after session, so member order builds it against a session that already exists.
    DiagnosisScreen screen{session};
};

TEST_F(Diagnosis, SignalSlotsFillUpAndAreReleasedByName) {
    // A tag the model lacks, a fault list and a group are all refused; only plain signals take a
    // slot.
    EXPECT_FALSE(session.RequestSignal("NoSuchItem"));
    EXPECT_FALSE(session.RequestSignal("ReadCurrent")) << "a fault list is no signal";
    EXPECT_FALSE(session.RequestSignal("Engine")) << "nor is a group";
    // Alternating ECT and RPM fills every slot, each request taking a slot of its own even when
    // the tag repeats.
    for (int slot = 0; slot < DiagnoseSession::kSignalSlots; ++slot)
        EXPECT_TRUE(session.RequestSignal(slot % 2 ? "RPM" : "ECT"));
    EXPECT_EQ(model.FindItemByTag("ECT")->ID, DiagnoseSession::kSignalSlots - 1);
    // Once every slot holds a signal a new one is refused, and its item is not marked requested.
    EXPECT_FALSE(session.RequestSignal("Running")) << "every slot taken";
    EXPECT_FALSE(model.FindItemByTag("Running")->Requested);

    // The tag is matched regardless of case; releasing it empties every slot it held while RPM's
    // slots stay, and the next request reuses the first freed slot, index 0.
    session.ReleaseSignal("ect");
    EXPECT_EQ(std::count(session.Slots().begin(), session.Slots().end(), "ECT"), 0);
    EXPECT_EQ(std::count(session.Slots().begin(), session.Slots().end(), "RPM"), 4);
    EXPECT_FALSE(model.FindItemByTag("ECT")->Requested);
    EXPECT_TRUE(session.RequestSignal("Running"));
    EXPECT_EQ(session.Slots()[0], "Running");
}

TEST_F(Diagnosis, CodeWatchAnswersForOneCodeAndForAnyCode) {
    struct Case {
        const char* chart;
        const char* faults;
        const char* end; // "y" present, "n" not present
    };
    // Mask 0 accepts a code from either list, while mask 1 watches only the current list, so H3501
    // does not count for W3501Current; C11202 answers n for P1202, so codes are matched whole and
    // not by their digits; WAny answers y for a listed H code but n for an empty list and for
    // C0001.
    for (const Case& c : std::vector<Case>{{"W1202", "C1202/", "y"},
                                           {"W1202", "C3501/H1202/", "y"},
                                           {"W1202", "C11202/", "n"},
                                           {"W3501", "H3501/", "y"},
                                           {"W3501Current", "H3501/", "n"},
                                           {"WAny", "H3501/", "y"},
                                           {"WAny", "", "n"},
                                           {"WAny", "C0001/", "n"}}) {
        SCOPED_TRACE(std::string(c.chart) + " " + c.faults);
        // Each case restarts the chart on the same runner, so a start has to discard the walk left
        // by the case before.
        ASSERT_TRUE(Runner().StartChart(c.chart, charts));
        EXPECT_FALSE(Runner().CanGoOn()) << "no answer before the lists are read";
        Faults(c.faults);
        // GoOn leaves the code step for its yes step "y" or its no step "n".
        Runner().GoOn();
        EXPECT_EQ(StepId(), c.end);
    }
}

TEST_F(Diagnosis, ANewWatchStopsTheOldAndAWatchOfNoListIsAnsweredAtOnce) {
    // Bit 0 of the mask requests ReadCurrent and bit 1 ReadHistoric, as the checks below show;
    // 0b11 asks for both.
    session.WatchCode("P1202", 0b11);
    EXPECT_TRUE(model.FindItemByTag("ReadHistoric")->Requested);
    // Cleared so the checks below see only the calls made by the second watch.
    calls.clear();
    // Starting a new watch stops the old one with the Watch call checked below and drops the
    // historic list it no longer needs, while mask 0b01 keeps ReadCurrent.
    session.WatchCode("P3501", 0b01);
    EXPECT_NE(std::find(calls.begin(), calls.end(), ServerCall{"Watch", 8, 0}), calls.end())
        << "the old watch is stopped";
    EXPECT_FALSE(model.FindItemByTag("ReadHistoric")->Requested);
    EXPECT_TRUE(model.FindItemByTag("ReadCurrent")->Requested);

    // WNoList's mask 8 sets neither list bit, so nothing is waited for: the chart can go on at
    // once and the code counts as not present.
    ASSERT_TRUE(Runner().StartChart("WNoList", charts));
    EXPECT_TRUE(Runner().CanGoOn());
    Runner().GoOn();
    EXPECT_EQ(StepId(), "n");
}

TEST_F(Diagnosis, ClearingTellsTheChartWhetherTheCodesWentAndGivesUpAfterItsLimit) {
    struct Case {
        std::optional<bool> answer; // empty: the server never answers
        const char* end;
    };
    // Each case walks Walk to the clear step: the code is present, the ECT answer is yes, the
    // lists are read again and the confirmation is answered yes.
    for (const Case& c : std::vector<Case>{{true, "done"}, {false, "kept"}, {{}, "kept"}}) {
        // Cleared per case so the size check below counts only this case's timer.
        timeouts.clear();
        ASSERT_TRUE(Runner().StartChart("Walk", charts));
        Faults("C1202/");
        Runner().GoOn();
        Runner().Answer(true);
        ASSERT_EQ(StepId(), "clear");
        // The clear step waits for fresh fault lists before it offers to clear, so they are fed
        // again here.
        Faults("C1202/");
        Runner().GoOn();
        // This yes confirms the clear; from here on the runner waits for the server's answer or
        // the timer.
        Runner().Answer(true);
        EXPECT_FALSE(Runner().CanGoOn()) << "clearing";
        if (c.answer) {
            binding.OnFaultsCleared(*c.answer);
            binding.ProcessEvents();
            EXPECT_TRUE(host.messages.empty()) << "the chart tells the result, not a message";
        }
        // One timer is scheduled whether or not the server answers, and the end step is checked
        // only after it fires, so all three cases are compared at the same point.
        ASSERT_EQ(timeouts.size(), 1U);
        timeouts.front()();
        EXPECT_EQ(StepId(), c.end);
        binding.OnFaultsCleared(true); // too late: nobody waits for it any more
        binding.ProcessEvents();
        EXPECT_EQ(StepId(), c.end);
        // Cleared so one case's messages cannot spoil the next case's check that none were shown.
        host.messages.clear();
    }
}

// Clearing erases every stored code: a chart offers it only while its own code is stored,
// and clears only after the technician's yes.
TEST_F(Diagnosis, ClearingIsOfferedForTheChartsOwnCodeOnlyAndNeedsAYes) {
    struct Case {
        const char* faults; // the lists read at the clear step
        bool offered;
        bool yes;
    };
    // C3501/H1202/ is still offered because P1202 is in the second list; C3501/ alone and an empty
    // list hold no P1202, so nothing is offered.
    for (const Case& c :
         {Case{"C1202/", true, true}, Case{"C3501/H1202/", true, true}, Case{"C1202/", true, false},
          Case{"C3501/", false, false}, Case{"", false, false}}) {
        SCOPED_TRACE(std::string(c.faults) + (c.yes ? " yes" : " no"));
        timeouts.clear();
        ASSERT_TRUE(Runner().StartChart("Walk", charts));
        Faults("C1202/");
        Runner().GoOn();
        Runner().Answer(true);
        ASSERT_EQ(StepId(), "clear");
        EXPECT_FALSE(Runner().CanGoOn()) << "not before the lists are read";
        Faults(c.faults);
        EXPECT_EQ(Runner().CanGoOn(), c.offered);
        Runner().GoOn();
        // Without the chart's code the step only says so: it asks no yes/no question and sets no
        // timer, so no clear was started.
        if (!c.offered) {
            EXPECT_EQ(Runner().StepText(), "*DiagNothingToClear*");
            EXPECT_FALSE(Runner().AsksYesNo());
            EXPECT_TRUE(timeouts.empty()) << "nothing cleared";
            continue;
        }
        // Next first turns the step into a confirmation; no timer is set until that is answered.
        EXPECT_TRUE(Runner().ConfirmingClear());
        EXPECT_EQ(Runner().StepText(), "*DiagClearConfirm*");
        EXPECT_TRUE(Runner().AsksYesNo() && Runner().CanAnswer());
        EXPECT_TRUE(timeouts.empty()) << "nothing cleared before the answer";
        // A yes starts the clear and its timer; a no stays on the clear step with the confirmation
        // dropped, so Next asks again.
        Runner().Answer(c.yes);
        EXPECT_EQ(timeouts.size(), c.yes ? 1U : 0U);
        if (!c.yes) {
            EXPECT_EQ(StepId(), "clear");
            EXPECT_FALSE(Runner().ConfirmingClear());
            EXPECT_TRUE(Runner().CanGoOn()) << "Next asks again";
        }
    }
}

TEST_F(Diagnosis, MeasuredNumbersAreConvertedToMetricAndTextsShownAsTheyAre) {
    ASSERT_TRUE(Runner().StartChart("Walk", charts));
    Faults("C1202/");
    Runner().GoOn();
    ASSERT_EQ(StepId(), "ect");
    // The step's Picture column, wd.svg, comes back with a leading slash.
    EXPECT_EQ(Runner().PicturePath(), "/wd.svg");
    RequestItem& ect = *model.FindItemByTag("ECT");
    ect.Units = "F"; // shown in US units
    // A text that parses as a number is converted: the stub turns 5 in °F into 50, which lies
    // inside ECT's 0..120.
    session.GotData(ShownValue{std::string("5")}, ect);
    EXPECT_EQ(conversions, (std::vector<std::pair<std::string, std::string>>{{"F", "C"}}));
    EXPECT_EQ(Runner().InRange(), std::optional<bool>(true)) << "50 °C";
    // 13 becomes 130, above 120, so the value is out of range.
    session.GotData(ShownValue{std::string("13")}, ect);
    EXPECT_EQ(Runner().InRange(), std::optional<bool>(false)) << "130 °C";
    // A text that is not a number skips conversion (still two calls), leaves the range undecided
    // and appears in the live line as it is.
    session.GotData(ShownValue{std::string("Open circuit")}, ect);
    EXPECT_EQ(conversions.size(), 2U) << "a text is no number to convert";
    EXPECT_EQ(Runner().InRange(), std::nullopt);
    EXPECT_NE(Runner().LiveText().find("Open circuit"), std::string::npos);

    commStatus = 2; // the link is lost: no stale value, the vehicle's text instead
    Runner().NoCommsText = "Check the cable";
    // LinkChanged rereads the status through the fixture's lambda; with status 2 the live line
    // shows the vehicle's NoCommsText and answering is blocked.
    Runner().LinkChanged();
    EXPECT_EQ(Runner().LiveText(), "Check the cable");
    EXPECT_FALSE(Runner().CanAnswer());

    RequestItem& rpm = *model.FindItemByTag("RPM");
    // ID 0 puts RPM in no slot; a value arriving for it makes the session stop the item by
    // clearing Requested.
    rpm.ID = 0;
    rpm.Requested = true;
    session.GotData(ShownValue{1000.0}, rpm);
    EXPECT_FALSE(rpm.Requested) << "a value for no slot stops its item";
}

// The chart keeps its range in metric units; the technician reads it in the units in use.
TEST_F(Diagnosis, TheExpectedRangeIsGivenInTheUnitsInUse) {
    RequestItem& ect = *model.FindItemByTag("ECT");
    const struct {
        const char* units;
        std::string range;
    } cases[] = {
        {"C", "0 – 120 " + texts.Translate("C")},
        {"F", "0 – 1200 " + texts.Translate("F")},
    };
    // For C the range is shown as stored and no conversion is asked for; for F each end goes
    // through the stub, 0 to 0 and 120 to 1200, which is why exactly two C-to-F pairs are
    // recorded.
    for (const auto& c : cases) {
        ect.Units = c.units;
        EXPECT_EQ(session.ExpectedRange("ECT", 0, 120), c.range) << c.units;
    }
    EXPECT_EQ(conversions,
              (std::vector<std::pair<std::string, std::string>>{{"C", "F"}, {"C", "F"}}))
        << "both ends, from metric to the units in use";
}

TEST_F(Diagnosis, BackReturnsToTheStepBeforeAndAMissingChartOrSignalIsSaid) {
    // Alias starts although no Steps rows carry its own ChartID, because it runs Walk's.
    ASSERT_TRUE(Runner().StartChart("Alias", charts)) << "a chart running another's steps";
    Faults("C1202/");
    Runner().GoOn();
    EXPECT_TRUE(model.FindItemByTag("ECT")->Requested);
    EXPECT_EQ(Runner().Walk().size(), 4U) << "the code step and its state, the step shown and "
                                             "its live line";
    // Back from the ECT step returns to the code step and frees ECT's slot; the first step has
    // nothing before it, so Back is then refused.
    Runner().Back();
    EXPECT_EQ(StepId(), "code");
    EXPECT_FALSE(model.FindItemByTag("ECT")->Requested) << "the signal is released";
    EXPECT_FALSE(Runner().CanGoBack());

    // A chart the database lists without steps it can walk is named; one it lacks is not.
    const std::pair<const char*, const char*> unusable[] = {{"Broken", "*ChartWithoutSteps*"},
                                                            {"Empty", "*ChartWithoutSteps*"},
                                                            {"NoSuchChart", "*ChartNotAvailable*"},
                                                            {"", "*ChartNotAvailable*"}};
    // Broken and Empty are listed but hold no steps that can be walked, so they keep a title; an
    // unknown ChartID or an empty one has none. In every case the runner offers neither an answer
    // nor Next.
    for (const auto& [chart, said] : unusable) {
        EXPECT_FALSE(Runner().StartChart(chart, charts)) << chart;
        EXPECT_EQ(Runner().StepText(), said) << chart;
        EXPECT_EQ(Runner().Title().empty(), std::string(said) == "*ChartNotAvailable*") << chart;
        EXPECT_FALSE(Runner().CanAnswer());
        EXPECT_FALSE(Runner().CanGoOn());
    }
    // Every slot is filled with RPM so that ECT, requested at the measure step, finds none free.
    for (int slot = 0; slot < DiagnoseSession::kSignalSlots; ++slot)
        session.RequestSignal("RPM");
    ASSERT_TRUE(Runner().StartChart("Walk", charts));
    Faults("C1202/");
    Runner().GoOn();
    EXPECT_EQ(Runner().LiveText(), "*SignalNotAvailable*") << "no free slot";
    EXPECT_FALSE(Runner().CanAnswer());
}

TEST(CodeDetails, ButtonsAreOfferedForWhatTheCodeHas) {
    struct Case {
        std::string chart, diagram, manual;
        bool diagnostics;
        bool diagnose, showDiagram, showManual;
    };
    // Diagnose needs both a ChartID and diagnostics turned on; the diagram and manual buttons
    // follow whether their own fields are set.
    for (const Case& c :
         std::vector<Case>{{"TC1", "wd.svg", "codes.htm#P1", true, true, true, true},
                           {"TC1", "", "", false, false, false, false},
                           {"", "wd.svg", "", true, false, true, false},
                           {"", "", "codes.htm", true, false, false, true}}) {
        TroubleCodeDef code;
        code.ChartID = c.chart;
        code.WDFileName = c.diagram;
        code.ManualLink = c.manual;
        const DetailsButtons buttons = DetailsButtonsFor(&code, c.diagnostics);
        EXPECT_EQ(buttons.diagnose, c.diagnose) << c.chart << c.diagnostics;
        EXPECT_EQ(buttons.diagram, c.showDiagram) << c.diagram;
        EXPECT_EQ(buttons.manual, c.showManual) << c.manual;
    }
    // A null code, as for a code the vehicle lacks, gives no buttons at all.
    const DetailsButtons none = DetailsButtonsFor(nullptr, true);
    EXPECT_FALSE(none.diagnose || none.diagram || none.manual) << "a code the vehicle lacks";
}

TEST_F(Diagnosis, ProceduresListCodesAndChartsSortedWithTheirVersion) {
    DiagDatabase vehicles;
    // Vehicle 1 lists W1202 and Walk; WAny belongs to vehicle 2 and must not appear.
    DiagLoader::Load(DiagLoader::BuildImage({R"sql(
        CREATE TABLE "English US" (Tag TEXT, Text TEXT);
        INSERT INTO "English US" VALUES ('W1202', 'Throttle_1202'), ('Walk', 'A walk'),
          ('O2', 'Oxygen'), ('TPSHigh', 'Throttle high');
        CREATE TABLE VehIndCharts (VehicleID INTEGER, ChartID TEXT);
        INSERT INTO VehIndCharts VALUES (1, 'W1202'), (1, 'Walk'), (2, 'WAny');)sql"}),
                     vehicles, true);
    const TextTable words(vehicles, "English US");
    // The code entries come from the fixture's model; the first one's text joins its code with the
    // phrase translated through words.
    ProcedureList list = BuildProcedureList(model, words, vehicles, 1, true, charts);
    ASSERT_EQ(list.codes.size(), 2U);
    EXPECT_EQ(list.codes[0].text, "P1202: Throttle high");
    EXPECT_EQ(list.codes[1].code, 2);
    ASSERT_EQ(list.charts.size(), 2U);
    // Charts are sorted by their shown text, "A walk" before "Throttle"; W1202's text
    // "Throttle_1202" is cut at its underscore.
    EXPECT_EQ(list.charts[0].text, "A walk") << "a text without _ stays whole";
    EXPECT_EQ(list.charts[1].text, "Throttle");
    EXPECT_EQ(list.charts[1].chartId, "W1202");
    EXPECT_TRUE(list.chartsEnabled);
    // The version is the Type of the Charts row whose ChartID is VERSION.
    EXPECT_EQ(list.version, "4");

    DiagDatabase noVersion;
    DiagLoader::Load(DiagLoader::BuildImage({"CREATE TABLE Charts (ChartID TEXT, Type TEXT);"}),
                     noVersion, true);
    for (const auto& [vehicle, diagnostics] : {std::pair{3, true}, {1, false}}) {
        list = BuildProcedureList(model, words, vehicles, vehicle, diagnostics, noVersion);
        ASSERT_EQ(list.charts.size(), 1U);
        EXPECT_EQ(list.charts[0].text, "*No charts.*");
        EXPECT_FALSE(list.chartsEnabled);
        EXPECT_EQ(list.version, "???");
    }
}

// A page in German where the manuals have one; the English page where they do not, and for
// a language that names no folder of its own.
TEST(ManualTarget, TheLanguagesOwnPageWhereThereIsOne) {
    namespace fs = std::filesystem;
    // Only three pages are written; quickstart.htm exists nowhere, yet it resolves to the root
    // path, so the fallback to the root does not look for the file.
    const fs::path folder = fs::temp_directory_path() / "manual-target-language-test";
    fs::create_directories(folder / "Deutsch" / "TS125");
    for (const char* page : {"Deutsch/codes.htm", "Deutsch/TS125/index.htm", "codes.htm"})
        std::ofstream(folder / page) << "<p></p>";
    const std::string m = folder.string();
    const struct {
        std::string page, language, file;
    } cases[] = {
        {"codes.htm#P1202", "Deutsch", m + "/Deutsch/codes.htm"},
        {"TS125/index.htm", "Deutsch", m + "/Deutsch/TS125/index.htm"},
        {"quickstart.htm", "Deutsch", m + "/quickstart.htm"},
        {"codes.htm", "English US", m + "/codes.htm"},
        {"codes.htm", "../Deutsch", m + "/codes.htm"},
        {"codes.htm", "", m + "/codes.htm"},
    };
    // A language of "../Deutsch" falls back to the root even though a Deutsch folder exists under
    // it, and so does an empty language.
    for (const auto& c : cases) {
        // The empty third argument gives no separate anchor; the anchor is then taken from the
        // page's "#" part, as the check after the loop shows.
        const std::optional<ManualTarget> target = ResolveManualTarget(m, c.page, "", c.language);
        ASSERT_TRUE(target.has_value()) << c.page;
        EXPECT_EQ(target->file, c.file) << c.page << " in " << c.language;
    }
    EXPECT_EQ(ResolveManualTarget(m, "codes.htm#P1202", "", "Deutsch")->anchor, "P1202");
    fs::remove_all(folder);
}

TEST(ManualTarget, LinksStayInTheManualsFolder) {
    struct Case {
        std::string page, anchor;
        std::optional<std::string> file, mark;
    };
    const std::string longName(600, 'a');
    // Nothing is written under /m here; the cases check the path rules: "a/../codes.htm" folds to
    // /m/codes.htm, the anchor argument is used when the page has no "#", and a page leaving the
    // folder, an absolute page, an empty page or a 600-character name gives no target.
    for (const Case& c : std::vector<Case>{{"codes.htm#P1202", "", "/m/codes.htm", "P1202"},
                                           {"TS125/index.htm", "", "/m/TS125/index.htm", ""},
                                           {"nocodes.htm", "top", "/m/nocodes.htm", "top"},
                                           {"a/../codes.htm", "", "/m/codes.htm", ""},
                                           {"../etc/passwd", "", {}, {}},
                                           {"/etc/passwd", "", {}, {}},
                                           {"", "P1202", {}, {}},
                                           {longName, "", {}, {}}}) {
        const std::optional<ManualTarget> target = ResolveManualTarget("/m", c.page, c.anchor);
        ASSERT_EQ(target.has_value(), c.file.has_value()) << c.page;
        if (target) {
            EXPECT_EQ(target->file, *c.file);
            EXPECT_EQ(target->anchor, *c.mark);
        }
    }
}

} // namespace
} // namespace tolvar
