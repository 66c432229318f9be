// The chart: its series, axes and alarm line, and the drawing of the text.

#include <qcustomplot.h>
#include <algorithm>
#include <cmath>

#include "logged_data/data_graph_page.h"
#include "logged_data/data_text_page.h"
#include "logged_data/graph_look.h"
#include "widgets/control_names.h"

namespace nesmo {

using namespace graph_look;

namespace {

// A series' range with a twentieth of its size either side; a concentration
// axis starts at 0 unless a concentration is below it.
std::pair<double, double> ownRange(const QCPRange& values, bool fromZero)
{
    double lower = fromZero ? qMin(0.0, values.lower) : values.lower;
    double upper = values.upper;
    if (upper <= lower) {
        lower -= fromZero && lower == 0 ? 0 : 0.5;
        upper = lower + 1;
    }
    const double pad = (upper - lower) * 0.05;
    return {lower < 0 || !fromZero ? lower - pad : lower, upper + pad};
}

// Colours an axis' line, ticks and texts, keeping the pens' other properties.
void colourAxis(QCPAxis* axis, const QColor& line, const QColor& text)
{
    QPen base = axis->basePen();
    base.setColor(line);
    axis->setBasePen(base);
    QPen tick = axis->tickPen();
    tick.setColor(line);
    axis->setTickPen(tick);
    QPen sub = axis->subTickPen();
    sub.setColor(line);
    axis->setSubTickPen(sub);
    axis->setLabelColor(text);
    axis->setTickLabelColor(text);
}

}  // namespace

void DataGraphPage::buildChart()
{
    chart_ = nameField(new QCustomPlot, "Chart2", QStringLiteral("Logged data chart"));
    chart_->setToolTip(QStringLiteral(
        "Left click and drag to select zoom area; Right click and drag to pan chart."));
    // English month names on the time axis, whatever the desktop's language.
    chart_->setLocale(QLocale::c());
    chart_->setBackground(Qt::white);
    // A tag holds up to 65,535 points a series, drawn with 3-pixel lines: one
    // polyline per series draws them many times faster than single segments.
    chart_->setPlottingHint(QCP::phFastPolylines, true);
    chart_->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(chart_, QString(), QFont(QStringLiteral("Arial"), 10, QFont::Bold));
    chart_->plotLayout()->addElement(0, 0, title_);

    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat(QStringLiteral("dd-MMM-yy\nhh:mm:ss"));
    ticker->setDateTimeSpec(Qt::UTC);
    chart_->xAxis->setTicker(ticker);
    chart_->xAxis2->setVisible(false);
    chart_->yAxis2->setVisible(false);
    chart_->yAxis->setRange(0, 1);

    for (int s = 0; s < kSeriesCount; ++s) {
        QCPGraph* g = chart_->addGraph(chart_->xAxis, chart_->yAxis);
        g->setObjectName(QString::fromLatin1(kSeries[s].name));
        g->setName(QString::fromLatin1(kSeries[s].designTitle));
        g->setPen(QPen(kSeries[s].colour, 3));
        g->setLineStyle(QCPGraph::lsStepRight);
        g->setAdaptiveSampling(true);
        series_[s] = g;
    }

    QFont legendFont(QStringLiteral("Arial Narrow"));
    legendFont.setPixelSize(13);
    chart_->legend->setVisible(true);
    chart_->legend->setFont(legendFont);
    chart_->legend->setTextColor(Qt::black);
    chart_->legend->setBorderPen(Qt::NoPen);
    chart_->legend->setBrush(QColor(255, 255, 255, 220));
    chart_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);

    // The alarm level: a dashed line across the concentration axis, its label
    // at the left end just above it.
    alarmLine_ = new QCPItemStraightLine(chart_);
    alarmLine_->setObjectName(QStringLiteral("AlarmLine"));
    alarmLine_->setPen(QPen(kAlarmColour, 2, Qt::DashLine));
    alarmLabel_ = new QCPItemText(chart_);
    alarmLabel_->setObjectName(QStringLiteral("AlarmLabel"));
    QFont alarmFont(QStringLiteral("Arial"));
    alarmFont.setPixelSize(12);
    alarmLabel_->setFont(alarmFont);
    alarmLabel_->setColor(kAlarmColour.darker(120));
    alarmLabel_->setBrush(QColor(255, 255, 255, 235));
    alarmLabel_->setPadding(QMargins(3, 1, 3, 1));
    alarmLabel_->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    alarmLabel_->position->setAxes(chart_->xAxis, chart_->yAxis);
    alarmLabel_->position->setAxisRect(chart_->axisRect());
    alarmLabel_->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
    alarmLabel_->position->setTypeY(QCPItemPosition::ptPlotCoords);
    // Across the plot whatever the time range: the ends' time is a share of its width.
    for (QCPItemPosition* end : {alarmLine_->point1, alarmLine_->point2})
        end->setTypeX(QCPItemPosition::ptAxisRectRatio);
    alarmLine_->point2->setCoords(1, 0);
    alarmLine_->setVisible(false);
    alarmLabel_->setVisible(false);

