// SPDX-License-Identifier: GPL-3.0-or-later
#include "cases/page_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolvar {

namespace {

// A missing key or a non-string value reads as an empty string.
std::string text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString().toStdString();
}

// A non-array value gives no texts; a non-string item gives an empty one.
std::vector<std::string> texts(const QJsonValue& value) {
    std::vector<std::string> out;
    for (const QJsonValue& item : value.toArray())
        out.push_back(item.toString().toStdString());
    return out;
}

PageField fieldOf(const QJsonObject& object) {
    // The initializers follow PageField's member order; reportLabels starts empty and is filled
    // from "reports", one list of texts per entry.
    PageField field{text(object, "tag"),
                    text(object, "type"),
                    text(object, "id"),
                    text(object, "name"),
                    text(object, "value"),
                    object.value("checked").toBool(),
                    texts(object.value("options")),
                    {}};
    for (const QJsonValue& entry : object.value("reports").toArray())
        field.reportLabels.push_back(texts(entry));
    return field;
}

} // namespace

PageSnapshot PageSnapshotFromJson(const QByteArray& json) {
    PageSnapshot snapshot;
    // A text that is not a JSON object parses to an empty object, so every lookup below finds
    // nothing.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    snapshot.caseId = text(root, "caseId");
    for (const QJsonValue& value : root.value("sections").toArray()) {
        const QJsonObject object = value.toObject();
        // Sections keep the order of the script's array, as do their fields.
        PageSection section{text(object, "name"), object.value("found").toBool(), {}};
        for (const QJsonValue& field : object.value("fields").toArray())
            section.fields.push_back(fieldOf(field.toObject()));
        snapshot.form.push_back(std::move(section));
    }
    return snapshot;
}

QByteArray FillPlanJson(const FillPlan& plan) {
    QJsonArray fills;
    for (const FieldFill& fill : plan.fills) {
        // The section and field keys are always written; each other key only when its flag is set,
        // so an unset part is absent rather than sent empty.
        QJsonObject object{{"s", fill.section}, {"f", fill.field}};
        if (fill.setValue)
            object.insert("value", QString::fromStdString(fill.value));
        if (fill.setChecked)
            object.insert("checked", fill.checked);
        if (fill.addOption)
            object.insert("addOption", true);
        if (fill.setHtml)
            object.insert("html", QString::fromStdString(fill.html));
        fills.append(object);
    }
    return QJsonDocument(fills).toJson(QJsonDocument::Compact);
}

} // namespace tolvar
