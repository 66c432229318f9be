/*
 * A harness for the receive path that runs it together with the real reply parser. FakeHost stands
 * in for the terminal and timers: it counts each callback and keeps every byte written and every
 * visibility change. ReceiveRig builds one AppState, ReplyQueue, InstrumentModel, RecordingView
 * and DownloadCapture, and shares them between a ReceivePath and a ReplyParser. It then feeds
 * bytes to the path whole, one at a time, or in seeded random chunks.
 */
#pragma once

#include <QRandomGenerator>
#include <QTemporaryDir>

#include "link/receive_path.h"
#include "reply/recording_view.h"
#include "reply/reply_parser.h"

namespace nesmo::test {

// The receive path's host: a terminal that records what it shows.
class FakeHost final : public ReceiveHost {
public:
    void restartReplyTimer() override { ++replyTimerRestarts; }
    void restartWatchdog() override { ++watchdogRestarts; }
    void promptReceived() override { ++prompts; }
    void downloadEnded() override { ++downloadsEnded; }
    void terminalWrite(const char* data, qsizetype n) override { terminal.append(data, n); }
    bool terminalVisible() const override { return visible; }
    void setTerminalVisible(bool v) override
    {
        visible = v;
        // Every call is logged, including one that sets the visibility it already has.
        visibilityChanges << v;
    }

    QByteArray terminal;
    bool visible = false;
    QList<bool> visibilityChanges;
    int replyTimerRestarts = 0;
    int watchdogRestarts = 0;
    int prompts = 0;
    int downloadsEnded = 0;
};

// The receive path with the real reply parser behind it, capturing into a
// temporary folder.
struct ReceiveRig {
    // Members are built in declaration order. dir exists before its file path names the capture,
    // capture exists before rx uses it, and rx exists before the parser takes it.
    explicit ReceiveRig(const QString& capturePath = QString())
        : capture(capturePath.isEmpty() ? dir.filePath(QStringLiteral("scratch.txt"))
                                        : capturePath),
          rx(state, queue, view, host, capture),
          parser(state, queue, model, view, rx)
    {
        // The receive path calls back into the parser through this lambda, which captures the
        // rig's own address.
        rx.setParser([this] { parser.ParseReplies(); });
    }

    void feed(const QByteArray& bytes)
    {
        rx.onCharactersAvailable(bytes.constData(), bytes.size());
    }
    void feedBytewise(const QByteArray& bytes)
    {
        for (char c : bytes)
            rx.onCharactersAvailable(&c, 1);
    }
    void feedChunks(const QByteArray& bytes, quint32 seed)
    {
        // A fixed seed repeats the same chunk boundaries. Each chunk is 1 to 39 bytes, and the
        // last one is cut to what remains.
        QRandomGenerator rng(seed);
        qsizetype at = 0;
        while (at < bytes.size()) {
            const qsizetype n = qMin<qsizetype>(bytes.size() - at, rng.bounded(1, 40));
            rx.onCharactersAvailable(bytes.constData() + at, n);
            at += n;
        }
    }

    QTemporaryDir dir;
    AppState state;
    ReplyQueue queue;
    InstrumentModel model;
    RecordingView view;
    FakeHost host;
    DownloadCapture capture;
    ReceivePath rx;
    ReplyParser parser;
};

}  // namespace nesmo::test
