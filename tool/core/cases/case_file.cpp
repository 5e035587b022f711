// SPDX-License-Identifier: GPL-3.0-or-later
#include "cases/case_file.h"

#include "cases/case_ids.h"
#include "cases/report_list.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <set>

namespace tolvar {

namespace {

// Written in place of a report label that is missing or empty.
constexpr char kNone[] = "<NONE>";
// Both the form field name of a qualifier checkbox and the element name it is written under.
constexpr char kQualifier[] = "S_QUALIFIER";
// Every element of a file is counted; a flood of them is no case a form could hold.
constexpr int kMaxCaseElements = 20000;
// A case nests six levels deep (CASE, ASK, a section, the reports, a report, a value): far
// deeper is no case, and the reader is not asked to follow it.
constexpr int kMaxCaseDepth = 32;
// The filling order of the sections (indexes into kCaseSections).
constexpr std::array<int, 7> kFillOrder = {0, 2, 3, 4, 5, 6, 1};

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The characters XML 1.0 can carry.
QString xmlText(const std::string& text) {
    // Control characters other than tab, LF and CR are dropped, as are U+FFFE and U+FFFF: "A\x01B"
    // becomes "AB".
    QString out;
    for (const QChar c : qs(text)) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            continue;
        out += c;
    }
    // A lone surrogate cannot be written either.
    QString clean;
    // Surrogates are kept only as a high-low pair; a lone half of either kind is dropped.
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            clean += out[i];
            clean += out[++i];
        } else if (!out[i].isSurrogate()) {
            clean += out[i];
        }
    }
    return clean;
}

bool isXmlName(const std::string& name) {
    // A name must start with a letter or underscore, followed by letters, digits, '_', '.' or '-'.
    // Colons are not allowed, so "2field" and "a:b" both fail.
    static const QRegularExpression pattern(R"(^[\p{L}_][\p{L}\p{N}_.\-]*$)");
    return !name.empty() && pattern.match(qs(name)).hasMatch();
}

