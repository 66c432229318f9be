/*
 * Builds the Data graph page: a toolbar of command buttons, six option toggles, an axis-layout
 * toggle, a whole-tag reset, an exposure summary window, the chart and a status read-out. The
 * chart is drawn from the Data text page's bytes. Option changes set stale_, a finished download
 * calls markStale, and Tab3Show rebuilds the graph data from the text, the options and a device
 * number taken from the current file name, then draws it. The exposure window reads the text and
 * the visible time range through callbacks and refreshes when the text changes or, if asked, when
 * the time axis moves. Action handlers run inside runGuarded with the dialogs.
 */
#include "logged_data/data_graph_page.h"

#include <qcustomplot.h>
#include <QTextDocument>
#include <QVBoxLayout>

#include "files/exposure.h"
#include "logged_data/data_text_page.h"
#include "logged_data/exposure_window.h"
#include "logged_data/graph_look.h"
#include "widgets/control_names.h"
#include "widgets/run_guarded.h"
#include "widgets/tool_icons.h"

namespace nesmo {

using namespace graph_look;

namespace {

// One option toggle: its action's object name, caption, starting check state, tool button name and
// hint.
struct OptionLook {
    const char* action;
    const char* caption;
    bool checked;
    const char* button;
    const char* hint;
};
// The order is relied upon: the first four are the series indexed like kSeries, index 4 is point
// markers and index 5 is steps.
const OptionLook kOptions[6] = {
    {"Data1", "D&ata", true, "ToolButtonData", "Show/Hide Data"},
    {"Temp1", "&Temp", true, "ToolButtonTemp", "Show/Hide Temperature"},
    {"Humidity1", "&Humidity", true, "ToolButtonHumid", "Show/Hide Relative Humidty"},
    {"Diameter1", "&AtmoP", true, "ToolButtonDiam", "Show/Hide Barometric Pressured"},
    {"Markers", "&Point markers", false, "ToolButtonMarkers", "Show/Hide point markers"},
    {"StepGraph1", "&Steps", true, "ToolButtonStep", "Step  function /Connect points"},
};

}  // namespace

DataGraphPage::DataGraphPage(AppState& state, Link& link, Dialogs& dialogs, DataTextPage& text,
                             QWidget* parent)
    : QWidget(parent), state_(state), link_(link), dialogs_(dialogs), text_(text)
{
    // A download that has ended marks the graph out of date.
    connect(&link_, &Link::dumpFinished, this, &DataGraphPage::markStale);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    toolBar_ = nameField(new QToolBar, "ToolBar1", QStringLiteral("Data graph tools"));
    toolBar_->setIconSize(QSize(20, 20));
    // These buttons are found through toolButton by their object names, so the names must stay as
    // they are.
    addToolButton(toolBar_, "ToolButton2", QStringLiteral("Get new data from the Nesmo-7"),
                  toolIcon(ToolIcon::Download));
    addToolButton(toolBar_, "ToolButton3", QStringLiteral("Open a saved data file"),
                  toolIcon(ToolIcon::Open));
    addToolButton(toolBar_, "ToolButton20", QStringLiteral("Save to disk"),
                  toolIcon(ToolIcon::Save));
    addToolButton(toolBar_, "ToolButton21", QStringLiteral("Print the displayed graph"),
                  toolIcon(ToolIcon::Print));
    toolBar_->addSeparator();
    addToolButton(toolBar_, "ToolButton24", QStringLiteral("Copy Graph to Clipboard"),
                  toolIcon(ToolIcon::Copy));
    saveImageAction_ = new QAction(QStringLiteral("Save chart as &image\u2026"), this);
    saveImageAction_->setObjectName(QStringLiteral("GraphSaveImage"));
    connect(saveImageAction_, &QAction::triggered, this,
            [this] { runGuarded(dialogs_, [this] { saveImageExecute(); }); });
    // The button only triggers the action, so the button and any menu holding the action take the
    // same path.
    connect(addToolButton(toolBar_, "SaveImageButton", QStringLiteral("Save chart as image"),
                          toolIcon(ToolIcon::ChartImage)),
            &QToolButton::clicked, saveImageAction_, &QAction::trigger);
    // Here the option buttons come right after the copy and image buttons on the toolbar.
    buildOptions();
    separateAxesAction_ = new QAction(QStringLiteral("&One axis per series"), this);
    separateAxesAction_->setObjectName(QStringLiteral("GraphSeparateAxes"));
    separateAxesAction_->setCheckable(true);
    // Only the axes change: the drawn records stay, the zoom in time too.
    connect(separateAxesAction_, &QAction::toggled, this, [this] {
        layoutAxes();
        showRanges(false);
        chart_->replot();
    });
    toolBar_->addSeparator();
    QToolButton* wholeTag = addToolButton(toolBar_, "ZoomResetButton", QStringLiteral("Whole tag"),
                                          toolIcon(ToolIcon::WholeTag));
    wholeTag->setToolTip(
        QStringLiteral("Whole tag: back to the full time range and value axes (or double-click "
                       "the chart)"));
    connect(wholeTag, &QToolButton::clicked, this, &DataGraphPage::showWholeTag);
    exposureAction_ = new QAction(QStringLiteral("&Exposure summary"), this);
    exposureAction_->setObjectName(QStringLiteral("GraphExposureSummary"));
    // The window is given callbacks, not data, so each refresh reads the current text and zoom.
    exposure_ = new ExposureWindow([this] { return text_.textBytes(); },
                                   [this] { return visibleRange(); }, this);
    connect(exposureAction_, &QAction::triggered, exposure_, &ExposureWindow::showSummary);
    connect(exposure_, &ExposureWindow::printRequested, this,
            [this] { runGuarded(dialogs_, [this] { printExposureSummary(); }); });
    connect(exposure_, &ExposureWindow::reportRequested, this,
            [this] { runGuarded(dialogs_, [this] { saveReportExecute(); }); });
    // The summary follows the text: another tag loaded, a record edited.
    connect(text_.RichEdit1()->document(), &QTextDocument::contentsChanged, exposure_,
            &ExposureWindow::scheduleRefresh);
    connect(addToolButton(toolBar_, "ExposureSummaryButton", QStringLiteral("Exposure summary"),
                          style()->standardIcon(QStyle::SP_FileDialogInfoView)),
            &QToolButton::clicked, exposureAction_, &QAction::trigger);
    toolBar_->addSeparator();
    addToolButton(toolBar_, "ToolButton27", QStringLiteral("Help Contents"),
                  toolIcon(ToolIcon::Help));
    layout->addWidget(toolBar_);

    // chart_ is used right after this, by the layout and by the zoom connection.
    buildChart();
    layout->addWidget(chart_, 1);
    // ... and the zoom, where it summarises the visible range.
    connect(chart_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), exposure_, [this] {
        // Without the visible-range-only box the summary covers the whole tag, so zooming changes
        // nothing.
        if (exposure_->VisibleRangeOnly()->isChecked()) exposure_->scheduleRefresh();
    });

