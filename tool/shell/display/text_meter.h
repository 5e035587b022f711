// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;

namespace tolvar {

class MeterValue;

// One value shown large, with the item's name above and its units below. Clicked also by
// Return or Space when it has the focus.
class TextMeter final : public QWidget {
    Q_OBJECT
public:
    explicit TextMeter(QWidget* parent = nullptr, double displayFontSize = 60);

    void SetValueText(const QString& text);
    void SetCaptionText(const QString& text);
    void SetUnitsText(const QString& text);
    QString ValueText() const;
    QString CaptionText() const;
    QString UnitsText() const;
    void SetMeterColor(const QColor& color);

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void announce();

    QLabel* caption_;
    MeterValue* value_;
    QLabel* units_;
};

} // namespace tolvar
