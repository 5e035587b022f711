// SPDX-License-Identifier: GPL-3.0-or-later
#include "trigger_setup/trigger_setup.h"

#include "conversion/value_conversion.h"
#include "recording/screen_heading.h"
#include "windows/screen_context.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace tolvar {

namespace {

// A TriggerDefinition whose kind is 1 is a trouble-code trigger; any other kind is handled as a
// data-item trigger.
constexpr int kCodeKind = 1;
// The operator list's rows, in order; a row's index is the comparison number handed to ArmDataItem
// and read back from TriggerDefinition.comparison.
const char* const kComparisons[] = {"Equal To", "Greater Than", "Less Than"};

// Sets the object name and, when tag is non-null, the "tag" property, then returns the widget so
// it can be used inside the member initialiser list.
template <typename Widget> Widget* named(Widget* widget, const char* name, const char* tag) {
    widget->setObjectName(name);
    if (tag)
        widget->setProperty("tag", tag);
    return widget;
}

} // namespace

// Members are initialised in header order. comparison_ therefore exists before operators_, value_,
// units_, the range labels and true_/false_, which take it as their parent. model_ converts units
// through the context's ConvertUnits.
TriggerSetupScreen::TriggerSetupScreen(ScreenContext& context)
    : ScreenWindow("frmSnapshot"), context_(context),
      model_(context.Recorder().Trigger(), context.Model(),
             [&context](double value, const std::string& from, const std::string& to) {
                 return context.ConvertUnits(value, from, to);
             }),
      dataOption_(named(new QRadioButton(this), "OptDataTrigger", "[Data Item]")),
      codeOption_(named(new QRadioButton(this), "OptTCTrigger", "[Trouble Code]")),
      prompt_(named(new QLabel(this), "LblSelectTrigger", nullptr)),
      itemTitle_(named(new QLabel(this), "LblItemTitle", nullptr)),
      items_(named(new QListWidget(this), "ListTriggerItem", nullptr)),
      comparison_(named(new QGroupBox(this), "fraComparison", "[Comparison]")),
      operators_(named(new QListWidget(comparison_), "ListOperator", nullptr)),
      value_(named(new QLineEdit(comparison_), "TextTriggerValue", nullptr)),
      units_(named(new QLabel(comparison_), "txtUnits", nullptr)),
      rangeMax_(named(new QLabel(comparison_), "LblRangeMax", nullptr)),
      rangeMin_(named(new QLabel(comparison_), "LblRangeMin", nullptr)),
      true_(named(new QRadioButton(comparison_), "optTrue", nullptr)),
      false_(named(new QRadioButton(comparison_), "optFalse", nullptr)),
      arm_(named(new QPushButton(this), "cmdArmTrigger", "[Arm Trigger]")) {
    setProperty("tag", "Data Snapshot");
    setWindowTitle("Data Snapshot");
    items_->setProperty("nameKey", "Trigger item");
    operators_->setProperty("nameKey", "Comparison");
    value_->setProperty("nameKey", "Trigger value");
    auto* layout = new QGridLayout(this);
    layout->addWidget(MakeScreenTitle(*this, "lblTriggerSetupTitle", "[Trigger Setup]"), 0, 0, 1,
                      3);
    auto* types = new QButtonGroup(this);
    types->addButton(dataOption_);
    types->addButton(codeOption_);
    auto* typeBox = new QVBoxLayout;
    typeBox->addWidget(dataOption_);
    typeBox->addWidget(codeOption_);
    typeBox->addWidget(prompt_);
    typeBox->addStretch();
    layout->addLayout(typeBox, 1, 0);
    auto* itemBox = new QVBoxLayout;
    itemBox->addWidget(itemTitle_);
    itemBox->addWidget(items_, 1);
    layout->addLayout(itemBox, 1, 1);
    auto* inside = new QGridLayout(comparison_);
    inside->addWidget(operators_, 0, 0, 3, 1);
    // At most four characters can be typed, so "-12.5" does not fit but "-1.5" and "9999" do.
    value_->setMaxLength(4);
    value_->setAlignment(Qt::AlignCenter);
    inside->addWidget(value_, 0, 1);
    inside->addWidget(units_, 0, 2);
    inside->addWidget(rangeMax_, 1, 1, 1, 2);
    inside->addWidget(rangeMin_, 2, 1, 1, 2);
    // True and False get their own group, so choosing one never unchecks the trigger-type options.
    auto* flags = new QButtonGroup(this);
    flags->addButton(true_);
    flags->addButton(false_);
    inside->addWidget(true_, 3, 1);
    inside->addWidget(false_, 3, 2);
    layout->addWidget(comparison_, 1, 2);
    auto* buttons = new QHBoxLayout;
    auto* clear = named(new QPushButton(this), "cmdClearTrigger", "[Clear Trigger]");
    auto* close = named(new QPushButton(QString::fromUtf8("✕"), this), "cmdSnapshotClose", "[ ]");
    buttons->addStretch();
    buttons->addWidget(arm_);
    buttons->addWidget(clear);
    buttons->addWidget(close);
    layout->addLayout(buttons, 2, 0, 1, 3);
    layout->setRowStretch(1, 1);

    // A trouble-code trigger needs the vehicle's trigger item to poll the codes.
    codeOption_->setEnabled(context.Model().FindItemByTag("TCTrigger") != nullptr);
    true_->setText(context_.Translated("True"));
    false_->setText(context_.Translated("False"));
    connect(dataOption_, &QRadioButton::clicked, this, [this] { ChooseDataTrigger(); });
    connect(codeOption_, &QRadioButton::clicked, this, [this] { ChooseCodeTrigger(); });
    // Row -1 comes when the list is cleared or reset; it is ignored so no entry is handled.
    connect(items_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ChooseListEntry(row);
    });
    connect(operators_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ChooseComparison(row);
    });
    // textEdited fires only for the user's typing, so TypeValue can put lastValue_ back with
    // setText without calling itself again.
    connect(value_, &QLineEdit::textEdited, this, [this](const QString& text) { TypeValue(text); });
    connect(arm_, &QPushButton::clicked, this, [this] { Arm(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearTrigger(); });
    connect(close, &QPushButton::clicked, this, [this] { context_.ShowStartScreen(); });

    // A trigger already defined in the recorder is shown as it was set up; otherwise the screen
    // waits for a trigger type.
    if (model_.Trigger().defined)
        showDefined();
    else
        showNothingChosen();
}