    // The read-out's line follows the mouse on a layer of its own, so that only
    // that layer is drawn again when it moves.
    chart_->addLayer(QStringLiteral("readout"), chart_->layer(QStringLiteral("main")),
                     QCustomPlot::limAbove);
    readoutLayer_ = chart_->layer(QStringLiteral("readout"));
    readoutLayer_->setMode(QCPLayer::lmBuffered);
    tracer_ = new QCPItemStraightLine(chart_);
    tracer_->setObjectName(QStringLiteral("ReadoutLine"));
    tracer_->setLayer(readoutLayer_);
    // Solid, unlike the dotted grid lines it often falls on.
    tracer_->setPen(QPen(QColor(0, 0, 0, 140), 1));
    for (QCPItemPosition* end : {tracer_->point1, tracer_->point2})
        end->setTypeY(QCPItemPosition::ptAxisRectRatio);
    tracer_->setVisible(false);

    // The left button drags a rectangle to zoom into; the right one pans.
    chart_->setSelectionRectMode(QCP::srmZoom);
    chart_->setMouseTracking(true);
    chart_->installEventFilter(this);
}

void DataGraphPage::draw(const GraphData& data)
{
    drawingDelaySeconds_ = data.drawingDelaySeconds;
    title_->setText(data.title);
    const GraphOptions options = graphOptions();
    QVector<double> keys;
    keys.reserve(data.times.size());
    for (const double t : data.times)
        keys << axisKey(t);
    for (int s = 0; s < kSeriesCount; ++s) {
        QCPGraph* g = series_[s];
        g->setName(data.seriesTitles[s]);
        g->setScatterStyle(options.markers ? QCPScatterStyle(kSeries[s].marker, kSeries[s].colour,
                                                             kSeries[s].colour, 7)
                                           : QCPScatterStyle(QCPScatterStyle::ssNone));
        g->setLineStyle(options.steps ? QCPGraph::lsStepRight : QCPGraph::lsLine);
        if (data.values[s].isEmpty())
            g->data()->clear();
        else
            g->setData(keys, QVector<double>(data.values[s].begin(), data.values[s].end()));
    }

    // Undo any zoom and pan: everything drawn is in view. Each series' own range
    // is kept for the axis it gets when every series has one.
    bool found = false;
    QCPRange x;
    QCPRange y;
    drawn_ = Drawn();
    for (int s = 0; s < kSeriesCount; ++s) {
        QCPGraph* g = series_[s];
        bool has = false;
        const QCPRange gx = g->getKeyRange(has);
        if (!has) continue;
        bool hasValues = false;
        const QCPRange gy = g->getValueRange(hasValues);
        if (!hasValues) continue;
        drawn_.own[s] = ownRange(gy, s == SeriesData);
        x = found ? QCPRange(qMin(x.lower, gx.lower), qMax(x.upper, gx.upper)) : gx;
        y = found ? QCPRange(qMin(y.lower, gy.lower), qMax(y.upper, gy.upper)) : gy;
        found = true;
    }
    if (found) {
        if (x.size() <= 0) x = QCPRange(x.lower - 60, x.upper + 60);
        // The left axis starts at 0 unless a shown concentration is below 0.
        if (!data.automaticMinimum) y.lower = 0;
        if (y.upper <= y.lower) y.upper = y.lower + 1;
        const double pad = y.size() * 0.05;
        drawn_.hasRanges = true;
        drawn_.xLower = x.lower;
        drawn_.xUpper = x.upper;
        drawn_.sharedLower = y.lower - (data.automaticMinimum ? pad : 0);
        drawn_.sharedUpper = y.upper + pad;
    }
    // What the read-out tells of a record.
    drawn_.keys = keys;
    drawn_.values = data.values;
    drawn_.units[SeriesData] =
        data.seriesTitles[SeriesData].section(QLatin1Char('"'), 0, 0).trimmed();
    const char t = data.header.TempUnits;
    if (t == 'C' || t == 'F') drawn_.units[SeriesTemp] = QString(QChar(0xB0)) + QLatin1Char(t);
    drawn_.units[SeriesHumidity] = QStringLiteral("%");
    drawn_.units[SeriesPressure] = QStringLiteral("mmHg");
    clearReadout();

    drawAlarm(data);
    layoutAxes();
    showRanges(true);
    chart_->replot();
}

