// SPDX-License-Identifier: GPL-3.0-or-later
// Work orders as case files: what the form holds comes back, hostile files are refused, and
// a save that fails keeps the file there was.
#include "cases/case_store.h"
#include "cases/info_browser_model.h"
#include "cases/report_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// Builds one page control with every attribute set from the arguments; the other helpers and
// sampleForm make all their fields through it, so a new PageField member needs setting here too.
PageField control(const std::string& tag, const std::string& type, const std::string& id,
                  const std::string& name, const std::string& value, bool checked = false) {
    PageField field;
    field.tag = tag;
    field.type = type;
    field.id = id;
    field.name = name;
    field.value = value;
    field.checked = checked;
    return field;
}
// A TEXT input whose name falls back to its id; the texts that go with an "other" box pass that
// box's value as their name, which the save uses to keep or drop them with the box.
PageField text(const std::string& id, const std::string& value, const std::string& name = {}) {
    return control("INPUT", "TEXT", id, name.empty() ? id : name, value);
}
// A checkbox by default; radio buttons pass "RADIO" and share one name, here START, as one group.
PageField box(const std::string& id, const std::string& name, const std::string& value,
              bool checked, const std::string& type = "CHECKBOX") {
    return control("INPUT", type, id, name, value, checked);
}

// A small work order: every kind of control the form has, once.
PageForm sampleForm() {
    // The typed year 1987 is not among the options, so the round trip has to add it as an option
    // rather than pick one.
    PageField year = control("SELECT", "", "V_YEAR", "V_YEAR", "1987");
    year.options = {"", "2011", "2004"};
    // One report row full of labels, including empty ones, plus a row of two empty labels; an
    // empty label is written as &lt;NONE&gt; and comes back empty.
    PageField reports = control("OL", "", kReportsList, "", "");
    reports.reportLabels = {{"10:01", "Idle check", "RPM", "1450", "rpm", "Codes", "", ""},
                            {"", ""}};
    // Sections are indexed 0 to 6 in this order throughout the tests: 0 customer, 1 vehicle, 2
    // questions, 4 EXPLAIN, 6 the report list. The customer name carries XML special characters
    // and a \x01 control character, which the round trip must escape and drop.
    return {
        {"CUSTOMER", true, {text("C_NAME", "Kim <O'Hara> & \"Sons\"\x01"), text("C_CITY", "")}},
        {"VEHICLE", true, {year, text("V_MODEL", "TS 125"), text("V_DESC", "")}},
        {"ASK_REST",
         true,
         {box("R_HOT", "START", "hot", false, "RADIO"),
          box("R_COLD", "START", "cold", true, "RADIO"),
          box("Q_NOISE", "S_QUALIFIER", "Noise", true),
          box("Q_OTHER", "S_QUALIFIER", "otherSmell", true), text("O_SMELL", "burnt", "otherSmell"),
          box("Q_OTHER2", "S_QUALIFIER", "otherTaste", false),
          text("O_TASTE", "sour", "otherTaste"), box("WARRANTY", "WARRANTY", "on", true),
          control("INPUT", "BUTTON", "B_SAVE", "B_SAVE", "Save")}},
        {"SEE", true, {control("TEXTAREA", "", "SEE_TEXT", "SEE_TEXT", "line one\nline two")}},
        {"EXPLAIN", true, {}},
        {"REPAIR", true, {}},
        {"TEST", true, {reports}},
    };
}

// The same form as a fresh page shows it: nothing typed, nothing checked.
PageForm emptied(PageForm form) {
    // Text is cleared, but the values of radios, checkboxes and buttons stay, because they name
    // the option the saved case points at; only checked marks and report rows go.
    for (PageSection& section : form)
        for (PageField& field : section.fields) {
            if (field.type != "RADIO" && field.type != "CHECKBOX" && field.type != "BUTTON")
                field.value.clear();
            field.checked = false;
            field.reportLabels.clear();
        }
    return form;
}

// The form after the fills: what the page would show.
PageForm applied(PageForm form, const FillPlan& plan, std::string& reportsHtml) {
    // Applies each fill at its section and field index, so the plan must have been made for a form
    // with the same shape; when several fills carry HTML, the last one wins.
    for (const FieldFill& fill : plan.fills) {
        PageField& field = form[fill.section].fields[fill.field];
        if (fill.setValue)
            field.value = fill.value;
        if (fill.setChecked)
            field.checked = fill.checked;
        if (fill.setHtml)
            reportsHtml = fill.html;
    }
    return form;
}

