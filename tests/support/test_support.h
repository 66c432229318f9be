#pragma once

// Test support without widgets: files, waiting, pseudo-terminals and the
// simulated instrument. The windows' helpers are in gui_support.h.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace nesmo::test {

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Reads a whole file (empty when it cannot be read).
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& data);

// A pseudo-terminal pair: the program opens the slave through a symbolic link,
// the test plays the instrument on the master side.
class PtyPair {
public:
    explicit PtyPair(const QString& linkPath);
    ~PtyPair();
    QString linkPath() const { return link_; }
    // What the program wrote, waiting up to timeoutMs for at least minBytes.
    QByteArray readFromProgram(int minBytes = 1, int timeoutMs = 3000);
    void writeToProgram(const QByteArray& data);
    // Closes the master side: for the program the device has gone away.
    void closeMaster();

private:
    int master_ = -1;
    int slave_ = -1;
    QString link_;
};

// The simulated instrument as its own process.
class SimProcess {
public:
    // Starts nesmo7-sim with these arguments and waits for its "ready" line.
    explicit SimProcess(const QStringList& arguments);
    ~SimProcess();
    bool ready() const { return ready_; }
    QString readyLine() const { return readyLine_; }
    // The TCP port from "ready tcp <port>".
    quint16 tcpPort() const;
    QProcess& process() { return process_; }

private:
    QProcess process_;
    bool ready_ = false;
    QString readyLine_;
};

// While it lives, no file of this process can grow past maxBytes: a write beyond
// fails as on a full disk (EFBIG), also for root.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(qint64 maxBytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    qint64 previousSoft_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

// Picks the dialog entry that names this device path.
std::function<std::optional<int>(const QStringList&)> chooseDevice(const QString& path);

}  // namespace nesmo::test
