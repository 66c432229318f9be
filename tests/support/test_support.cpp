/*
 * Implements the test helpers that need no widgets: a scoped soft limit on file size, a polling
 * wait that keeps the Qt event loop running, whole-file reads and writes, a raw pseudo-terminal
 * pair reached through a symbolic link, and the simulator run as a child process. The
 * pseudo-terminal and the wait both poll: they run pending events, then sleep about a millisecond,
 * and stop on an elapsed timer. So the program under test, living in the same thread, gets to act
 * between checks.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <cstdio>

namespace nesmo::test {

ScopedFileSizeLimit::ScopedFileSizeLimit(qint64 maxBytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previousSoft_ = qint64(limit.rlim_cur);
    // Only the soft limit changes. The destructor can raise it back because the hard limit is left
    // as it was.
    limit.rlim_cur = rlim_t(maxBytes);
    // Past the limit the write fails; the signal that would end the process is ignored.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // The handler is swapped before the limit takes effect, so no write in between can end the
    // process.
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    rlimit limit{};
    // The limits are read again so that the hard limit stays as it is now. Only the soft value is
    // put back.
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(previousSoft_);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // A condition that already holds returns true at once. The timeout is checked only after a
    // false result.
    while (!condition()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
}

PtyPair::PtyPair(const QString& linkPath) : link_(linkPath)
{
    char name[256] = {};
    // On failure no link is made. The other methods test master_ >= 0 before they touch it.
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    // Raw mode on both ends stops the terminal driver from echoing, editing lines or translating
    // bytes, so \r and \n arrive as sent.
    termios tio{};
    ::tcgetattr(master_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master_, TCSANOW, &tio);
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Any link left at this path is removed first, because creating a link fails when the name
    // already exists.
    QFile::remove(link_);
    QFile::link(QString::fromLocal8Bit(name), link_);
}

PtyPair::~PtyPair()
{
    closeMaster();
    if (slave_ >= 0) ::close(slave_);
    QFile::remove(link_);
}

QByteArray PtyPair::readFromProgram(int minBytes, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // The loop can return more than minBytes, since each read takes up to 4096 bytes. After
    // closeMaster it returns what it has straight away.
    while (got.size() < minBytes && t.elapsed() < timeoutMs && master_ >= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0)
            got.append(buf, n);
        else
            QThread::msleep(1);
    }
    return got;
}

void PtyPair::writeToProgram(const QByteArray& data)
{
    qsizetype done = 0;
    // A partial write continues from where it stopped. A write that moves nothing is retried after
    // 1 ms, with no time limit, for as long as master_ stays open.
    while (done < data.size() && master_ >= 0) {
        const ssize_t n = ::write(master_, data.constData() + done, data.size() - done);
        if (n > 0)
            done += n;
        else
            QThread::msleep(1);
    }
}

void PtyPair::closeMaster()
{
    if (master_ >= 0) ::close(master_);
    // Setting -1 makes later calls, including the one in the destructor, skip the close.
    master_ = -1;
}

SimProcess::SimProcess(const QStringList& arguments)
{
    process_.setProgram(QStringLiteral(NESMO_SIM_PATH));
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(5000)) return;
    QElapsedTimer t;
    t.start();
    // Lines that do not start with "ready" are read and dropped. If no ready line comes within 10
    // s, or the process exits, ready_ stays false.
    while (t.elapsed() < 10000) {
        if (process_.canReadLine() || process_.waitForReadyRead(100)) {
            while (process_.canReadLine()) {
                const QString line = QString::fromLocal8Bit(process_.readLine()).trimmed();
                if (line.startsWith(QLatin1String("ready"))) {
                    readyLine_ = line;
                    ready_ = true;
                    return;
                }
            }
        }
        if (process_.state() != QProcess::Running) return;
    }
}

SimProcess::~SimProcess()
{
    if (process_.state() == QProcess::Running) {
        // Ends the process in steps: terminate, 3 s for it to exit, then kill, and 1 s more to
        // collect it.
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(1000);
    }
}

quint16 SimProcess::tcpPort() const
{
    // For "ready tcp 5123" the words are ready, tcp, 5123: the match at index 1 returns 5123.
    // Without a word after "tcp", the result is 0.
    const QStringList words = readyLine_.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i + 1 < words.size(); ++i)
        if (words[i] == QLatin1String("tcp")) return static_cast<quint16>(words[i + 1].toUInt());
    return 0;
}

std::function<std::optional<int>(const QStringList&)> chooseDevice(const QString& path)
{
    // Picks the first entry that contains the path anywhere in its text. With no match, the port
    // dialog counts as cancelled.
    return [path](const QStringList& entries) -> std::optional<int> {
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].contains(path)) return i;
        return std::nullopt;
    };
}

}  // namespace nesmo::test
