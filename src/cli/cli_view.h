#pragma once

#include <QStringList>
#include <functional>
#include <utility>

#include "core/instrument_view.h"

namespace nesmo {

namespace cli {

// The window interface without windows: a dump is counted as it is captured
// (its text is the capture's), and messages are kept for the tool to print.
// What the instrument reports the tool reads from the link's model.
class CliView : public InstrumentView {
public:
    void clearDataText() override;
    void showDataTextPage() override {}
    void setDataText(const QByteArray& text) override;
    void setDataStatus(int, const QString&) override {}
    void setRecordsLeft(int) override {}
    void startDownloadProgress(int) override { records_ = 0; }
    void stepDownloadProgress(QByteArrayView line) override;
    void hideDownloadProgress() override {}
    void endReformatAnimation() override {}
    void postMessage(const QString& text) override { messages_.append(text); }

    // Called for every record line of a running download with the count so far.
    void onRecord(std::function<void(int)> f) { onRecord_ = std::move(f); }

    // Whether a dump has ended since clearDataText(), and its record lines so far.
    bool dataTextSet() const { return dataTextSet_; }
    int recordLines() const { return records_; }
    QStringList takeMessages() { return std::exchange(messages_, {}); }

private:
    QStringList messages_;
    bool dataTextSet_ = false;
    std::function<void(int)> onRecord_;
    int records_ = 0;
};

// A captured line that holds a record: after the device number is gone, blanks
// and then the record number.
bool isRecordLine(QByteArrayView line);

}  // namespace cli
}  // namespace nesmo