// Disables the list, operators, value and Arm, empties the value box and hides the item list and
// the comparison box, leaving only the type options and the prompt.
void TriggerSetupScreen::showNothingChosen() {
    prompt_->setText(context_.Translated("Select Trigger Type"));
    for (QWidget* widget : {static_cast<QWidget*>(items_), static_cast<QWidget*>(operators_),
                            static_cast<QWidget*>(value_), static_cast<QWidget*>(arm_)})
        widget->setEnabled(false);
    value_->clear();
    itemTitle_->hide();
    items_->hide();
    comparison_->hide();
}

// The defined trigger as it was set up.
void TriggerSetupScreen::showDefined() {
    const TriggerDefinition trigger = model_.Trigger();
    if (trigger.kind == kCodeKind) {
        ChooseCodeTrigger();
        // Arm stores -1 for "Any Trouble Code" (row 0) and the row number for any other code. Here
        // a negative value selects row 0 and any other value selects that row.
        items_->setCurrentRow(trigger.value < 0 ? 0 : static_cast<int>(trigger.value));
        return;
    }
    ChooseDataTrigger();
    // The saved item is looked up among the items offered now. If it is no longer offered, for
    // example because of a different user level, the list stays unselected.
    const auto at = std::find(offered_.begin(), offered_.end(), trigger.item);
    if (at == offered_.end())
        return;
    items_->setCurrentRow(static_cast<int>(at - offered_.begin()));
    // Selecting the row above runs ChooseListEntry through the list's signal. A flag item then
    // only needs its True or False option: Arm stores -1 for True and 0 for False.
    if (TriggerSetupModel::IsFlag(context_.Model().Item(trigger.item))) {
        (trigger.value != 0 ? true_ : false_)->setChecked(true);
        return;
    }
    // Picking the row runs ChooseComparison, which validates the still-empty box. TypeValue is run
    // again after the saved value is filled in, so Arm is enabled for it.
    operators_->setCurrentRow(trigger.comparison);
    value_->setText(QString::number(trigger.value));
    TypeValue(value_->text());
}

