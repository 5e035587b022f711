// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/meter_panes.h"

#include <QChartView>

#include <vector>

class QAbstractAxis;
class QChart;
class QLineSeries;
class QValueAxis;

namespace tolvar {

// One pane's strip chart: a line over time, the value axis of its item and the time axis
// following the newest value or the replay slider. It keeps the points of the seconds
// replay can reach, and hands the chart only those of the seconds shown: the chart lays
// out every point it holds on each change. The line is one series a segment: the chart
// draws a NaN point as nothing and joins its neighbours, so a gap starts a new series.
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
    // New points; the time axis follows them while follow is set. They reach the chart
    // together at the end of the main loop's tick: the chart lays out its whole window on
    // every change, so one change a tick costs what one a value would.
    void Append(const std::vector<ChartPoint>& points, bool follow);
    // The waiting points onto the chart now.
    void Flush();
    // The time axis at a replay position: the kept points of that window drawn.
    void ShowRecorded(const TimeSpan& span);
    // Extra room left of the value axis, so that a stacked pane's plot starts where this
    // one's does; PlotLeft is where the plot would start without it.
    void SetLeftIndent(double pixels);
    // The chart drawn black on white into a rectangle of a printed page; its screen colours
    // come back before it returns, whatever happens while it draws.
    void RenderForPrint(QPainter& painter, const QRectF& target);
    double PlotLeft() const;

    // For tests and the benchmark: the line's segments, oldest first (at least one).
    const std::vector<QLineSeries*>& Segments() const { return segments_; }
    QLineSeries* Series() const { return segments_.back(); }
    QAbstractAxis* YAxis() const { return valueAxis_; }

private:
    void showTime(const TimeSpan& span);
    void addSegment();
    // Back to one empty segment.
    void clearSegments();
    // Points after the newest segment's, a break point starting a new segment.
    void appendSegments(const QList<QPointF>& points);

    QChart* chart_;
    std::vector<QLineSeries*> segments_;
    QValueAxis* timeAxis_;
    QAbstractAxis* valueAxis_ = nullptr;
    QList<QPointF> pending_;
    QList<QPointF> kept_;
    bool follow_ = false;
    double leftIndent_ = 0;
};

} // namespace tolvar