void DataGraphPage::drawAlarm(const GraphData& data)
{
    // A level no instrument reading comes near is not drawn, as such values are not.
    constexpr double kLargest = 1e12;
    const TagAlarm& alarm = data.header.alarm;
    const bool shown = alarm.on && alarm.levelRead && std::fabs(alarm.level) <= kLargest &&
                       !data.values[SeriesData].isEmpty();
    alarmLine_->setVisible(shown);
    alarmLabel_->setVisible(shown);
    if (!shown) return;
    alarmLine_->point1->setCoords(0, alarm.level);
    alarmLine_->point2->setCoords(1, alarm.level);
    QString text = QStringLiteral("Alarm ") + QLocale().toString(alarm.level, 'f', 3);
    if (!drawn_.units[SeriesData].isEmpty()) text += QLatin1Char(' ') + drawn_.units[SeriesData];
    alarmLabel_->setText(text);
    alarmLabel_->position->setCoords(0.01, alarm.level);
}

QCPAxis* DataGraphPage::valueAxis(GraphSeries s) const
{
    return series_[s]->valueAxis();
}

void DataGraphPage::layoutAxes()
{
    QCPAxisRect* rect = chart_->axisRect();
    const bool separate = separateAxesAction_->isChecked();
    if (separate && !extraAxes_[0]) {
        extraAxes_[0] = rect->addAxis(QCPAxis::atLeft);
        extraAxes_[1] = rect->addAxis(QCPAxis::atRight);
        for (QCPAxis* a : extraAxes_)
            a->grid()->setVisible(false);
    }
    QCPAxis* const own[kSeriesCount] = {chart_->yAxis, chart_->yAxis2, extraAxes_[0],
                                        extraAxes_[1]};
    for (int s = 0; s < kSeriesCount; ++s)
        series_[s]->setValueAxis(separate ? own[s] : chart_->yAxis);
    if (!separate) {
        // Back to the one shared axis, as the chart is built.
        for (QCPAxis*& a : extraAxes_) {
            if (a) rect->removeAxis(a);
            a = nullptr;
        }
        chart_->yAxis->setLabel(QString());
        colourAxis(chart_->yAxis, Qt::black, Qt::black);
        chart_->yAxis2->setVisible(false);
        rect->setRangeZoomAxes(chart_->xAxis, chart_->yAxis);
        return;
    }
    // Each axis in its series' colour (the text darker, to be read on white),
    // shown while its series is; the left axis always, for the grid.
    QList<QCPAxis*> zoomed;
    for (int s = 0; s < kSeriesCount; ++s) {
        QCPAxis* a = own[s];
        a->setLabel(series_[s]->name());
        colourAxis(a, kSeries[s].colour, kSeries[s].colour.darker(150));
        a->setVisible(s == SeriesData || !drawn_.values[s].isEmpty());
        if (a->visible()) zoomed << a;
    }
    rect->setRangeZoomAxes({chart_->xAxis}, zoomed);
}

void DataGraphPage::showRanges(bool time)
{
    const bool separate = separateAxesAction_->isChecked();
    if (!drawn_.hasRanges) {
        for (QCPAxis* a : chart_->axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight))
            if (separate || a == chart_->yAxis) a->setRange(0, 1);
        return;
    }
    if (time) chart_->xAxis->setRange(drawn_.xLower, drawn_.xUpper);
    if (!separate) {
        chart_->yAxis->setRange(drawn_.sharedLower, drawn_.sharedUpper);
        return;
    }
    for (int s = 0; s < kSeriesCount; ++s) {
        if (drawn_.values[s].isEmpty()) continue;
        series_[s]->valueAxis()->setRange(drawn_.own[s].first, drawn_.own[s].second);
    }
}

void DataGraphPage::showWholeTag()
{
    showRanges(true);
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace nesmo
