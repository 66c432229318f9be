#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <optional>

#include "core/dialogs.h"
#include "core/instrument_view.h"

namespace nesmo {

class DataTextPage;
class MainPage;
class MainWindow;

// The dump, its progress and the messages as the link and the reply
// interpreter give them to the windows. Status and progress updates during a
// download are shown at most twenty times a second, and messages after the
// handler that raised them has returned.
class WindowView final : public QObject, public InstrumentView {
    Q_OBJECT

public:
    explicit WindowView(Dialogs& dialogs, QObject* parent = nullptr);

    void attach(MainWindow* window, MainPage* mainPage, DataTextPage* dataText);

    void clearDataText() override;
    void showDataTextPage() override;
    void setDataText(const QByteArray& text) override;
    void setDataStatus(int panel, const QString& text) override;
    void setRecordsLeft(int records) override;
    void startDownloadProgress(int maximum) override;
    void stepDownloadProgress(QByteArrayView line) override;
    void hideDownloadProgress() override;
    void endReformatAnimation() override;
    void reformatRefused() override;
    void postMessage(const QString& text) override;

    // Applies the pending status and progress updates now.
    void flushUpdates();
    // Shows the queued messages now.
    void showPendingMessages();

private:
    void scheduleFlush();

    Dialogs& dialogs_;
    MainWindow* window_ = nullptr;
    MainPage* mainPage_ = nullptr;
    DataTextPage* dataText_ = nullptr;

    std::optional<QString> pendingStatus_[2];
    std::optional<int> pendingRecordsLeft_;  // shown in panel 1, formatted when shown
    std::optional<int> pendingProgress_;
    int progressValue_ = 0;
    bool flushScheduled_ = false;
    static constexpr qint64 kFlushIntervalMs = 50;
    QElapsedTimer lastFlush_;  // since the status and progress were last shown
    QStringList messages_;
    bool messagesScheduled_ = false;
};

}  // namespace nesmo