TEST(CaseFile, AFormComesBackAsItWasTyped) {
    const PageForm form = sampleForm();
    // Writes with a fixed case id so the parse below can check that the id survives.
    const CaseXml xml = WriteCaseXml(form, "_01022024030405");
    ASSERT_EQ(xml.code, kCaseSaved) << xml.text.toStdString();
    EXPECT_TRUE(
        xml.text.startsWith("<?xml version='1.0'?>\n<!DOCTYPE CASE SYSTEM \"assert.dtd\">"));
    EXPECT_TRUE(xml.text.contains("&lt;O'Hara&gt; &amp; &quot;Sons&quot;</C_NAME>"));
    // The save button, the unchecked otherTaste text and the empty unit label show three rules of
    // what a case keeps.
    EXPECT_FALSE(xml.text.contains("B_SAVE")) << "buttons are not part of a case";
    EXPECT_FALSE(xml.text.contains("sour")) << "an unchecked other box keeps no text";
    EXPECT_TRUE(xml.text.contains("R_DATA_UNITS=\"&lt;NONE&gt;\"")) << "an empty label";

    const CaseParse parse = ParseCaseXml(xml.text);
    ASSERT_EQ(parse.code, kCaseLoaded);
    EXPECT_EQ(parse.data.caseId, "_01022024030405");
    // Filling is planned against an emptied copy, as a freshly loaded page would be, so every
    // value seen afterwards comes from the file.
    const PageForm fresh = emptied(form);
    const FillPlan plan = PlanFill(fresh, parse.data);
    EXPECT_EQ(plan.code, kCaseLoaded);
    std::string reportsHtml;
    const PageForm back = applied(fresh, plan, reportsHtml);

    EXPECT_EQ(back[0].fields[0].value, "Kim <O'Hara> & \"Sons\"") << "control characters go";
    EXPECT_EQ(back[1].fields[0].value, "1987") << "a year the list does not offer is kept";
    EXPECT_EQ(back[1].fields[1].value, "TS 125");
    // Ask indices follow sampleForm: 0 R_HOT, 1 R_COLD, 2 Q_NOISE, 3 Q_OTHER, 4 its text, 5
    // Q_OTHER2, 6 its text, 7 WARRANTY.
    const auto& ask = back[2].fields;
    EXPECT_FALSE(ask[0].checked);
    EXPECT_TRUE(ask[1].checked) << "the checked radio button";
    EXPECT_TRUE(ask[2].checked) << "a qualifier box";
    EXPECT_TRUE(ask[3].checked) << "the other box with its text";
    EXPECT_EQ(ask[4].value, "burnt");
    EXPECT_FALSE(ask[5].checked);
    EXPECT_EQ(ask[6].value, "") << "the unchecked other box's text was not kept";
    EXPECT_TRUE(ask[7].checked);
    EXPECT_EQ(back[3].fields[0].value, "line one\nline two");
    EXPECT_NE(reportsHtml.find("<LABEL NAME=R_DATA_VALUE>1450</LABEL>"), std::string::npos);
    EXPECT_NE(reportsHtml.find("<LABEL NAME=R_DATA_UNITS></LABEL>"), std::string::npos)
        << "a value without units shows none";
    // The marker stays at the end of the rebuilt list so a later report can be inserted there.
    EXPECT_NE(reportsHtml.rfind(kReportsMarker), std::string::npos) << "room for the next";

    // Looks up the fill for section 1 field 0, the year select, which must ask for the missing
    // 1987 option to be added.
    const auto option = std::find_if(plan.fills.begin(), plan.fills.end(), [](const FieldFill& f) {
        return f.section == 1 && f.field == 0;
    });
    ASSERT_NE(option, plan.fills.end());
    EXPECT_TRUE(option->addOption);
    // The vehicle is filled last, after the other sections.
    EXPECT_EQ(plan.fills.back().section, 1);
}

TEST(CaseFile, AnEmptyReportListKeepsItsMarkers) {
    PageForm form = sampleForm();
    // With no report rows, the rebuilt list HTML is just the marker and nothing else.
    form[6].fields[0].reportLabels.clear();
    const CaseParse parse = ParseCaseXml(WriteCaseXml(form, "_1").text);
    std::string html;
    applied(emptied(form), PlanFill(emptied(form), parse.data), html);
    EXPECT_EQ(html, kReportsMarker);
}

