/*
 * Builds the "Data text" page and keeps its pieces in step: the logged text, a tag selection panel
 * floating over it, the terminal view, two status panels and a progress bar. dataTextFromBytes
 * turns a data file's bytes into the text the page shows, and pageText turns that text back, with
 * every line ending in LF whatever it ended in. The tag list is rebuilt or relabelled from the
 * link's instrument model whenever that model changes. Keys and double clicks in the list are
 * passed on as tagListKey signals rather than handled here. The terminal's visibility and capture
 * follow its two buttons, and the first focus on the text can show a notes hint.
 */
#include "logged_data/data_text_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/control_names.h"
#include "widgets/run_guarded.h"
#include "widgets/tool_icons.h"

namespace nesmo {

QString dataTextFromBytes(const QByteArray& bytes)
{
    // One output character per input byte is the most that can be needed, since each byte yields
    // at most one character and a CR LF pair yields one. The string is cut to the written length
    // at the end.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    // This counts the line ends so far. With kLinesPerBlock at 16, line ends 1 to 15 become U+2028
    // and the 16th becomes LF, and the same again from 17 to 32.
    int line = 0;
    while (p < end) {
        const char c = *p++;
        // Any other byte, 0x80 to 0xFF included, maps by Latin-1 to the character of the same
        // value. Bytes after the last line end are kept, with no line end added.
        if (c != '\r' && c != '\n') {
            *out++ = QLatin1Char(c);
            continue;
        }
        // A CR followed by LF is one line end, and so is a lone CR or a lone LF. Example:
        // "a\r\nb\rc\n" (7 bytes) gives "a", separator, "b", separator, "c", separator, six
        // characters in all, since none of its three line ends is the 16th.
        if (c == '\r' && p < end && *p == '\n') ++p;
        *out++ = ++line % kLinesPerBlock == 0 ? QChar(u'\n') : QChar(QChar::LineSeparator);
    }
    text.truncate(out - text.constData());
    return text;
}

DataTextPage::DataTextPage(AppState& state, Link& link, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), link_(link), dialogs_(dialogs)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    // The tool buttons are found later by these object names through toolButton(); only the two
    // terminal buttons are connected here.
    toolBar_ = nameField(new QToolBar, "ToolBar3", QStringLiteral("Data text tools"));
    toolBar_->setIconSize(QSize(20, 20));
    addToolButton(toolBar_, "FileNewToolButton", QStringLiteral("Get new data from Nesmo-7"),
                  toolIcon(ToolIcon::Download));
    addToolButton(toolBar_, "FileOpenToolButton", QStringLiteral("Open a data file saved to disk"),
                  toolIcon(ToolIcon::Open));
    addToolButton(toolBar_, "FileSaveToolButton", QStringLiteral("Save data file to disk"),
                  toolIcon(ToolIcon::Save));
    addToolButton(toolBar_, "FilePrintToolButton", QStringLiteral("Print the tag data"),
                  toolIcon(ToolIcon::Print));
    toolBar_->addSeparator();
    addToolButton(toolBar_, "EditCopyToolButton", QStringLiteral("Copy selection to Clipboard"),
                  toolIcon(ToolIcon::Copy));
    toolBar_->addSeparator();
    addToolButton(toolBar_, "TextFontToolButton", QStringLiteral("Change the text font properties"),
                  toolIcon(ToolIcon::Font));
    addToolButton(toolBar_, "TextSizeToolButton", QStringLiteral("Increse the text font size"),
                  toolIcon(ToolIcon::FontSize));
    toolBar_->addSeparator();
    terminalVisibleButton_ = addToolButton(toolBar_, "TerminalVisibleToolButton",
                                           QStringLiteral("Show / Hide Terminal window"),
                                           style()->standardIcon(QStyle::SP_ComputerIcon));
    // TerminalCaptureToolButtonClick swaps this save icon for a stop icon while a capture runs.
    terminalCaptureButton_ = addToolButton(toolBar_, "TerminalCaptureToolButton",
                                           QStringLiteral("Capture terminal text to file: APD.CAP"),
                                           style()->standardIcon(QStyle::SP_DialogSaveButton));
    // The accessible name leaves out the file name that the tool tip carries.
    terminalCaptureButton_->setAccessibleName(QStringLiteral("Capture terminal text to file"));
    toolBar_->addSeparator();
    addToolButton(toolBar_, "ToolButton9", QStringLiteral("Help Contents"),
                  toolIcon(ToolIcon::Help));
    layout->addWidget(toolBar_);

