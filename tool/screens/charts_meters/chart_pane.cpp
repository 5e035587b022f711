#include "charts_meters/chart_pane.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

namespace tolvar {

namespace {

// Dropping old points waits for this many, so that a point costs no more than a copy of
// the window now and then.
constexpr int kDropBatch = 256;
const QColor kLine(0, 90, 200);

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
    setChart(chart_);
    setRenderHint(QPainter::Antialiasing, false);
    Clear();
}

void ChartPane::Clear() {
    series_->clear();
    stale_ = 0;
    ShowTime(MeterPanes::TimeWindow(0));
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
    QList<QPointF> added;
    added.reserve(static_cast<qsizetype>(points.size()));
    for (const ChartPoint& point : points)
        added.append(QPointF(point.x, point.y));
    series_->append(added);
    const double newest = points.back().x;
    const double keepFrom = newest - MeterPanes::kKeptSeconds;
    while (stale_ < series_->count() && series_->at(stale_).x() < keepFrom)
        ++stale_;
    if (stale_ >= kDropBatch) {
        series_->removePoints(0, stale_);
        stale_ = 0;
    }
    if (follow)
        ShowTime(MeterPanes::TimeWindow(newest));
}

void ChartPane::ShowTime(const TimeSpan& span) {
    timeAxis_->setRange(span.from, span.to);
}

} // namespace tolvar