std::string upper(std::string text) {
    // The cast to unsigned char keeps bytes above 0x7F from reaching toupper as negative values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

const PageSection* findSection(const PageForm& form, const std::string& name) {
    // Only sections marked found count; a section the page lacks is treated as absent.
    for (const PageSection& section : form)
        if (section.name == name && section.found)
            return &section;
    return nullptr;
}

const PageField* findByName(const PageForm& form, const std::string& name) {
    // First field with the name in any section, searched in form order.
    for (const PageSection& section : form)
        for (const PageField& field : section.fields)
            if (field.name == name)
                return &field;
    return nullptr;
}

bool isTextInput(const std::string& type) {
    // Callers pass the type upper-cased. Anything that is not a button kind, RADIO, CHECKBOX or
    // FILE counts as text, including an empty type.
    static const std::array<const char*, 6> buttons = {"RADIO", "CHECKBOX", "BUTTON",
                                                       "RESET", "SUBMIT",   "IMAGE"};
    return std::none_of(buttons.begin(), buttons.end(), [&](const char* b) { return type == b; }) &&
           type != "FILE";
}

bool isReportList(const PageField& field) {
    return field.tag == "OL" && (field.id == kReportsList || field.name == kReportsList);
}

std::string labelOrNone(const std::vector<std::string>& labels, std::size_t i) {
    return i < labels.size() && !labels[i].empty() ? labels[i] : std::string(kNone);
}

void writeReports(QXmlStreamWriter& xml, const PageField& list) {
    xml.writeStartElement(kReportsList);
    for (const std::vector<std::string>& labels : list.reportLabels) {
        xml.writeStartElement("REPORT");
        xml.writeAttribute("REPORT_TIME", xmlText(labelOrNone(labels, 0)));
        xml.writeAttribute("REPORT_DESC", xmlText(labelOrNone(labels, 1)));
        // Labels hold time, description, then name/value/units triples. With 7 labels, triples
        // start at 2 and 5, and the second triple's units (index 7) is written as <NONE>.
        for (std::size_t i = 2; i < labels.size(); i += 3) {
            xml.writeEmptyElement("R_DATA");
            xml.writeAttribute("R_DATA_NAME", xmlText(labelOrNone(labels, i)));
            xml.writeAttribute("R_DATA_VALUE", xmlText(labelOrNone(labels, i + 1)));
            xml.writeAttribute("R_DATA_UNITS", xmlText(labelOrNone(labels, i + 2)));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

void writeTextElement(QXmlStreamWriter& xml, const std::string& name, const std::string& text) {
    // Empty text gives an empty element rather than an element with empty content.
    if (text.empty())
        xml.writeEmptyElement(qs(name));
    else
        xml.writeTextElement(qs(name), xmlText(text));
}

// One section's fields; false when one cannot be written (a name XML does not allow).
bool writeSection(QXmlStreamWriter& xml, const PageForm& form, const PageSection& section) {
    xml.writeStartElement(qs(section.name));
    for (const PageField& field : section.fields) {
        const std::string name = FieldElementName(field);
        // Tags and types are compared upper-cased, so "input" and "INPUT" are treated alike.
        const std::string tag = upper(field.tag);
        const std::string type = upper(field.type);
        if (tag == "OL") {
            if (isReportList(field))
                writeReports(xml, field);
            continue;
        }
        const bool input = tag == "INPUT";
        if (!input && tag != "SELECT" && tag != "TEXTAREA")
            continue;
        if (input && !isTextInput(type) && type != "RADIO" && type != "CHECKBOX")
            continue;
        // Only the checked radio of a group is written, so its value lands under the group's
        // element name.
        if (input && type == "RADIO" && !field.checked)
            continue;
        // Text fields whose name starts with "other" are not written on their own; their text
        // travels in the qualifier box that names them.
        if ((!input || isTextInput(type)) && IsOtherName(field.name))
            continue;
        const bool qualifier = input && type == "CHECKBOX" && field.name == kQualifier;
        // On a bad name the writer is left mid-element. The caller then gives up on the whole
        // text.
        if (!isXmlName(qualifier ? std::string(kQualifier) : name))
            return false;
        if (qualifier) {
            std::string state = field.checked ? "True" : "False";
            // A qualifier box naming an "other" field stores that field's text when the box is
            // checked and is otherwise empty. Reading back treats a non-empty value as checked.
            if (IsOtherName(field.value)) {
                const PageField* other = findByName(form, field.value);
                state = field.checked && other ? other->value : std::string();
            }
            xml.writeEmptyElement(kQualifier);
            xml.writeAttribute("S_QUAL_ID", xmlText(field.id));
            xml.writeAttribute("S_QUAL_NAME", xmlText(field.value));
            xml.writeAttribute("S_QUAL_VALUE", xmlText(state));
        } else if (input && type == "CHECKBOX") {
            writeTextElement(xml, name, field.checked ? "True" : "False");
        } else {
            writeTextElement(xml, name, field.value);
        }
    }
    xml.writeEndElement();
    return true;
}

// The one document type a case file may name: the case DTD, with no internal subset.
bool safeDoctype(const QByteArray& text) {
    const qsizetype at = text.indexOf("<!DOCTYPE");
    // A file with no document type passes this check.
    if (at < 0)
        return true;
    const qsizetype end = text.indexOf('>', at);
    // Exactly one declaration is allowed. An internal subset fails the pattern, since the quoted
    // file name must be followed directly by '>'.
    if (end < 0 || text.indexOf("<!DOCTYPE", at + 1) >= 0)
        return false;
    static const QRegularExpression allowed(
        R"(^<!DOCTYPE\s+CASE\s+(SYSTEM|PUBLIC\s+(["'])\2)\s+(["'])assert\.dtd\3\s*>$)");
    return allowed.match(QString::fromLatin1(text.mid(at, end - at + 1))).hasMatch();
}

// The encodings a case file may come in: UTF-8 (or plain ASCII) only, so that the checks
// above see the text as the parser will.
bool utf8Text(const QByteArray& text) {
    // A NUL byte rejects UTF-16 and UTF-32 text even without a byte-order mark.
    if (text.contains('\0'))
        return false;
    return !text.startsWith("\xFE\xFF") && !text.startsWith("\xFF\xFE");
}

// The shape of the whole file before it is read: nesting within kMaxCaseDepth, and each
// identifier (the case's and the qualifier boxes') given once, as the document type says.
bool withinLimits(const QByteArray& text) {
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    int depth = 0;
    // The case id and every qualifier id share one set, so a qualifier reusing the case id is
    // rejected too.
    std::set<QString> ids;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++depth > kMaxCaseDepth)
            return false;
        for (const char* name : {"CASEID", "S_QUAL_ID"}) {
            const QString id = xml.attributes().value(QLatin1String(name)).toString();
            if (!id.isEmpty() && !ids.insert(id).second)
                return false;
        }
    }
    // Malformed XML is rejected here, before the real read.
    return !xml.hasError();
}