void TriggerSetupScreen::ChooseDataTrigger() {
    dataOption_->setChecked(true);
    // offered_ holds model item positions; list row k is always offered_[k].
    offered_ = model_.DataItems(context_.SuperUser());
    QStringList entries;
    for (const int position : offered_)
        entries << QString::fromStdString(context_.Model().Item(position).TransText);
    showChoices("Data Item", entries, "Select Data Item");
}

void TriggerSetupScreen::ChooseCodeTrigger() {
    codeOption_->setChecked(true);
    // Code triggers use no positions: row 0 is "Any Trouble Code" and row n is the model's n-th
    // code.
    offered_.clear();
    QStringList entries{context_.Translated("Any Trouble Code")};
    for (const std::string& code : model_.TroubleCodes(
             [this](const std::string& key) { return context_.Translated(key).toStdString(); }))
        entries << QString::fromStdString(code).trimmed();
    showChoices("Trouble Code", entries, "Select Trouble Code");
}

// The list of a trigger type, nothing chosen in it yet: comparison and arming wait.
void TriggerSetupScreen::showChoices(const std::string& titleKey, const QStringList& entries,
                                     const std::string& promptKey) {
    itemTitle_->setText(context_.Translated(titleKey));
    itemTitle_->show();
    // Signals stay blocked while the list is refilled and left without a current row, so
    // ChooseListEntry is not run for a row the user never picked.
    items_->blockSignals(true);
    items_->clear();
    items_->addItems(entries);
    items_->setCurrentRow(-1);
    items_->blockSignals(false);
    items_->setEnabled(true);
    items_->show();
    operators_->clear();
    operators_->setEnabled(false);
    value_->setEnabled(false);
    arm_->setEnabled(false);
    comparison_->hide();
    prompt_->setText(context_.Translated(promptKey));
}

void TriggerSetupScreen::ChooseListEntry(int row) {
    // For a trouble code any row, including "Any Trouble Code", can be armed at once.
    if (codeOption_->isChecked()) {
        prompt_->setText(context_.Translated("Arm Trigger"));
        arm_->setEnabled(true);
        return;
    }
    // Guards against a row past offered_, which would index out of range below.
    if (row >= static_cast<int>(offered_.size()))
        return;
    const RequestItem& item = context_.Model().Item(offered_[static_cast<std::size_t>(row)]);
    units_->setText(context_.Translated(item.Units));
    // The range is kept for TypeValue and Arm, which check the typed value against it.
    range_ = model_.RangeOf(item.ReqID);
    // A limit that is not finite means no bound, so "Max:" or "Min:" is shown with nothing after
    // it.
    auto limit = [&item](double value) {
        return std::isfinite(value) ? QString::fromStdString(FormatNumber(value, item.FormatString))
                                    : QString();
    };
    rangeMax_->setText(context_.Translated("Max:") + " " + limit(range_.maximum));
    rangeMin_->setText(context_.Translated("Min:") + " " + limit(range_.minimum));
    // A flag item shows only True and False; the operators, value box, units and range labels are
    // hidden.
    const bool flag = TriggerSetupModel::IsFlag(item);
    for (QWidget* widget : {static_cast<QWidget*>(operators_), static_cast<QWidget*>(value_),
                            static_cast<QWidget*>(units_), static_cast<QWidget*>(rangeMax_),
                            static_cast<QWidget*>(rangeMin_)})
        widget->setVisible(!flag);
    true_->setVisible(flag);
    false_->setVisible(flag);
    comparison_->show();
    if (flag) {
        true_->setChecked(true);
        prompt_->setText(context_.Translated("Arm Trigger"));
        arm_->setEnabled(true);
        return;
    }
    // The operators are refilled with no row current, so the user has to pick a comparison before
    // a value can be typed.
    operators_->blockSignals(true);
    operators_->clear();
    for (const char* key : kComparisons)
        operators_->addItem(context_.Translated(key));
    operators_->setCurrentRow(-1);
    operators_->blockSignals(false);
    operators_->setEnabled(true);
    value_->setEnabled(false);
    arm_->setEnabled(false);
    prompt_->setText(context_.Translated("Select Comparison"));
}