    richEdit_ = nameField(new QPlainTextEdit, "RichEdit1", QStringLiteral("Logged data text"));
    // A fixed-pitch font with no wrapping keeps the data columns aligned, and the scroll bar that
    // is always shown keeps the text width the same whatever the text's length.
    QFont mono(QStringLiteral("Courier New"), 10);
    mono.setStyleHint(QFont::TypeWriter);
    richEdit_->setFont(mono);
    richEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    richEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter catches focus, for the notes hint, and Ctrl+C with nothing selected; see
    // eventFilter.
    richEdit_->installEventFilter(this);
    layout->addWidget(richEdit_, 1);

    // The view shows the link's terminal buffer and is told of each terminalChanged. Like the
    // progress bar, it starts hidden.
    terminal_ = nameField(new TerminalView(link_.terminal()), "ApdTerminal1",
                          QStringLiteral("Communication terminal"));
    terminal_->setToolTip(QStringLiteral("comm terminal"));
    terminal_->hide();
    layout->addWidget(terminal_);
    connect(&link_, &Link::terminalChanged, terminal_, &TerminalView::bufferChanged);

    progress_ = nameField(new QProgressBar, "ProgressBar1", QStringLiteral("Download progress"));
    progress_->hide();
    layout->addWidget(progress_);

