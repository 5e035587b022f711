#pragma once

#include "live/meter_panes.h"

#include <QChartView>

#include <vector>

class QAbstractAxis;
class QChart;
class QLineSeries;
class QValueAxis;

namespace tolvar {

// One pane's strip chart: a line over time with a bounded window of points (the seconds
// replay can reach), the value axis of its item and the time axis following the newest
// value or the replay slider.
class ChartPane final : public QChartView {
    Q_OBJECT
public:
    explicit ChartPane(QWidget* parent = nullptr);

    // A new item or a fresh recording: no points, time 0-10 s.
    void Clear();
    // The value axis; flags show falseText at 0 and trueText at 1.
    void SetAxis(const ValueAxis& axis, const QString& caption, const QString& falseText,
                 const QString& trueText);
    // The time axis caption; the labels are hidden with it, so that two stacked charts
    // share the lower one's time axis.
    void ShowTimeAxis(bool shown, const QString& caption);
    // New points; the time axis follows them while follow is set.
    void Append(const std::vector<ChartPoint>& points, bool follow);
    void ShowTime(const TimeSpan& span);

    // For tests and the benchmark.
    QLineSeries* series() const { return series_; }
    QAbstractAxis* valueAxis() const { return valueAxis_; }
    QValueAxis* timeAxis() const { return timeAxis_; }

private:
    QChart* chart_;
    QLineSeries* series_;
    QValueAxis* timeAxis_;
    QAbstractAxis* valueAxis_ = nullptr;
    // Points older than the kept window wait until there are enough of them to drop in one
    // go: removing from the front moves every point behind.
    int stale_ = 0;
};

} // namespace tolvar
