/*
 * Tests Link::SendCommand with the test playing the instrument, over a pseudo-terminal and over
 * local TCP servers. While SendCommand blocks in its wait, queued timers write replies and ">"
 * prompts or read what was sent. The tests then check the return value, lastOutcome, timings
 * measured in 55 ms ticks, the AppState flags the parser sets and what reached the wire. They
 * cover multi-prompt commands, silence, replies without a prompt, pending replies, nested
 * commands, firmware-transfer gating, lost devices and one TCP connection per command.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "link/link.h"
#include "reply/recording_view.h"
#include "support/test_support.h"

namespace nesmo::test {
namespace {

// The link on a real serial port: the slave side of a pseudo-terminal whose
// master side the test plays as the instrument.
struct SerialRig {
    // Port number 7 is mapped explicitly to the pseudo-terminal's path before the link opens it.
    // Each test asserts that the open succeeded.
    SerialRig() : pty(dir.filePath(QStringLiteral("ttyNESMO"))), link(state, view)
    {
        link.port().portMap().setExplicit(7, pty.linkPath());
        link.port().setPortNumber(7);
        opened = link.port().open();
    }
    QTemporaryDir dir;
    PtyPair pty;
    AppState state;
    RecordingView view;
    Link link;
    bool opened = false;
};

TEST(SendCommand, SeveralCommandsInOneTextWaitForEveryPrompt)
{
    SerialRig rig;
    ASSERT_TRUE(rig.opened);
    rig.state.InstrumentRunning = true;
    // The four answers come one by one: the exchange ends only with the fourth.
    int written = 0;
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        // Each part ends with a prompt, so the exchange sees four prompts only after the fourth
        // write.
        static const char* const parts[] = {">", "V 157 OFF\r\n>", ">", "V 157 OFF\r\n>"};
        if (written < 4) rig.pty.writeToProgram(parts[written++]);
    });
    feeder.start(60);
    // The second argument is the number of prompts to wait for. The "V 157 OFF" reply clears
    // InstrumentRunning.
    EXPECT_EQ(rig.link.SendCommand("key esc\r v 157\r key enter\r v 157\r", 4), 1);
    EXPECT_EQ(written, 4);
    EXPECT_FALSE(rig.state.InstrumentRunning);
    feeder.stop();
    // Fewer prompts than announced: the reply does not end, and the watchdog frees
    // the next command.
    rig.pty.readFromProgram(1, 200);
    QTimer::singleShot(20, [&] { rig.pty.writeToProgram(">"); });
    // Two prompts were announced but only one arrives, so the call gives 0 with outcome
    // Incomplete. The reply stays open until the watchdog closes it.
    EXPECT_EQ(rig.link.SendCommand("key esc\r v 157\r", 2), 0);
    EXPECT_EQ(rig.link.lastOutcome(), Link::Outcome::Incomplete);
    EXPECT_TRUE(waitUntil([&] { return rig.state.ReplyComplete; }, 3000));
    QTimer::singleShot(100, [&] { rig.pty.writeToProgram("V 157 ON\r\n>"); });
    // Without a count, one prompt ends the exchange.
    EXPECT_EQ(rig.link.SendCommand("v 157\r"), 1);
    EXPECT_TRUE(rig.state.InstrumentRunning);
}

TEST(SendCommand, PromptEndsTheExchangeAndStartsThePanelPoll)
{
    SerialRig rig;
    ASSERT_TRUE(rig.opened);
    // Stopping the timer first shows that its later activity comes from the prompt.
    rig.link.timer1().stop();
    QTimer::singleShot(20, [&] {
        EXPECT_EQ(rig.pty.readFromProgram(6), QByteArray("v 144\r"));
        rig.pty.writeToProgram("V 144 \"1.28\"\r\n>");
    });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(rig.link.SendCommand("v 144\r"), 1);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_TRUE(rig.link.timer1().isActive());
    // The version text "1.28" is stored as 128.
    EXPECT_EQ(rig.state.FirmwareVersion, 128);
    // The command was echoed into the terminal, then the reply shown.
    const auto& rows = rig.link.terminal().rows();
    EXPECT_EQ(rows[0], QByteArray("v 144"));
    EXPECT_EQ(rows[1], QByteArray("V 144 \"1.28\""));
}

TEST(SendCommand, DuringAFirmwareTransferOnlyItsOwnCommandsGoOut)
{
    SerialRig rig;
    ASSERT_TRUE(rig.opened);
    rig.state.FirmwareUpgradeActive = true;
    // The refused command gives 0 and NotSent and writes nothing to the port.
    EXPECT_EQ(rig.link.SendCommand("v 5\r"), 0);
    EXPECT_EQ(rig.link.lastOutcome(), Link::Outcome::NotSent);
    QTimer::singleShot(20, [&] {
        // The refused command never reached the instrument.
        EXPECT_EQ(rig.pty.readFromProgram(6), QByteArray("v 252\r"));
        QTimer::singleShot(60, [&] { rig.pty.writeToProgram("V 252 1 2 3 99\r\n>"); });
    });
    // A command started while the transfer's own waits for its reply is no
    // command of the transfer.
    QTimer::singleShot(40, [&] { EXPECT_EQ(rig.link.SendCommand("g\r"), 0); });
    EXPECT_EQ(rig.link.SendUpgradeCommand("v 252\r"), 1);
    EXPECT_EQ(rig.link.SendCommand("v 5\r"), 0);
    // Nothing beyond the transfer's own command reached the instrument.
    EXPECT_EQ(rig.pty.readFromProgram(1, 200), QByteArray());
}

TEST(SendCommand, SilenceGivesZeroAndTheNextCommandIsStillSent)
{
    SerialRig rig;
    ASSERT_TRUE(rig.opened);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(rig.link.SendCommand("v 157\r"), 0);
    const qint64 waited = t.elapsed();
    // The silence time-out is 45 ticks of 55 ms, at least 2475 ms. The upper bound allows one more
    // tick plus scheduling slack.
    EXPECT_GE(waited, 45 * 55);
    EXPECT_LT(waited, 46 * 55 + 1500);
    EXPECT_EQ(rig.pty.readFromProgram(6), QByteArray("v 157\r"));
    // Not a byte came back, so the exchange is over and the next one goes out.
    EXPECT_TRUE(rig.state.ReplyComplete);
    QTimer::singleShot(20, [&] { rig.pty.writeToProgram(">"); });
    EXPECT_EQ(rig.link.SendCommand("d\r"), 1);
    EXPECT_EQ(rig.pty.readFromProgram(2), QByteArray("d\r"));
}

TEST(SendCommand, ReplyWithoutPromptEndsByTheWatchdog)
{
    SerialRig rig;
    ASSERT_TRUE(rig.opened);
    QTimer::singleShot(20, [&] { rig.pty.writeToProgram("LOGPERIOD 60\r\n"); });
    QElapsedTimer t;
    t.start();
    // The serial time-out (about 2.5 s of silence) comes before the 3 s watchdog.
    EXPECT_EQ(rig.link.SendCommand("logperiod\r"), 0);
    // Data came but no prompt, so the call times out with 0 while the reply stays open.
    EXPECT_GE(t.elapsed(), 45 * 55);
    EXPECT_FALSE(rig.state.ReplyComplete);

    // The watchdog ends the reply 3 s after its last data.
    EXPECT_TRUE(waitUntil([&] { return rig.state.ReplyComplete; }, 3000));
}

TEST(SendCommand, PendingReplyIsAwaitedAtMostTenTicks)
{
    SerialRig rig;
    ASSERT_TRUE(rig.opened);
    // Data the instrument sends unasked leaves a reply pending.
    rig.pty.writeToProgram("LOGPERIOD 60\r\n");
    // Unasked data opens a reply before any command is sent.
    ASSERT_TRUE(waitUntil([&] { return !rig.state.ReplyComplete; }));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(rig.link.SendCommand("units\r"), 0);
    // The call waits for the open reply for at most 10 ticks, 550 ms, then gives 0 without
    // sending.
    EXPECT_GE(t.elapsed(), 10 * 55);
    EXPECT_LT(t.elapsed(), 11 * 55 + 400);
    EXPECT_TRUE(rig.pty.readFromProgram(1, 200).isEmpty());  // not sent
    EXPECT_TRUE(waitUntil([&] { return rig.state.ReplyComplete; }, 3500));
    QTimer::singleShot(20, [&] { rig.pty.writeToProgram("UNITS 2\r\n>"); });
    EXPECT_EQ(rig.link.SendCommand("units\r"), 1);
}

TEST(SendCommand, CommandDuringAnotherWaitIsSentAfterTheFirstReply)
{
    SerialRig rig;
    ASSERT_TRUE(rig.opened);
    int inner = -1;
    // The inner command starts during the outer one's wait. It goes out only after the outer
    // reply's prompt at 250 ms, and its own prompt comes at 450 ms.
    QTimer::singleShot(50, [&] { inner = rig.link.SendCommand("key UP\r"); });
    QTimer::singleShot(250, [&] { rig.pty.writeToProgram("LOGPERIOD 60\r\n>"); });
    QTimer::singleShot(450, [&] { rig.pty.writeToProgram(">"); });
    EXPECT_EQ(rig.link.SendCommand("logperiod\r"), 1);
    EXPECT_TRUE(waitUntil([&] { return inner != -1; }));
    EXPECT_EQ(inner, 1);
    // On the wire the outer command comes first and the inner one follows it.
    EXPECT_EQ(rig.pty.readFromProgram(17), QByteArray("logperiod\rkey UP\r"));
}

TEST(SendCommand, EmptyCommandAndClosedPort)
{
    SerialRig rig;
    ASSERT_TRUE(rig.opened);
    QElapsedTimer t;
    t.start();
    // An empty command succeeds at once without waiting for a prompt.
    EXPECT_EQ(rig.link.SendCommand(QByteArray()), 1);
    EXPECT_LT(t.elapsed(), 200);
    rig.link.port().close();
    // On a closed port the call fails and nothing is written.
    EXPECT_EQ(rig.link.SendCommand("v 5\r"), 0);
    EXPECT_TRUE(rig.pty.readFromProgram(1, 200).isEmpty());
}

TEST(SendCommand, VanishingDeviceIsReportedOnceAndEndsTheWait)
{
    SerialRig rig;
    ASSERT_TRUE(rig.opened);
    rig.state.FirmwareVersion = 128;
    QSignalSpy lost(&rig.link, &Link::linkLost);
    QTimer::singleShot(50, [&] { rig.pty.writeToProgram("V 141 SERIALNUMBER \"123\"\r\n"); });
    // Closing the master side makes the device vanish during the wait.
    QTimer::singleShot(300, [&] { rig.pty.closeMaster(); });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(rig.link.SendCommand("V 141\r"), 0);
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_TRUE(waitUntil([&] { return lost.count() > 0; }, 2000));
    QTest::qWait(200);
    // The loss is signalled once even after further waiting.
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(rig.link.port().isOpen());
    // What arrived before the loss was handled.
    EXPECT_EQ(rig.link.model().serialNumber(), QStringLiteral("123"));
    // After the loss the port stays closed and later commands fail.
    EXPECT_EQ(rig.link.SendCommand("d\r"), 0);
}

TEST(SendCommandNetwork, SeveralCommandsInOneTextKeepTheConnectionToTheLastPrompt)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        ++connections;
        QObject::connect(s, &QTcpSocket::readyRead, [s] {
            s->readAll();
            s->write(">");
            // Each read gets a prompt at once and a reply with a second prompt 100 ms later. A
            // single connection must therefore stay open across both prompts.
            QTimer::singleShot(100, s, [s] { s->write("V 157 OFF\r\n>"); });
        });
    });
    AppState state;
    state.NetworkMode = true;
    state.InstrumentRunning = true;
    RecordingView view;
    Link link(state, view);
    link.port().setTcpPort(server.serverPort());
    EXPECT_EQ(link.SendCommand("key esc\r v 157\r", 2), 1);
    EXPECT_FALSE(state.InstrumentRunning);
    EXPECT_EQ(connections, 1);
}

TEST(SendCommandNetwork, EachCommandRunsOverAConnectionOfItsOwn)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        ++connections;
        QObject::connect(s, &QTcpSocket::readyRead, [s, &received] {
            const QByteArray cmd = s->readAll();
            received += cmd;
            if (cmd.endsWith('\r')) s->write("V 157 ON\r\n>");
        });
    });
    AppState state;
    state.NetworkMode = true;
    state.ReplyTimeoutTicks = 180;
    RecordingView view;
    Link link(state, view);
    link.port().setTcpPort(server.serverPort());
    // In network mode the port is opened only by a command.
    EXPECT_FALSE(link.port().isOpen());
    EXPECT_EQ(link.SendCommand("v 157\r"), 1);
    EXPECT_TRUE(state.InstrumentRunning);
    // Closed right after the prompt, reopened by the next command.
    EXPECT_TRUE(waitUntil([&] { return !link.port().isOpen(); }, 1000));
    EXPECT_EQ(link.SendCommand("v 157\r"), 1);
    EXPECT_EQ(connections, 2);
    EXPECT_EQ(received, QByteArray("v 157\rv 157\r"));
}

TEST(SendCommandNetwork, RefusedConnectionIsToldOnceAndEndsAtOnce)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The port is taken from a server that is then closed, so nothing listens on it.
    const quint16 unused = probe.serverPort();
    probe.close();
    AppState state;
    state.NetworkMode = true;
    state.ReplyTimeoutTicks = 180;
    RecordingView view;
    Link link(state, view);
    link.port().setTcpPort(unused);
    QSignalSpy lost(&link, &Link::linkLost);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(link.SendCommand("v 157\r"), 0);
    EXPECT_EQ(link.SendCommand("v 157\r"), 0);
    EXPECT_LT(t.elapsed(), 3000);
    // Both attempts fail quickly, yet the loss is signalled once, and the reply is left complete.
    EXPECT_EQ(lost.count(), 1);
    EXPECT_TRUE(state.ReplyComplete);
}

}  // namespace
}  // namespace nesmo::test
