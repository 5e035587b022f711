#include "charts_meters/chart_pane.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QTimer>
#include <QValueAxis>

namespace tolvar {

namespace {

// Points older than a window are dropped once there are this many of them: removing from
// the front moves every point behind, and the chart lays out all it holds again.
constexpr int kKeptDropBatch = 256;
constexpr int kShownDropBatch = 64;
// The chart holds this much before the time shown, so that the line enters at the edge.
constexpr double kShownMargin = 1;
const QColor kLine(0, 90, 200);

// How many points at the front are older than the time.
qsizetype olderThan(const QList<QPointF>& points, double x) {
    qsizetype n = 0;
    while (n < points.size() && points[n].x() < x)
        ++n;
    return n;
}

} // namespace

ChartPane::ChartPane(QWidget* parent)
    : QChartView(parent), chart_(new QChart), series_(new QLineSeries), timeAxis_(new QValueAxis) {
    chart_->legend()->hide();
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->setBackgroundRoundness(0);
    chart_->addSeries(series_);
    series_->setPen(QPen(kLine, 2));
    timeAxis_->setLabelFormat("%.0f");
    timeAxis_->setTickCount(11);
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    series_->attachAxis(timeAxis_);
    // The view's own first chart is handed back, not deleted, when it takes ours.
    QChart* first = chart();
    setChart(chart_);
    delete first;
    setRenderHint(QPainter::Antialiasing, false);
    Clear();
}

void ChartPane::Clear() {
    pending_.clear();
    kept_.clear();
    series_->clear();
    showTime(MeterPanes::TimeWindow(0));
}

void ChartPane::SetAxis(const ValueAxis& axis, const QString& caption, const QString& falseText,
                        const QString& trueText) {
    if (valueAxis_) {
        series_->detachAxis(valueAxis_);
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
    series_->attachAxis(valueAxis_);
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
        series_->append(pending_);
        int old = 0;
        while (old < series_->count() && series_->at(old).x() < span.from - kShownMargin)
            ++old;
        if (old >= kShownDropBatch)
            series_->removePoints(0, old);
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
    series_->replace(shown);
    showTime(span);
}

void ChartPane::showTime(const TimeSpan& span) {
    timeAxis_->setRange(span.from, span.to);
}

} // namespace tolvar