std::map<std::string, std::string> attributesOf(const QXmlStreamReader& xml) {
    std::map<std::string, std::string> out;
    for (const QXmlStreamAttribute& a : xml.attributes())
        out[a.qualifiedName().toString().toStdString()] = a.value().toString().toStdString();
    return out;
}

std::string attribute(const QXmlStreamReader& xml, const char* name) {
    return xml.attributes().value(QLatin1String(name)).toString().toStdString();
}

void readReports(QXmlStreamReader& xml, CaseSection& section, int& elements) {
    while (xml.readNextStartElement()) {
        // Every start element read, at any level, counts against the one limit shared by the whole
        // parse. raiseError stops the reader, and ParseCaseXml sees hasError.
        if (++elements > kMaxCaseElements) {
            xml.raiseError("too many elements");
            return;
        }
        if (xml.name() != QLatin1String("REPORT")) {
            xml.skipCurrentElement();
            continue;
        }
        ServiceReport report{attribute(xml, "REPORT_TIME"), attribute(xml, "REPORT_DESC"), {}};
        while (xml.readNextStartElement()) {
            if (++elements > kMaxCaseElements) {
                xml.raiseError("too many elements");
                return;
            }
            if (xml.name() == QLatin1String("R_DATA"))
                report.values.push_back({attribute(xml, "R_DATA_NAME"),
                                         attribute(xml, "R_DATA_VALUE"),
                                         attribute(xml, "R_DATA_UNITS")});
            // Each child of a REPORT is skipped once read, so content nested inside an R_DATA
            // never reaches the counter or the report.
            xml.skipCurrentElement();
        }
        section.reports.push_back(std::move(report));
    }
}

void readSection(QXmlStreamReader& xml, CaseSection& section, int& elements) {
    while (xml.readNextStartElement()) {
        if (++elements > kMaxCaseElements) {
            xml.raiseError("too many elements");
            return;
        }
        if (xml.name() == QLatin1String(kReportsList)) {
            readReports(xml, section, elements);
            continue;
        }
        CaseElement element{xml.name().toString().toStdString(), {}, attributesOf(xml)};
        // Nested child elements are skipped, not read as elements of the section.
        element.text = xml.readElementText(QXmlStreamReader::SkipChildElements).toStdString();
        section.elements.push_back(std::move(element));
    }
}

bool isSectionName(QStringView name) {
    return std::any_of(kCaseSections.begin(), kCaseSections.end(),
                       [&](const char* s) { return name == QLatin1String(s); });
}

void readCase(QXmlStreamReader& xml, CaseData& data, int& elements) {
    while (xml.readNextStartElement()) {
        if (++elements > kMaxCaseElements) {
            xml.raiseError("too many elements");
            return;
        }
        if (xml.name() == QLatin1String("ASK")) {
            // Sections inside ASK land in the same flat list as those outside it. The recursion is
            // bounded by the depth check already passed.
            readCase(xml, data, elements);
        } else if (isSectionName(xml.name())) {
            CaseSection section{xml.name().toString().toStdString(), {}, {}};
            readSection(xml, section, elements);
            data.sections.push_back(std::move(section));
        } else {
            xml.skipCurrentElement();
        }
    }
}

const CaseSection* caseSection(const CaseData& data, const std::string& name) {
    for (const CaseSection& section : data.sections)
        if (section.name == name)
            return &section;
    return nullptr;
}

const CaseElement* firstElement(const CaseSection& section, const std::string& name) {
    for (const CaseElement& element : section.elements)
        if (element.name == name)
            return &element;
    return nullptr;
}

const CaseElement* qualifierOf(const CaseSection& section, const std::string& id) {
    for (const CaseElement& element : section.elements)
        if (element.name == kQualifier) {
            // Matched by S_QUAL_ID against the checkbox's id; the first match wins.
            const auto at = element.attributes.find("S_QUAL_ID");
            if (at != element.attributes.end() && at->second == id)
                return &element;
        }
    return nullptr;
}

std::string qualifierValue(const CaseElement& element) {
    const auto at = element.attributes.find("S_QUAL_VALUE");
    // A missing value reads as empty, which for an "other" qualifier means unchecked.
    return at == element.attributes.end() ? std::string() : at->second;
}

