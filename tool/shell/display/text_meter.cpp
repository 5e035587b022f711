#include "display/text_meter.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tolvar {

TextMeter::TextMeter(QWidget* parent, double displayFontSize)
    : QWidget(parent), caption_(new QLabel(this)), value_(new QLabel("---", this)),
      units_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    for (QLabel* label : {caption_, value_, units_}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    QFont big = value_->font();
    big.setPointSizeF(displayFontSize);
    big.setBold(true);
    value_->setFont(big);
    layout->setStretch(1, 1);
    setCursor(Qt::PointingHandCursor);
    SetMeterColor(QColor(0, 255, 255));
}

void TextMeter::SetValueText(const QString& text) {
    value_->setText(text);
}
void TextMeter::SetCaptionText(const QString& text) {
    caption_->setText(text);
}
void TextMeter::SetUnitsText(const QString& text) {
    units_->setText(text);
}
QString TextMeter::ValueText() const {
    return value_->text();
}
QString TextMeter::CaptionText() const {
    return caption_->text();
}
QString TextMeter::UnitsText() const {
    return units_->text();
}

void TextMeter::SetMeterColor(const QColor& color) {
    value_->setStyleSheet(QString("color: %1;").arg(color.name()));
}

void TextMeter::mouseReleaseEvent(QMouseEvent*) {
    emit Clicked();
}

} // namespace tolvar
