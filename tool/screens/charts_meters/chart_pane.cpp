// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts_meters/chart_pane.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QTimer>
#include <QValueAxis>

#include <cmath>

namespace tolvar {

namespace {

// Points older than a window are dropped once there are this many of them: removing from
// the front moves every point behind, and the chart lays out all it holds again.
constexpr int kKeptDropBatch = 256;
constexpr int kShownDropBatch = 64;
// The chart holds this much before the time shown, so that the line enters at the edge.
constexpr double kShownMargin = 1;
constexpr int kChartMargin = 4;
const QColor kLine(0, 90, 200);

// Black on white for the printed report: the chart's colours are switched while it draws
// and given back when the guard goes, also when drawing throws.
class PrintColours {
public:
    PrintColours(QChart& chart, const std::vector<QLineSeries*>& segments)
        : chart_(chart), segments_(segments), background_(chart.backgroundBrush()),
          plotArea_(chart.plotAreaBackgroundBrush()),
          plotAreaShown_(chart.isPlotAreaBackgroundVisible()) {
        chart.setBackgroundBrush(Qt::white);
        chart.setPlotAreaBackgroundBrush(Qt::white);
        chart.setPlotAreaBackgroundVisible(true);
        for (QLineSeries* segment : segments) {
            pens_.push_back(segment->pen());
            QPen black = segment->pen();
            black.setColor(Qt::black);
            segment->setPen(black);
        }
        for (QAbstractAxis* axis : chart.axes()) {
            axes_.push_back({axis, axis->labelsBrush(), axis->linePen(), axis->titleBrush()});
            axis->setLabelsBrush(Qt::black);
            axis->setLinePen(QPen(Qt::black));
            axis->setTitleBrush(Qt::black);
        }
    }
    ~PrintColours() {
        chart_.setBackgroundBrush(background_);
        chart_.setPlotAreaBackgroundBrush(plotArea_);
        chart_.setPlotAreaBackgroundVisible(plotAreaShown_);
        for (std::size_t k = 0; k < pens_.size() && k < segments_.size(); ++k)
            segments_[k]->setPen(pens_[k]);
        for (const Axis& axis : axes_) {
            axis.axis->setLabelsBrush(axis.labels);
            axis.axis->setLinePen(axis.line);
            axis.axis->setTitleBrush(axis.title);
        }
    }
    PrintColours(const PrintColours&) = delete;
    PrintColours& operator=(const PrintColours&) = delete;

private:
    struct Axis {
        QAbstractAxis* axis;
        QBrush labels;
        QPen line;
        QBrush title;
    };
    QChart& chart_;
    const std::vector<QLineSeries*>& segments_;
    QBrush background_;
    QBrush plotArea_;
    bool plotAreaShown_;
    std::vector<QPen> pens_;
    std::vector<Axis> axes_;
};

// How many points at the front are older than the time.
qsizetype olderThan(const QList<QPointF>& points, double x) {
    qsizetype n = 0;
    while (n < points.size() && points[n].x() < x)
        ++n;
    return n;
}

} // namespace

ChartPane::ChartPane(QWidget* parent)
    : QChartView(parent), chart_(new QChart), timeAxis_(new QValueAxis) {
    chart_->legend()->hide();
    chart_->setMargins(QMargins(kChartMargin, kChartMargin, kChartMargin, kChartMargin));
    chart_->setBackgroundRoundness(0);
    timeAxis_->setLabelFormat("%.0f");
    timeAxis_->setTickCount(11);
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    addSegment();
    // The view's own first chart is handed back, not deleted, when it takes ours.
    QChart* first = chart();
    setChart(chart_);
    delete first;
    setRenderHint(QPainter::Antialiasing, false);
    // A tab stop a screen reader can rest on (its description is the newest reading); the
    // drawing area inside takes no focus of its own. It hands its focus policy on to the
    // view, so the view's own policy is set after it.
    viewport()->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::TabFocus);
    Clear();
}

void ChartPane::Clear() {
    pending_.clear();
    kept_.clear();
    clearSegments();
    showTime(MeterPanes::TimeWindow(0));
}

void ChartPane::addSegment() {
    auto* segment = new QLineSeries;
    segment->setPen(QPen(kLine, 2));
    chart_->addSeries(segment);
    segment->attachAxis(timeAxis_);
    if (valueAxis_)
        segment->attachAxis(valueAxis_);
    segments_.push_back(segment);
}

void ChartPane::clearSegments() {
    while (segments_.size() > 1) {
        chart_->removeSeries(segments_.back());
        delete segments_.back();
        segments_.pop_back();
    }
    segments_.front()->clear();
}