// The fills of one section; the "other" fields named by qualifier boxes get theirs last.
void planSection(const PageForm& form, int s, const CaseSection& data,
                 std::vector<FieldFill>& fills) {
    const PageSection& section = form[static_cast<std::size_t>(s)];
    for (std::size_t f = 0; f < section.fields.size(); ++f) {
        const PageField& field = section.fields[f];
        const std::string tag = upper(field.tag);
        const std::string type = upper(field.type);
        FieldFill fill;
        fill.section = s;
        fill.field = static_cast<int>(f);
        if (tag == "OL") {
            if (!isReportList(field))
                continue;
            fill.setHtml = true;
            fill.html = ReportListHtml(data.reports);
        } else if (tag == "INPUT" && type == "CHECKBOX" && field.name == kQualifier) {
            const CaseElement* element = qualifierOf(data, field.id);
            if (!element)
                continue;
            const std::string value = qualifierValue(*element);
            fill.setChecked = true;
            if (IsOtherName(field.value)) {
                fill.checked = !value.empty();
                // Every field in the whole form carrying the "other" name gets the qualifier's
                // stored text, pushed before the qualifier's own fill.
                for (int o = 0; o < static_cast<int>(form.size()); ++o)
                    for (std::size_t k = 0; k < form[o].fields.size(); ++k)
                        if (form[o].fields[k].name == field.value) {
                            FieldFill other;
                            other.section = o;
                            other.field = static_cast<int>(k);
                            other.setValue = true;
                            other.value = value;
                            fills.push_back(std::move(other));
                        }
            } else {
                fill.checked = value == "True";
            }
        } else {
            const CaseElement* element = firstElement(data, FieldElementName(field));
            if (!element)
                continue;
            if (tag == "INPUT" && type == "RADIO") {
                fill.setChecked = true;
                // A radio is checked only when the stored text equals its own value. The other
                // radios of the group get unchecked fills.
                fill.checked = element->text == field.value;
            } else if (tag == "INPUT" && type == "CHECKBOX") {
                fill.setChecked = true;
                fill.checked = element->text == "True";
            } else if (tag == "SELECT" || tag == "TEXTAREA" ||
                       (tag == "INPUT" && isTextInput(type))) {
                fill.setValue = true;
                fill.value = element->text;
                // A stored choice the select does not list is added as an option. Empty text never
                // adds one.
                fill.addOption = tag == "SELECT" && !element->text.empty() &&
                                 std::find(field.options.begin(), field.options.end(),
                                           element->text) == field.options.end();
            } else {
                continue;
            }
        }
        fills.push_back(std::move(fill));
    }
}

} // namespace

std::string FieldElementName(const PageField& field) {
    // The id is preferred; the name is used only when the id is empty.
    return field.id.empty() ? field.name : field.id;
}

bool IsOtherName(const std::string& name) {
    // Case-sensitive prefix test: "otherReason" matches and "OtherReason" does not.
    return name.rfind("other", 0) == 0;
}

