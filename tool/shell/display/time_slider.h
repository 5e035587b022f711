// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace tolvar {

// A horizontal time axis in seconds with two pointers: the first follows the newest data
// or is dragged by the user to replay; the second marks the trigger point.
class TimeSlider final : public QWidget {
    Q_OBJECT
public:
    explicit TimeSlider(QWidget* parent = nullptr);

    void SetAxis(double minimum, double maximum);
    double AxisMinimum() const { return minimum_; }
    double AxisMaximum() const { return maximum_; }
    // The first pointer.
    void SetValue(double seconds);
    double Value() const { return value_; }
    // The second pointer (the trigger mark); 0 hides it.
    void SetMark(double seconds);
    double Mark() const { return mark_; }
    QSize sizeHint() const override { return {400, 56}; }

signals:
    // The user moved the first pointer.
    void PointerMoved(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF track() const;
    double xOf(double seconds) const;
    void moveTo(double seconds);

    double minimum_ = 0;
    double maximum_ = 30;
    double value_ = 0;
    double mark_ = 0;
};

} // namespace tolvar