void ChartPane::appendSegments(const QList<QPointF>& points) {
    QList<QPointF> run;
    for (const QPointF& point : points) {
        if (!std::isnan(point.y())) {
            run.append(point);
            continue;
        }
        segments_.back()->append(run);
        run.clear();
        if (segments_.back()->count() > 0)
            addSegment();
    }
    segments_.back()->append(run);
}

void ChartPane::SetAxis(const ValueAxis& axis, const QString& caption, const QString& falseText,
                        const QString& trueText) {
    if (valueAxis_) {
        for (QLineSeries* segment : segments_)
            segment->detachAxis(valueAxis_);
        chart_->removeAxis(valueAxis_);
        delete valueAxis_;
    }
    if (axis.flags) {
        auto* steps = new QCategoryAxis;
        steps->setStartValue(axis.low);
        steps->append(falseText, 0);
        steps->append(trueText, 1);
        steps->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        valueAxis_ = steps;
    } else {
        auto* values = new QValueAxis;
        values->setLabelFormat(QString("%.%1f").arg(axis.decimals));
        values->setTickCount(5);
        valueAxis_ = values;
    }
    valueAxis_->setRange(axis.low, axis.high);
    // Ticks at round steps (-50, 0, 50 … rather than -40, 41, 122 …); the range widens to
    // them.
    if (auto* values = qobject_cast<QValueAxis*>(valueAxis_))
        values->applyNiceNumbers();
    // An empty caption would take no room; a blank keeps the plots of two panes aligned.
    valueAxis_->setTitleText(caption.isEmpty() ? QString(" ") : caption);
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    for (QLineSeries* segment : segments_)
        segment->attachAxis(valueAxis_);
}

void ChartPane::ShowTimeAxis(bool shown, const QString& caption) {
    timeAxis_->setLabelsVisible(shown);
    timeAxis_->setTitleText(shown ? caption : QString());
}

void ChartPane::Append(const std::vector<ChartPoint>& points, bool follow) {
    if (points.empty())
        return;
    if (pending_.isEmpty())
        QTimer::singleShot(0, this, &ChartPane::Flush);
    for (const ChartPoint& point : points)
        pending_.append(QPointF(point.x, point.y));
    follow_ = follow;
}

void ChartPane::Flush() {
    if (pending_.isEmpty())
        return;
    const double newest = pending_.back().x();
    kept_.append(pending_);
    if (const qsizetype old = olderThan(kept_, newest - MeterPanes::kKeptSeconds);
        old >= kKeptDropBatch)
        kept_.remove(0, old);
    if (follow_) {
        const TimeSpan span = MeterPanes::TimeWindow(newest);
        appendSegments(pending_);
        const double from = span.from - kShownMargin;
        // A segment wholly out of sight goes; the oldest left drops its old points in batches.
        while (segments_.size() > 1 &&
               segments_.front()->at(segments_.front()->count() - 1).x() < from) {
            chart_->removeSeries(segments_.front());
            delete segments_.front();
            segments_.erase(segments_.begin());
        }
        QLineSeries* oldest = segments_.front();
        int old = 0;
        while (old < oldest->count() && oldest->at(old).x() < from)
            ++old;
        if (old >= kShownDropBatch)
            oldest->removePoints(0, old);
        showTime(span);
    }
    pending_.clear();
}

void ChartPane::ShowRecorded(const TimeSpan& span) {
    Flush();
    QList<QPointF> shown;
    for (const QPointF& point : kept_)
        if (point.x() >= span.from - kShownMargin && point.x() <= span.to + kShownMargin)
            shown.append(point);
    clearSegments();
    appendSegments(shown);
    showTime(span);
}

void ChartPane::SetLeftIndent(double pixels) {
    // A part of a pixel moves nothing, and a change would lay the chart out again.
    if (std::abs(pixels - leftIndent_) < 0.5)
        return;
    leftIndent_ = pixels;
    chart_->setMargins(QMargins(kChartMargin + static_cast<int>(std::lround(pixels)), kChartMargin,
                                kChartMargin, kChartMargin));
}

double ChartPane::PlotLeft() const {
    return chart_->plotArea().left() - std::round(leftIndent_);
}

void ChartPane::showTime(const TimeSpan& span) {
    timeAxis_->setRange(span.from, span.to);
}

void ChartPane::RenderForPrint(QPainter& painter, const QRectF& target) {
    Flush();
    const PrintColours colours(*chart_, segments_);
    // The chart's own scene, not the screen: a window over it is never printed.
    scene()->render(&painter, target, chart_->sceneBoundingRect(), Qt::IgnoreAspectRatio);
}

} // namespace tolvar
