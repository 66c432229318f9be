#pragma once

// How the Data graph page draws and names its series, shared by the chart, the
// read-out and the page's buttons.

#include <qcustomplot.h>
#include <QColor>

#include "files/graph_data.h"

namespace nesmo::graph_look {

// Days since 30 December 1899 to seconds since 1 January 1970, the keys of the
// chart's date-time axis.
inline constexpr double kUnixEpochDay = 25569.0;
inline double axisKey(double day)
{
    return (day - kUnixEpochDay) * 86400.0;
}

struct SeriesLook {
    const char* name;
    const char* designTitle;
    QColor colour;
    QCPScatterStyle::ScatterShape marker;
};
inline const SeriesLook kSeries[kSeriesCount] = {
    {"Series7", "Data", QColor(128, 128, 128), QCPScatterStyle::ssSquare},
    {"Series8", "Temp", QColor(255, 0, 0), QCPScatterStyle::ssDiamond},
    {"Series9", "RH %", QColor(0, 0, 255), QCPScatterStyle::ssTriangle},
    {"Series10", "AtmoP", QColor(0, 255, 0), QCPScatterStyle::ssCircle},
};

// How the read-out names each series and how many decimals its values get (as
// in the exposure summary).
struct ReadoutLook {
    const char* label;
    int decimals;
};
inline const ReadoutLook kReadout[kSeriesCount] = {
    {"Concentration", 3}, {"T", 1}, {"RH", 0}, {"Pa", 0}};

inline const QColor kAlarmColour(215, 95, 0);

}  // namespace nesmo::graph_look