void TriggerSetupScreen::ChooseComparison(int) {
    value_->setEnabled(true);
    // Focus is moved only while the screen is visible, since showDefined runs this from the
    // constructor.
    if (isVisible()) {
        value_->setFocus();
        value_->selectAll();
    }
    prompt_->setText(context_.Translated("Enter Value"));
    // The text already in the box is checked again against the newly chosen comparison.
    TypeValue(value_->text());
}

// A character that cannot belong to a number is taken back at once; the button arms only
// a number within the item's range.
void TriggerSetupScreen::TypeValue(const QString& text) {
    // Empty text, a lone "-" and a lone "." pass as the start of a number; anything else that does
    // not parse, such as "1a", is replaced by the last accepted text.
    bool number = false;
    text.toDouble(&number);
    if (!number && !text.isEmpty() && text != "-" && text != ".") {
        value_->setText(lastValue_);
        return;
    }
    lastValue_ = text;
    // Arm is enabled only with a comparison chosen and the text accepted by AcceptedValue within
    // range_.
    const bool accepted = operators_->currentRow() >= 0 &&
                          TriggerSetupModel::AcceptedValue(text.toStdString(), range_).has_value();
    arm_->setEnabled(accepted);
    if (accepted)
        prompt_->setText(context_.Translated("Arm Trigger"));
}

// Nothing happens without a selected row. A code trigger is stored as -1 for row 0, otherwise as
// its row. A flag item uses comparison 0 with -1 for True and 0 for False. Any other item's value
// is checked again, and an unaccepted value stops arming. A successful arm opens the Data Display.
void TriggerSetupScreen::Arm() {
    const int row = items_->currentRow();
    if (row < 0)
        return;
    if (codeOption_->isChecked()) {
        model_.ArmTroubleCode(row == 0 ? -1 : row);
    } else {
        const int position = offered_[static_cast<std::size_t>(row)];
        if (TriggerSetupModel::IsFlag(context_.Model().Item(position))) {
            model_.ArmDataItem(position, 0, true_->isChecked() ? -1 : 0);
        } else {
            const auto value =
                TriggerSetupModel::AcceptedValue(value_->text().toStdString(), range_);
            if (!value)
                return;
            model_.ArmDataItem(position, operators_->currentRow(), *value);
        }
    }
    context_.OpenDataDisplay();
}

void TriggerSetupScreen::ClearTrigger() {
    // With nothing defined there is nothing to clear, so the button simply returns to the start
    // screen.
    if (!model_.Trigger().defined) {
        context_.ShowStartScreen();
        return;
    }
    model_.Clear();
    // Auto-exclusivity is switched off while both type options are unchecked, then switched back
    // on, so the screen returns to having no type chosen.
    dataOption_->setAutoExclusive(false);
    codeOption_->setAutoExclusive(false);
    dataOption_->setChecked(false);
    codeOption_->setChecked(false);
    dataOption_->setAutoExclusive(true);
    codeOption_->setAutoExclusive(true);
    showNothingChosen();
}

} // namespace tolvar
