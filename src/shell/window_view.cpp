#include "shell/window_view.h"

#include <limits>

#include <QTimer>

#include "logged_data/data_text_page.h"
#include "main_page/main_page.h"
#include "shell/main_window.h"

namespace nesmo {

WindowView::WindowView(Dialogs& dialogs, QObject* parent) : QObject(parent), dialogs_(dialogs) {}

void WindowView::attach(MainWindow* window, MainPage* mainPage, DataTextPage* dataText)
{
    window_ = window;
    mainPage_ = mainPage;
    dataText_ = dataText;
}

void WindowView::clearDataText()
{
    dataText_->RichEdit1()->clear();
}

void WindowView::showDataTextPage()
{
    window_->ViewTextExecute();
}

void WindowView::setDataText(const QByteArray& text)
{
    if (dataText_->setTextBytes(text)) return;
    // Far more than any tag: the capture file keeps it all, the page shows none of it.
    postMessage(QStringLiteral("The download holds %1 MB, more than the %2 MB that the Data text "
                               "page takes. It is kept whole in the capture file scratch.txt.")
                    .arg(text.size() / (1024.0 * 1024.0), 0, 'f', 1)
                    .arg(DataTextPage::kTextLimit / (1024 * 1024)));
}

void WindowView::setRecordsLeft(int records)
{
    pendingStatus_[1].reset();
    pendingRecordsLeft_ = records;
    scheduleFlush();
}

void WindowView::setDataStatus(int panel, const QString& text)
{
    if (panel == 1) pendingRecordsLeft_.reset();
    if (panel < 0 || panel > 1) return;
    pendingStatus_[panel] = text;
    scheduleFlush();
}

void WindowView::startDownloadProgress(int maximum)
{
    QProgressBar* bar = dataText_->ProgressBar1();
    bar->setRange(0, qMax(0, maximum));
    bar->setValue(0);
    bar->show();
    progressValue_ = 0;
    pendingProgress_.reset();
}

void WindowView::stepDownloadProgress(QByteArrayView)
{
    // Lines past the announced count (a flooding device) do not wrap the count.
    if (progressValue_ < std::numeric_limits<int>::max()) ++progressValue_;
    pendingProgress_ = progressValue_;
    scheduleFlush();
}

void WindowView::hideDownloadProgress()
{
    flushUpdates();
    dataText_->ProgressBar1()->hide();
}

void WindowView::endReformatAnimation()
{
    mainPage_->progress().endReformat();
}

void WindowView::reformatRefused()
{
    // Only a re-format the program waits for ends here; a stray reply is no news.
    if (mainPage_->progress().refuseReformat())
        postMessage(
            QStringLiteral("The instrument refused to re-format its data memory (it answered "
                           "V 160 OFF).\rMemory was not erased."));
}

void WindowView::scheduleFlush()
{
    if (flushScheduled_) return;
    flushScheduled_ = true;
    // The progress bar repaints itself at once when its value changes: during a
    // fast download that is a paint for every block received. Twenty a second
    // is smooth to the eye and costs the download nothing.
    const qint64 since = lastFlush_.isValid() ? lastFlush_.elapsed() : kFlushIntervalMs;
    QTimer::singleShot(int(qMax<qint64>(0, kFlushIntervalMs - since)), this,
                       &WindowView::flushUpdates);
}

void WindowView::flushUpdates()
{
    flushScheduled_ = false;
    lastFlush_.start();
    if (pendingRecordsLeft_) {
        pendingStatus_[1] = QString::number(*pendingRecordsLeft_);
        pendingRecordsLeft_.reset();
    }
    for (int i = 0; i < 2; ++i) {
        if (pendingStatus_[i]) {
            dataText_->setStatusPanel(i, *pendingStatus_[i]);
            pendingStatus_[i].reset();
        }
    }
    if (pendingProgress_) {
        QProgressBar* bar = dataText_->ProgressBar1();
        bar->setValue(qMin(*pendingProgress_, bar->maximum()));
        pendingProgress_.reset();
    }
}

void WindowView::postMessage(const QString& text)
{
    messages_.append(text);
    if (messagesScheduled_) return;
    messagesScheduled_ = true;
    QTimer::singleShot(0, this, &WindowView::showPendingMessages);
}

void WindowView::showPendingMessages()
{
    // One box at a time: a message posted while a box is open waits for it to
    // close, and this loop shows it next.
    while (!messages_.isEmpty())
        dialogs_.message(messages_.takeFirst());
    messagesScheduled_ = false;
}

}  // namespace nesmo