    statusBar_ = nameField(new QStatusBar, "StatusBarGraph", QStringLiteral("Data graph status"));
    statusBar_->setSizeGripEnabled(false);
    readout_ = nameControl(new QLabel, "GraphReadout");
    // A long read-out is cut at the bar's end rather than widening the window.
    readout_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar_->addPermanentWidget(readout_, 1);
    layout->addWidget(statusBar_);
}

DataGraphPage::~DataGraphPage() = default;

QToolButton* DataGraphPage::toolButton(const char* objectName) const
{
    return findToolButton(toolBar_, objectName);
}

std::optional<std::pair<double, double>> DataGraphPage::visibleRange() const
{
    // With nothing drawn there is no range to report.
    if (series_[SeriesData]->dataCount() == 0) return std::nullopt;
    const QCPRange r = chart_->xAxis->range();
    // In the file's own record times, which the summary works with.
    const double lower = (r.lower - drawingDelaySeconds_) / 86400.0 + kUnixEpochDay;
    const double upper = (r.upper - drawingDelaySeconds_) / 86400.0 + kUnixEpochDay;
    return std::make_pair(lower, upper);
}

QList<QAction*> DataGraphPage::optionActions() const
{
    // The six option actions, in kOptions order.
    return QList<QAction*>(std::begin(options_), std::end(options_));
}

