// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/text_meter.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvar {

// The large value: a new value repaints this widget alone. (A label asks the whole screen
// to lay out again on every text, which made four live meters cost a tenth of a core.)
class MeterValue final : public QWidget {
public:
    // Expands vertically so the value takes the meter's spare height.
    explicit MeterValue(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    void SetText(const QString& text) {
        // The same text returns early, so no repaint happens.
        if (text == text_)
            return;
        text_ = text;
        update();
    }
    const QString& Text() const { return text_; }
    void SetColour(const QColor& colour) {
        colour_ = colour;
        update();
    }
    // The size hint fits "0000.0" in the value's font.
    QSize sizeHint() const override { return fontMetrics().size(0, "0000.0"); }
    // The minimum is one line high and any width, so the layout may squeeze it narrower than the
    // hint.
    QSize minimumSizeHint() const override { return QSize(0, fontMetrics().height()); }

protected:
    // Draws the text centred in the whole widget, in colour_ and the widget's font.
    void paintEvent(QPaintEvent*) override {
        QPainter paint(this);
        paint.setPen(colour_);
        paint.setFont(font());
        paint.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    // Shown until the first value arrives.
    QString text_ = "---";
    QColor colour_;
};

// Caption, value and units are stacked; the value is bold at displayFontSize points, and stretch
// on layout index 1 gives it the extra height; it starts in cyan.
TextMeter::TextMeter(QWidget* parent, double displayFontSize)
    : QWidget(parent), caption_(new QLabel(this)), value_(new MeterValue(this)),
      units_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    caption_->setAlignment(Qt::AlignCenter);
    units_->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption_);
    layout->addWidget(value_);
    layout->addWidget(units_);
    QFont big = value_->font();
    big.setPointSizeF(displayFontSize);
    big.setBold(true);
    value_->setFont(big);
    layout->setStretch(1, 1);
    setCursor(Qt::PointingHandCursor);
    SetMeterColor(QColor(0, 255, 255));
}

void TextMeter::SetValueText(const QString& text) {
    // An unchanged value returns before announce, so a screen reader is not told about repeated
    // readings.
    if (text == value_->Text())
        return;
    value_->SetText(text);
    announce();
}
void TextMeter::SetCaptionText(const QString& text) {
    // The caption and the units announce even when the text has not changed.
    caption_->setText(text);
    announce();
}
void TextMeter::SetUnitsText(const QString& text) {
    units_->setText(text);
    announce();
}

// A screen reader hears the new reading; without one listening, nothing is spent.
void TextMeter::announce() {
    if (!QAccessible::isActive())
        return;
    // NameChanged makes a screen reader ask for the name again, which MeterReading builds from the
    // caption, value and units.
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}
QString TextMeter::ValueText() const {
    return value_->Text();
}
QString TextMeter::CaptionText() const {
    return caption_->text();
}
QString TextMeter::UnitsText() const {
    return units_->text();
}

void TextMeter::SetMeterColor(const QColor& color) {
    value_->SetColour(color);
}

// A release of any mouse button emits Clicked, without checking for a matching press.
void TextMeter::mouseReleaseEvent(QMouseEvent*) {
    emit Clicked();
}

void TextMeter::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Return, keypad Enter and Space click the meter; other keys pass on, so Tab still moves the
    // focus.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        emit Clicked();
    else
        QWidget::keyPressEvent(event);
}

} // namespace tolvar