    statusBar_ = nameField(new QStatusBar, "StatusBar1", QStringLiteral("Data text status"));
    statusBar_->setSizeGripEnabled(false);
    // Panel 0 gets no stretch and at least 220 pixels; panel 1 takes the rest of the bar, with at
    // least 50.
    for (int i = 0; i < 2; ++i) {
        panels_[i] = new QLabel;
        panels_[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        panels_[i]->setMinimumWidth(i == 0 ? 220 : 50);
        statusBar_->addWidget(panels_[i], i == 0 ? 0 : 1);
    }
    panels_[0]->setText(QStringLiteral("No file loaded"));
    layout->addWidget(statusBar_);

    buildTagSelectPanel();

    // Only the two terminal buttons are wired here, each through runGuarded with the page's
    // dialogs.
    connect(terminalVisibleButton_, &QToolButton::clicked, this,
            [this] { runGuarded(dialogs_, [this] { TerminalVisibleToolButtonClick(); }); });
    connect(terminalCaptureButton_, &QToolButton::clicked, this,
            [this] { runGuarded(dialogs_, [this] { TerminalCaptureToolButtonClick(); }); });
}

// Looks the button up in ToolBar3 by the object name the constructor gave it.
QToolButton* DataTextPage::toolButton(const char* objectName) const
{
    return findToolButton(toolBar_, objectName);
}

void DataTextPage::buildTagSelectPanel()
{
    // A bordered panel that lies over the text area; the rest of the page stays usable.
    tagSelectPanel_ =
        nameField(new QFrame(this), "TagSelectPanel", QStringLiteral("Tag selection"));
    tagSelectPanel_->setFrameShape(QFrame::Panel);
    tagSelectPanel_->setFrameShadow(QFrame::Raised);
    tagSelectPanel_->setLineWidth(2);
    // The background is filled so the text beneath does not show through.
    tagSelectPanel_->setAutoFillBackground(true);
    tagSelectPanel_->setToolTip(QStringLiteral("Double click to load tag"));
    auto* panelLayout = new QVBoxLayout(tagSelectPanel_);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    auto* label = new QLabel(QStringLiteral("Select a Tag number:"));
    label->setObjectName(QStringLiteral("TagSelectLabel"));
    panelLayout->addWidget(label);

    tagListBox_ = nameField(new QListWidget, "TagListBox", QStringLiteral("Logged tags"));
    QFont tagFont(QStringLiteral("Courier New"));
    tagFont.setPixelSize(13);
    tagFont.setStyleHint(QFont::TypeWriter);
    tagListBox_->setFont(tagFont);
    tagListBox_->setToolTip(QStringLiteral("Double click to load tag"));
    // The filter turns Enter, Esc and Delete in the list into tagListKey.
    tagListBox_->installEventFilter(this);
    label->setBuddy(tagListBox_);
    panelLayout->addWidget(tagListBox_, 1);

    tagLoadButton_ = nameControl(new QPushButton(QStringLiteral("&Load")), "TagLoadBitButton");
    tagLoadButton_->setToolTip(QStringLiteral("Load tag from Nesmo-7"));
    tagDeleteButton_ =
        nameControl(new QPushButton(QStringLiteral("&Delete")), "TagDeleteBitButton");
    tagDeleteButton_->setToolTip(QStringLiteral("Delete tag in Nesmo-7"));
    cancelData_ = nameControl(new QPushButton(QStringLiteral("&Cancel")), "CancelData");
    cancelData_->setToolTip(QStringLiteral("Close without loading a tag"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(tagLoadButton_);
    buttons->addWidget(tagDeleteButton_);
    buttons->addWidget(cancelData_);
    panelLayout->addLayout(buttons);
    checkBoxAllData_ =
        nameControl(new QCheckBox(QStringLiteral("Delete all data")), "CheckBoxAllData");
    panelLayout->addWidget(checkBoxAllData_);
    tagSelectPanel_->hide();

    // A double click sends tagListKey(0), so one handler serves both keys and double clicks.
    connect(tagListBox_, &QListWidget::itemDoubleClicked, this, [this] { emit tagListKey(0); });
    connect(tagLoadButton_, &QPushButton::clicked, this, &DataTextPage::tagLoadClicked);
    connect(cancelData_, &QPushButton::clicked, this, &DataTextPage::tagCancelClicked);
    // Every change of the model calls showReportedTags, which acts only on the tag list and on its
    // counts.
    connect(&link_.model(), &InstrumentModel::changed, this, &DataTextPage::showReportedTags);
}

void DataTextPage::showReportedTags(InstrumentModel::Part part)
{
    // Each entry is the tag number, then the numbers a later listing added
    // (the record count): "%2i", then "  %5i" each.
    const auto entry = [](const ReportedTag& tag) {
        // Example: tag 5 with counts {123} gives " 5", then "  " and "  123", so " 5    123"; a
        // tag with no counts is just " 5".
        QString text = QString::asprintf("%2i", tag.number);
        for (const int n : tag.counts)
            text += QStringLiteral("  ") + QString::asprintf("%5i", n);
        return text;
    };
    const QList<ReportedTag>& tags = link_.model().tags();
    if (part == InstrumentModel::Part::TagList) {
        // A new list replaces every entry, so any selection is lost.
        tagListBox_->clear();
        for (const ReportedTag& tag : tags)
            tagListBox_->addItem(entry(tag));
    } else if (part == InstrumentModel::Part::TagCounts) {
        // The entries keep their selection.
        for (int i = 0; i < tagListBox_->count() && i < tags.size(); ++i)
            tagListBox_->item(i)->setText(entry(tags[i]));
    }
}

void DataTextPage::placeTagSelectPanel()
{
    // This geometry is in the page's coordinates, the same ones the panel uses, since both widgets
    // are children of the page.
    const QRect area = richEdit_->geometry();
    // The size is the hint, but at least 260 by 280.
    const QSize wanted = tagSelectPanel_->sizeHint().expandedTo(QSize(260, 280));
    // The height fits the area less 16 pixels but never drops under 120, and the width fits it
    // less 24 but never under 160. Example: a 200 by 100 area with a 260 by 280 hint gives 176 by
    // 120.
    const int height = qMax(120, qMin(wanted.height(), area.height() - 16));
    tagSelectPanel_->setGeometry(area.left() + 12, area.top() + 8,
                                 qMin(wanted.width(), qMax(160, area.width() - 24)), height);
}

void DataTextPage::showTagSelectPanel()
{
    // The panel is placed on every show, since resizeEvent moves it only while it is visible.
    placeTagSelectPanel();
    tagSelectPanel_->show();
    // The panel is raised so it lies above its sibling widgets, the text area among them.
    tagSelectPanel_->raise();
}

void DataTextPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps an open panel over the text area when the page is resized.
    if (tagSelectPanel_->isVisible()) placeTagSelectPanel();
}

bool DataTextPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == richEdit_ && event->type() == QEvent::FocusIn) {
        // The focus can arrive while a download brings this page forward, inside the
        // receive path: the hint's message box waits until that work has returned.
        QMetaObject::invokeMethod(
            this, [this] { runGuarded(dialogs_, [this] { RichEdit1Enter(); }); },
            Qt::QueuedConnection);
    } else if (watched == richEdit_ && event->type() == QEvent::ShortcutOverride &&
               static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
               !richEdit_->textCursor().hasSelection()) {
        // With nothing selected Ctrl+C is not the text area's own copy (which would
        // copy nothing) but the window's Copy, which takes the whole text.
        event->ignore();
        // Ignoring the override leaves the key unclaimed by the text area, and returning true
        // keeps the event from reaching it.
        return true;
    } else if (watched == tagListBox_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These four keys are consumed, so the list never acts on them; whoever connects to
        // tagListKey handles them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
            key == Qt::Key_Delete) {
            emit tagListKey(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataTextPage::setStatusPanel(int panel, const QString& text)
{
    // Panels outside 0 and 1 are ignored, and statusPanel gives an empty string for them.
    if (panel >= 0 && panel < 2) panels_[panel]->setText(text);
}

QString DataTextPage::statusPanel(int panel) const
{
    return (panel >= 0 && panel < 2) ? panels_[panel]->text() : QString();
}

// The result has only LF line ends. textBytes narrows it to Latin-1, which gives back the bytes
// dataTextFromBytes read, except that their line ends all come back as LF.
QString DataTextPage::pageText() const
{
    // toPlainText() would turn a no-break space (0xA0) into a blank.
    QString text = richEdit_->document()->toRawText();
    // Enter ends a paragraph and Shift+Enter a line: both are line ends in the file.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

bool DataTextPage::setTextBytes(const QByteArray& bytes)
{
    // The size is checked before any conversion, so a file that is too large leaves the text
    // untouched: 16,777,216 bytes are taken, but 16,777,217 are not.
    if (bytes.size() > kTextLimit) return false;
    richEdit_->setPlainText(dataTextFromBytes(bytes));
    return true;
}

void DataTextPage::setTerminalShown(bool shown)
{
    // When nothing changes, nothing is signalled, so terminalShownChanged fires only when the
    // visibility really flips.
    if (shown == terminalShown()) return;
    terminal_->setVisible(shown);
    // On showing, the view is brought up to the buffer as it stands now.
    if (shown) terminal_->bufferChanged();
    emit terminalShownChanged(shown);
}

void DataTextPage::TerminalVisibleToolButtonClick()
{
    const bool show = !terminalShown();
    // The page comes forward first: showing it hides the terminal view.
    if (show) emit pageWanted();
    setTerminalShown(show);
    // Shown by the operator: no longer hidden on the download's behalf.
    if (terminalShown()) state_.TerminalHiddenByDownload = false;
}

void DataTextPage::TerminalCaptureToolButtonClick()
{
    TerminalBuffer& buffer = link_.terminal();
    // The button toggles a capture to captureFileName_. Stopping reports the buffer's capture
    // error if it has one; a failed start reports why the file could not be created.
    if (buffer.capturing()) {
        buffer.stopCapture();
        if (!buffer.captureError().isEmpty())
            dialogs_.message(QStringLiteral("The terminal capture file %1 could not be written: %2")
                                 .arg(captureFileName_, buffer.captureError()));
    } else {
        QString error;
        if (!buffer.startCapture(captureFileName_, &error)) {
            dialogs_.message(QStringLiteral("The terminal capture file %1 could not be created: %2")
                                 .arg(captureFileName_, error));
        }
    }
    // The icon and check state are read from the buffer afterwards, so a failed start leaves the
    // save icon and the button unchecked.
    terminalCaptureButton_->setIcon(style()->standardIcon(
        buffer.capturing() ? QStyle::SP_MediaStop : QStyle::SP_DialogSaveButton));
    terminalCaptureButton_->setChecked(buffer.capturing());
}

void DataTextPage::Tab2Show()
{
    // The view gets ten rows only while the link is open, but the terminal is hidden each time
    // this runs.
    if (link_.linkOpen()) terminal_->setVisibleRows(10);
    setTerminalShown(false);
}

void DataTextPage::RichEdit1Enter()
{
    // The hint shows once each time NotesHintPending is set. The flag is cleared before the
    // message, so a focus event that comes while the box is open finds it false.
    if (!state_.NotesHintPending) return;
    state_.NotesHintPending = false;
    dialogs_.message(
        QStringLiteral("If you add notes to the file, make sure they are before the data block"));
}

}  // namespace nesmo