void DataGraphPage::buildOptions()
{
    for (int i = 0; i < 6; ++i) {
        // Separators set the series toggles apart from markers and steps.
        if (i == 0 || i == 4) toolBar_->addSeparator();
        auto* action = new QAction(QString::fromLatin1(kOptions[i].caption), this);
        action->setObjectName(QString::fromLatin1(kOptions[i].action));
        action->setCheckable(true);
        // setChecked does not emit triggered, so the starting states run no handler.
        action->setChecked(kOptions[i].checked);
        connect(action, &QAction::triggered, this,
                [this] { runGuarded(dialogs_, [this] { optionToggled(); }); });
        options_[i] = action;
        // The button has no icon yet: the lines after the loop set all six.
        optionButtons_[i] = addToolButton(toolBar_, kOptions[i].button,
                                          QString::fromLatin1(kOptions[i].hint), QIcon());
        connect(optionButtons_[i], &QToolButton::clicked, action, &QAction::trigger);
    }
    // At start every button shows its first picture, whatever its option's state.
    for (int i = 0; i < 4; ++i)
        optionButtons_[i]->setIcon(seriesIcon(kSeries[i].colour, true));
    optionButtons_[4]->setIcon(optionIcon(ToolIcon::Markers, true));
    optionButtons_[5]->setIcon(optionIcon(ToolIcon::Steps, true));
}

void DataGraphPage::updateOptionImages()
{
    // Each icon follows its option's check state.
    for (int i = 0; i < 4; ++i)
        optionButtons_[i]->setIcon(seriesIcon(kSeries[i].colour, options_[i]->isChecked()));
    optionButtons_[4]->setIcon(optionIcon(ToolIcon::Markers, options_[4]->isChecked()));
    optionButtons_[5]->setIcon(optionIcon(ToolIcon::Steps, options_[5]->isChecked()));
}

GraphOptions DataGraphPage::graphOptions() const
{
    GraphOptions o;
    // The first kSeriesCount options are taken as the series toggles, in series order.
    for (int s = 0; s < kSeriesCount; ++s)
        o.shown[s] = options_[s]->isChecked();
    o.markers = options_[4]->isChecked();
    o.steps = options_[5]->isChecked();
    return o;
}

void DataGraphPage::optionToggled()
{
    // ChangeGraphSeries may check Data again, so the pictures are updated after it and show the
    // state it leaves.
    ChangeGraphSeries();
    updateOptionImages();
}

void DataGraphPage::ChangeGraphSeries()
{
    // Set first, so a graph that is not shown now is rebuilt when Tab3Show next runs.
    stale_ = true;
    // At least one series is always shown.
    if (!options_[0]->isChecked() && !options_[1]->isChecked() && !options_[2]->isChecked() &&
        !options_[3]->isChecked())
        options_[0]->setChecked(true);
    // Redrawn at once only while the page is active.
    if (isActive_ && isActive_()) Tab3Show();
}

void DataGraphPage::Tab3Show()
{
    if (!stale_) {
        // With nothing changed, the graph is kept and only kGraphShown is sent.
        link_.SendCommand(QByteArray(cmd::kGraphShown));
        // A tag dump captured during that exchange makes the graph stale.
        if (!stale_) return;
    }
    // Cleared before the rebuild, so only a later change marks it stale again.
    stale_ = false;

    const QByteArray text = text_.textBytes();
    const GraphData data =
        buildGraphData(text, graphOptions(), deviceNumberFromFileName(state_.CurrentFileName));
    QTextCursor cursor = text_.RichEdit1()->textCursor();
    // The text page's selection is dropped and its cursor stays where it was.
    cursor.clearSelection();
    text_.RichEdit1()->setTextCursor(cursor);

    const qsizetype missing = data.header.missingKeys.size();
    // The first messages, one for each missing header key, come before drawing and the rest after:
    // with 2 missing keys and 5 messages, messages 0 and 1 come first and 2 to 4 follow. Any error
    // is shown last.
    for (qsizetype i = 0; i < missing; ++i)
        dialogs_.message(data.messages[i]);
    draw(data);
    for (qsizetype i = missing; i < data.messages.size(); ++i)
        dialogs_.message(data.messages[i]);
    if (!data.error.isEmpty()) dialogs_.error(data.error);
}

}  // namespace nesmo