namespace {

// The case file's text; the section code of the first section that could not be written.
int writeCase(const PageForm& form, const std::string& caseId, QByteArray& text) {
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeDTD(QString("<!DOCTYPE CASE SYSTEM \"%1\">").arg(kCaseDtd));
    xml.writeStartElement("CASE");
    xml.writeAttribute("CASEID", qs(caseId));
    xml.writeStartElement("ASK");
    for (int s = 0; s < static_cast<int>(kCaseSections.size()); ++s) {
        // The first three sections go inside ASK; the remaining ones follow it directly under
        // CASE.
        if (s == 3)
            xml.writeEndElement(); // ASK holds the customer, the vehicle and the request
        const PageSection* section = findSection(form, kCaseSections[s]);
        // The code is the section's index plus one: a missing fifth section (index 4) gives 5. The
        // half-written text is left unused.
        if (!section || !writeSection(xml, form, *section))
            return s + 1;
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return kCaseSaved;
}

} // namespace

CaseXml WriteCaseXml(const PageForm& form, const std::string& caseId) {
    CaseXml out;
    // A rejected case id returns the result as default-constructed.
    if (!IsSafeCaseId(caseId))
        return out;
    // The writer is done (and has flushed) before the text is read back.
    QByteArray body;
    out.code = writeCase(form, caseId, body);
    if (out.code != kCaseSaved)
        return out;
    // The declaration must open the file: the indenting writer would put a line break first.
    out.text = "<?xml version='1.0'?>\n" + body.trimmed() + "\n";
    // The text is read back through the full parser and counts as saved only if it loads
    // completely. A text that fails keeps out.text but gets kCaseNotSaved.
    out.code = ParseCaseXml(out.text).code == kCaseLoaded ? kCaseSaved : kCaseNotSaved;
    return out;
}

CaseParse ParseCaseXml(const QByteArray& text) {
    CaseParse out;
    // All four checks run on the raw bytes before the real read, cheapest first.
    if (text.size() > kMaxCaseFileBytes || !utf8Text(text) || !safeDoctype(text) ||
        !withinLimits(text))
        return out;
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    // No entities can be declared (the document type above has no subset); the cap stands in
    // case that check is ever loosened.
    xml.setEntityExpansionLimit(1024);
    int elements = 0;
    // The root must be CASE; any other root returns the default result.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("CASE"))
        return out;
    out.data.caseId = attribute(xml, "CASEID");
    readCase(xml, out.data, elements);
    // The rest of the document is drained so that errors after the case's end tag also reject the
    // file.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError())
        return out;
    out.code = kCaseLoaded;
    // Checked in fill order, so a missing section at index 1 is reported (code 2) only when all
    // others are present.
    for (const int s : kFillOrder)
        if (!caseSection(out.data, kCaseSections[s])) {
            out.code = s + 1;
            break;
        }
    return out;
}

FillPlan PlanFill(const PageForm& form, const CaseData& data) {
    FillPlan plan;
    for (const int s : kFillOrder) {
        const std::string name = kCaseSections[s];
        const auto at = std::find_if(form.begin(), form.end(), [&](const PageSection& p) {
            return p.name == name && p.found;
        });
        const CaseSection* section = caseSection(data, name);
        if (at == form.end() || !section) {
            // Once the code has left kCaseLoaded it is not overwritten, so the first missing
            // section in fill order is reported, while the rest are still planned.
            if (plan.code == kCaseLoaded)
                plan.code = s + 1;
            continue;
        }
        planSection(form, static_cast<int>(at - form.begin()), *section, plan.fills);
    }
    return plan;
}

FillPlan RestorePlan(const PageForm& form, const PageForm& kept) {
    FillPlan plan;
    for (int s = 0; s < static_cast<int>(form.size()); ++s) {
        const PageSection* from = findSection(kept, form[static_cast<std::size_t>(s)].name);
        if (!from)
            continue;
        const std::vector<PageField>& fields = form[static_cast<std::size_t>(s)].fields;
        std::vector<bool> used(fields.size(), false);
        // Kept fields are paired in order. Two controls with identical tag, type, id and name pair
        // first with first and second with second, by way of the used flags.
        for (const PageField& old : from->fields) {
            // The same control: the first one not yet filled with its tag, type, id and name.
            std::size_t f = 0;
            while (f < fields.size() &&
                   (used[f] || fields[f].tag != old.tag || fields[f].type != old.type ||
                    fields[f].id != old.id || fields[f].name != old.name))
                ++f;
            if (f == fields.size())
                continue;
            used[f] = true;
            FieldFill fill;
            fill.section = s;
            fill.field = static_cast<int>(f);
            const std::string tag = upper(old.tag);
            const std::string type = upper(old.type);
            if (tag == "OL") {
                if (!isReportList(old))
                    continue;
                std::vector<ServiceReport> reports;
                for (const std::vector<std::string>& labels : old.reportLabels) {
                    ServiceReport report{
                        labels.size() > 0 ? labels[0] : "", labels.size() > 1 ? labels[1] : "", {}};
                    for (std::size_t i = 2; i < labels.size(); i += 3)
                        report.values.push_back({labels[i],
                                                 i + 1 < labels.size() ? labels[i + 1] : "",
                                                 i + 2 < labels.size() ? labels[i + 2] : ""});
                    reports.push_back(std::move(report));
                }
                fill.setHtml = true;
                fill.html = ReportListHtml(reports);
            } else if (tag == "INPUT" && (type == "RADIO" || type == "CHECKBOX")) {
                fill.setChecked = true;
                fill.checked = old.checked;
            } else if (tag == "SELECT" || tag == "TEXTAREA" ||
                       (tag == "INPUT" && isTextInput(type))) {
                fill.setValue = true;
                fill.value = old.value;
                fill.addOption = tag == "SELECT" && !old.value.empty() &&
                                 std::find(fields[f].options.begin(), fields[f].options.end(),
                                           old.value) == fields[f].options.end();
            } else {
                continue;
            }
            plan.fills.push_back(std::move(fill));
        }
    }
    return plan;
}

bool StoreCaseFile(const QString& path, const QByteArray& text) {
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed or
    // short write leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text) != text.size()) {
        // Cancelling makes the coming close discard the temporary file instead of committing it.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace tolvar