TEST(CaseFile, AFormThatCannotBeWrittenNamesItsSection) {
    // The failure code is the spoiled section's index plus one: section 0 not found gives 1, a bad
    // field name in section 2 gives 3, and dropping the last section, index 6, gives 7.
    const std::pair<int, std::function<void(PageForm&)>> cases[] = {
        {1, [](PageForm& f) { f[0].found = false; }},
        {3, [](PageForm& f) { f[2].fields.push_back(text("1 bad name", "x")); }},
        {7, [](PageForm& f) { f.pop_back(); }},
    };
    for (const auto& [code, spoil] : cases) {
        PageForm form = sampleForm();
        spoil(form);
        EXPECT_EQ(WriteCaseXml(form, "_1").code, code);
    }
    // A case id that climbs out of the folder is refused before anything is written.
    EXPECT_EQ(WriteCaseXml(sampleForm(), "../../x").code, kCaseNotSaved);
}

TEST(CaseFile, HostileOrForeignFilesAreRefused) {
    const std::string good = WriteCaseXml(sampleForm(), "_1").text.toStdString();
    // The document from its root element on, without the XML declaration or document type, used as
    // a base for the forged headers below.
    const std::string body = good.substr(good.find("<CASE "));
    // Puts depth opening tags, then as many closing tags, inside the customer name; 8 is the
    // length of "<C_NAME>", so the insertion lands right after it.
    auto nested = [&](const std::string& element, int depth) {
        std::string deep;
        for (int i = 0; i < depth; ++i)
            deep += "<" + element + ">";
        for (int i = 0; i < depth; ++i)
            deep += "</" + element + ">";
        std::string text = good;
        text.insert(text.find("<C_NAME>") + 8, deep);
        return text;
    };
    std::string twice = good;
    // 19 is the length of S_QUAL_ID="Q_OTHER"; renaming it to Q_NOISE leaves two qualifiers with
    // one id.
    twice.replace(twice.find("S_QUAL_ID=\"Q_OTHER\""), 19, "S_QUAL_ID=\"Q_NOISE\"");
    std::string caseIdTwice = good;
    // Here the qualifier instead takes the case's own id, _1, which the parser must also reject as
    // a duplicate.
    caseIdTwice.replace(caseIdTwice.find("S_QUAL_ID=\"Q_OTHER\""), 19, "S_QUAL_ID=\"_1\"");
    // Each text must be refused as unreadable: entity expansion, external entities, a wrong
    // document type or DTD, truncation, a foreign encoding, an oversize file, excessive nesting
    // and duplicate ids.
    const std::pair<const char*, std::string> cases[] = {
        {"billion laughs",
         "<?xml version='1.0'?><!DOCTYPE CASE [<!ENTITY a \"aaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "]><CASE CASEID=\"_1\"><ASK><CUSTOMER><C_NAME>&c;</C_NAME></CUSTOMER></ASK></CASE>"},
        {"external entity", "<!DOCTYPE CASE SYSTEM \"assert.dtd\" [<!ENTITY x SYSTEM "
                            "\"file:///etc/passwd\">]>" +
                                body},
        {"other document type", "<!DOCTYPE html SYSTEM \"assert.dtd\">" + body},
        {"other DTD", "<!DOCTYPE CASE SYSTEM \"http://example.org/x.dtd\">" + body},
        {"undeclared entity", "<CASE CASEID=\"_1\"><ASK><CUSTOMER>&x;</CUSTOMER></ASK></CASE>"},
        {"another root", "<FORM><CASE CASEID=\"_1\"/></FORM>"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"UTF-16", std::string("\xFF\xFE<\0C\0", 6)},
        {"too large", good + std::string(kMaxCaseFileBytes, ' ')},
        {"empty", ""},
        {"not XML", "PK\x03\x04 this is a zip, not a case"},
        {"20 000 elements deep", nested("B", 20000)},
        {"nested past any case", nested("B", 40)},
        {"20 000 requests deep",
         [&] {
             // Twenty thousand ASK tags that are never closed, so the depth limit and not
             // well-formedness has to stop the parse.
             std::string text = "<CASE CASEID=\"_1\">";
             for (int i = 0; i < 20000; ++i)
                 text += "<ASK>";
             return text;
         }()},
        {"a qualifier id twice", twice},
        {"the case id on a qualifier", caseIdTwice},
    };
    for (const auto& [what, text] : cases)
        EXPECT_EQ(ParseCaseXml(QByteArray::fromStdString(text)).code, kCaseFileUnreadable) << what;
    // The same body without a document type is still accepted.
    EXPECT_EQ(ParseCaseXml(QByteArray::fromStdString(body)).code, kCaseLoaded)
        << "a case without a document type";
    // Only the customer and vehicle sections are present; the first one missing in filling order
    // is the questions section, index 2, hence code 3.
    EXPECT_EQ(ParseCaseXml(QByteArray::fromStdString("<CASE CASEID=\"_1\"><ASK><CUSTOMER/>"
                                                     "<VEHICLE/></ASK></CASE>"))
                  .code,
              3)
        << "the first section missing, in filling order";
}

