// SPDX-License-Identifier: GPL-3.0-or-later
#include "base_timing/base_timing_screen.h"

#include "binding/screen_services.h"
#include "display/text_meter.h"
#include "items/item_model.h"
#include "recording/screen_heading.h"
#include "windows/screen_context.h"

#include <QAccessible>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tolvar {

namespace {

// Green maps to the style-sheet name "lime"; Cyan, and any value the switch does not list, falls
// through to "cyan", so every colour gets a name.
QString colourName(BaseTimingColour colour) {
    switch (colour) {
    case BaseTimingColour::Green:
        return "lime";
    case BaseTimingColour::Red:
        return "red";
    case BaseTimingColour::Cyan:
        break;
    }
    return "cyan";
}

} // namespace

// The BaseTiming receives a callback that sets or clears base-timing mode through the context's
// commands. The labels are built in the initialiser list, so they already exist when show() runs
// at the end of the body.
BaseTimingScreen::BaseTimingScreen(ScreenContext& context)
    : ScreenWindow("frmBaseTime"), context_(context),
      timing_([&context](bool on) { context.Commands().SetBaseTimingMode(on); }),
      meter_(new TextMeter(this)), mode_(new QLabel(this)), description_(new QLabel(this)) {
    setProperty("tag", "BaseTimeTitle");
    setWindowTitle("Base Timing");
    auto* layout = new QGridLayout(this);
    layout->addWidget(MakeScreenTitle(*this, "Label1", "[BaseTimeTitle]"), 0, 0);

    meter_->setObjectName("TextMeter1");
    meter_->SetCaptionText(context.Translated("BaseTimingSpec"));
    // The units come from the model's item tagged "BaseTime"; if the model has no such item, the
    // meter shows no units text.
    if (const RequestItem* item = context.Model().FindItemByTag("BaseTime"))
        meter_->SetUnitsText(QString::fromStdString(item->MetricUnits));
    meter_->SetMeterColor(Qt::cyan);
    layout->addWidget(meter_, 1, 0);

    mode_->setObjectName("lblMode");
    mode_->setAlignment(Qt::AlignCenter);
    QFont big = mode_->font();
    big.setPointSize(30);
    mode_->setFont(big);
    layout->addWidget(mode_, 2, 0);
    description_->setObjectName("LblBaseTDescript");
    description_->setAlignment(Qt::AlignCenter);
    description_->setWordWrap(true);
    QFont medium = description_->font();
    medium.setPointSize(18);
    description_->setFont(medium);
    description_->setStyleSheet("color: cyan; background: #00007f; padding: 8px;");
    layout->addWidget(description_, 3, 0);

    auto* close = new QPushButton(QString::fromUtf8("✕"), this);
    close->setObjectName("BtnConfigClose");
    close->setProperty("tag", "[ ]");
    layout->addWidget(close, 4, 0, Qt::AlignRight);
    layout->setRowStretch(1, 1);
    connect(close, &QPushButton::clicked, this, [this] { context_.ShowStartScreen(); });

    // Open comes after every label is built, and show() follows it, so the first drawing shows the
    // view as Open leaves it.
    timing_.Open();
    show();
}

// Redraws mode, colour, description and value from the view. With no value the meter shows "---";
// otherwise it shows one decimal, so 12.345 appears as "12.3". The NameChanged event lets a screen
// reader announce the new mode.
void BaseTimingScreen::show() {
    const BaseTimingView& view = timing_.View();
    mode_->setText(context_.Translated(view.modeKey));
    mode_->setStyleSheet(QString("color: %1; background: black;").arg(colourName(view.modeColour)));
    description_->setText(context_.Translated(view.descriptionKey));
    meter_->SetValueText(view.hasValue ? QString::number(view.value, 'f', 1) : QString("---"));
    QAccessibleEvent changed(mode_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

// Only double values are used. hasValue is read before GotValue: once a value was already shown,
// only the meter text changes. The first value after none redraws everything, so the mode and
// description can change as well.
void BaseTimingScreen::GotData(const ShownValue& value, RequestItem&, int32_t) {
    if (const auto* number = std::get_if<double>(&value)) {
        const bool wasActive = timing_.View().hasValue;
        timing_.GotValue(*number);
        if (wasActive) {
            meter_->SetValueText(QString::number(*number, 'f', 1));
            return;
        }
        show();
    }
}

// A status change can alter the view's mode and value, so the whole screen is redrawn.
void BaseTimingScreen::CommStatus(int32_t status) {
    timing_.CommStatus(status);
    show();
}

// Pairs with the Open in the constructor.
void BaseTimingScreen::Unloading() {
    timing_.Close();
}

} // namespace tolvar
