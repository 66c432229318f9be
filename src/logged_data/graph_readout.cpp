// The read-out of the record under the mouse, panning and the double click.

#include <qcustomplot.h>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "files/exposure.h"
#include "logged_data/data_graph_page.h"
#include "logged_data/graph_look.h"

namespace nesmo {

using namespace graph_look;

bool DataGraphPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != chart_) return QWidget::eventFilter(watched, event);
    const auto type = event->type();
    if (type == QEvent::Leave) {
        clearReadout();
        return QWidget::eventFilter(watched, event);
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
        showWholeTag();
        return true;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
        panning_ = true;
        panFrom_ = mouse->position();
        return true;
    }
    if (type == QEvent::MouseMove && panning_) {
        // Every value axis shown moves with the mouse, each by its own scale.
        const QPointF to = mouse->position();
        QCPAxis* x = chart_->xAxis;
        x->moveRange(x->pixelToCoord(panFrom_.x()) - x->pixelToCoord(to.x()));
        for (QCPAxis* y : chart_->axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight))
            if (y->visible()) y->moveRange(y->pixelToCoord(panFrom_.y()) - y->pixelToCoord(to.y()));
        panFrom_ = to;
        chart_->replot(QCustomPlot::rpQueuedReplot);
        return true;
    }
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton && panning_) {
        panning_ = false;
        return true;
    }
    if (type == QEvent::MouseMove) showReadout(mouse->position());
    return QWidget::eventFilter(watched, event);
}

void DataGraphPage::showReadout(const QPointF& at)
{
    const QList<double>& keys = drawn_.keys;
    // The plot area, its right and bottom edges included (the last record's time).
    if (keys.isEmpty() || !QRectF(chart_->axisRect()->rect()).contains(at)) {
        clearReadout();
        return;
    }
    // The record drawn under the mouse. With steps a record's value is the level
    // over the log period that ends at its time: the first record at or after the
    // mouse. With lines, the record nearest to it. The pixels either side of a
    // record's time count as on it.
    QCPAxis* x = chart_->xAxis;
    const double key = x->pixelToCoord(at.x());
    const double slack = std::fabs(x->pixelToCoord(at.x() + 1) - key);
    qsizetype i = std::lower_bound(keys.begin(), keys.end(), key - slack) - keys.begin();
    if (i == keys.size()) {
        i = keys.size() - 1;
    } else if (!options_[5]->isChecked() && i > 0 && key - keys[i - 1] < keys[i] - key) {
        --i;
    }

    // The time as in the exposure summary and the record lines' own order,
    // "yyyy-MM-dd hh:mm:ss": records can be a second apart, and the locale's
    // short format drops the seconds; the same time can be looked up in the
    // summary. Numbers follow the user's locale; the series are parted by
    // semicolons, as a decimal comma would make commas ambiguous.
    const QLocale locale;
    QStringList parts;
    for (int s = 0; s < kSeriesCount; ++s) {
        const QList<double>& values = drawn_.values[s];
        if (i >= values.size()) continue;
        const double v = values[i];
        QString part = QString::fromLatin1(kReadout[s].label) + QLatin1Char(' ');
        if (std::isnan(v)) {
            part += QStringLiteral("unreadable");
        } else {
            part += locale.toString(v, 'f', kReadout[s].decimals);
            if (!drawn_.units[s].isEmpty()) part += QLatin1Char(' ') + drawn_.units[s];
        }
        parts << part;
    }
    readout_->setText(exposureTimeText(keys[i] / 86400.0 + kUnixEpochDay) + QStringLiteral("  ") +
                      parts.join(QStringLiteral("; ")));

    tracer_->point1->setCoords(keys[i], 0);
    tracer_->point2->setCoords(keys[i], 1);
    tracer_->setVisible(true);
    readoutLayer_->replot();
}

void DataGraphPage::clearReadout()
{
    readout_->clear();
    if (!tracer_->visible()) return;
    tracer_->setVisible(false);
    readoutLayer_->replot();
}

}  // namespace nesmo