// Each test gets its own temporary directory; Read returns an empty array when the file cannot be
// opened, and newId always yields _new so a fresh save's file name is known.
class CaseStore : public ::testing::Test {
protected:
    QString PathOf(const std::string& id) const {
        return dir.path() + "/" + QString::fromStdString(id) + ".xml";
    }
    QByteArray Read(const std::string& id) const {
        QFile file(PathOf(id));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    std::function<std::string()> newId = [] { return std::string("_new"); };
};

TEST_F(CaseStore, SavesByTheFormsIdThenTheCurrentThenANewOne) {
    const PageForm form = sampleForm();
    // Id precedence: the form's own id first, then the current case's id, then newId when both are
    // empty.
    EXPECT_EQ(SaveCase(dir.path(), form, "_form", "_cur", newId).caseId, "_form");
    EXPECT_EQ(SaveCase(dir.path(), form, "", "_cur", newId).caseId, "_cur");
    const CaseSaveOutcome saved = SaveCase(dir.path(), form, "", "", newId);
    EXPECT_TRUE(saved.written);
    EXPECT_EQ(LoadCase(PathOf("_new")).data.sections.size(), kCaseSections.size());

    // An emptied form saves with kCaseSaved but writes no file, so an untouched order leaves
    // nothing behind.
    PageForm nobody = emptied(form);
    const CaseSaveOutcome none = SaveCase(dir.path(), nobody, "", "_nobody", newId);
    EXPECT_EQ(none.code, kCaseSaved);
    EXPECT_FALSE(none.written) << "nothing entered: no case file";
    EXPECT_FALSE(QFile::exists(PathOf("_nobody")));
    // Readings without a customer or a vehicle are work all the same.
    nobody[6].fields[0].reportLabels = {{"10:01", "Idle", "RPM", "1450", "rpm"}};
    EXPECT_TRUE(SaveCase(dir.path(), nobody, "", "_readings", newId).written);
    EXPECT_TRUE(Read("_readings").contains("R_DATA_VALUE=\"1450\""));
}

TEST_F(CaseStore, ACaseGoesBackIntoTheFileItCameFrom) {
    ASSERT_TRUE(SaveCase(dir.path(), sampleForm(), "_7", "", newId).written);
    // Keeps the bytes of _7.xml so the test can show that saving the copy leaves it untouched.
    const QByteArray other = Read("_7");
    // A copy of the case under another name, opened and saved: the copy changes, not _7.
    const QString copy = dir.path() + "/copy.xml";
    ASSERT_TRUE(QFile::copy(PathOf("_7"), copy));
    PageForm form = sampleForm();
    form[0].fields[0].value = "Lee";
    // The last argument is the file the case was loaded from; the save goes there even though the
    // id is _7.
    const CaseSaveOutcome saved = SaveCase(dir.path(), form, "_7", "_7", newId, copy);
    EXPECT_TRUE(saved.written);
    EXPECT_EQ(saved.path, copy);
    EXPECT_EQ(Read("_7"), other);
    EXPECT_EQ(CaseCustomer(LoadCase(copy).data), "Lee");
}

TEST_F(CaseStore, TheChooserTellsOrdersApartAndLeftoversAreSettled) {
    // Points the data home at the temporary directory so CasesFolder is expected to resolve
    // beneath it.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    const QString folder = dir.path() + "/Tolvar Diagnostic System/Cases";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    PageForm lee = sampleForm();
    lee[0].fields[0].value = "Lee";
    const QByteArray whole = WriteCaseXml(lee, "_2").text;
    // Leftovers of interrupted saves: the whole one must become _2.xml, while the truncated one
    // next to _1.xml must be removed and _1.xml left as it was.
    write("_2.xml.a1B2c3", whole); // a save cut short after its last byte
    write("_1.xml", WriteCaseXml(sampleForm(), "_1").text);
    write("_1.xml.Zz9yX8", whole.left(100)); // cut short earlier: the file stays as it was
    write("junk.xml", "not a case");

    // Opening the folder settles those leftovers and copies assert.dtd from the source data
    // directory, as the listing below checks.
    ASSERT_EQ(CasesFolder(TOLVAR_SOURCE_DIR "/data"), folder);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"_1.xml", "_2.xml", "assert.dtd", "junk.xml"}));
    QFile dtd(folder + "/assert.dtd");
    ASSERT_TRUE(dtd.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dtd.readAll().contains("<!ELEMENT C_NAME"));

    // The listing order is not fixed, so the entries are sorted by id before they are compared.
    std::vector<CaseEntry> cases = ListCases(folder);
    ASSERT_EQ(cases.size(), 2u) << "the junk is no order";
    std::sort(cases.begin(), cases.end(),
              [](const CaseEntry& a, const CaseEntry& b) { return a.caseId < b.caseId; });
    EXPECT_EQ(cases[0].customer, "Kim <O'Hara> & \"Sons\"");
    EXPECT_EQ(cases[1].customer, "Lee");
    // The vehicle column joins the year and the model with a space.
    EXPECT_EQ(cases[1].vehicle, "1987 TS 125");
    EXPECT_TRUE(cases[1].saved.isValid());
}

TEST(CustomerRecord, OnlyAnOrderNamingACustomerReplacesItAndAllAtOnce) {
    CustomerVehicleInfo record;
    record.CustomerName = "Kim";
    record.Address1 = "Main St 1";
    record.Address2 = "Flat 3";
    record.City = "Graz";
    record.Comments = "regular";
    const CustomerVehicleInfo before = record;
    PageForm form = emptied(sampleForm());
    // With no customer name on the order, nothing is copied and the function returns false.
    EXPECT_FALSE(CopyCustomer(form, record)) << "an untouched order";
    EXPECT_EQ(record.Address2, before.Address2);
    EXPECT_EQ(record.City, before.City);
    form[0].fields[0].value = "Lee";
    EXPECT_TRUE(CopyCustomer(form, record));
    EXPECT_EQ(record.CustomerName, "Lee");
    // A named customer replaces the fields as one set, so address fields the form lacks are
    // cleared instead of keeping Kim's, while Comments is left as it was.
    EXPECT_EQ(record.Address1, "") << "a field the order lacks is Lee's, not Kim's";
    EXPECT_EQ(record.Address2, "");
    EXPECT_EQ(record.City, "");
    EXPECT_EQ(record.Comments, "regular");
}

TEST_F(CaseStore, AFailedSaveKeepsTheGoodFile) {
    ASSERT_TRUE(SaveCase(dir.path(), sampleForm(), "_keep", "", newId).written);
    const QByteArray good = Read("_keep");
    PageForm broken = sampleForm();
    // An invalid field name in section 4 fails the write with code 5, index plus one, and the
    // existing file must stay byte for byte.
    broken[4].fields.push_back(text("<script>", "x"));
    const CaseSaveOutcome failed = SaveCase(dir.path(), broken, "_keep", "", newId);
    EXPECT_EQ(failed.code, 5);
    EXPECT_FALSE(failed.written);
    EXPECT_EQ(Read("_keep"), good);

    // An id that climbs out of the folder is flagged as unsafe, and no file appears outside.
    const CaseSaveOutcome outside = SaveCase(dir.path(), sampleForm(), "../escape", "", newId);
    EXPECT_TRUE(outside.unsafeId);
    EXPECT_EQ(outside.code, kCaseNotSaved);
    EXPECT_FALSE(QFile::exists(dir.path() + "/../escape.xml"));
}

TEST_F(CaseStore, LoadCodesForMissingForeignAndUnsafeFiles) {
    auto write = [&](const char* name, const QByteArray& text) {
        QFile file(dir.path() + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return dir.path() + "/" + name;
    };
    QByteArray unsafe = WriteCaseXml(sampleForm(), "_1").text;
    unsafe.replace("CASEID=\"_1\"", "CASEID=\"../../x\"");
    // An empty path and "-1" count as missing, like an absent file; a non-XML file is unreadable,
    // and a well-formed case whose id climbs out of the folder loads as failed.
    const std::pair<QString, int> cases[] = {
        {"", kCaseFileMissing},
        {"-1", kCaseFileMissing},
        {dir.path() + "/none.xml", kCaseFileMissing},
        {write("junk.xml", "not xml"), kCaseFileUnreadable},
        {write("unsafe.xml", unsafe), kCaseLoadFailed},
    };
    for (const auto& [path, code] : cases)
        EXPECT_EQ(LoadCase(path).code, code) << path.toStdString();
    EXPECT_TRUE(LoadCase(write("unsafe2.xml", unsafe)).unsafeId);
}

} // namespace
} // namespace tolvar
