/*
 * Drives a ReplyParser through its reply queue and checks what each reply line does to the shared
 * AppState, the InstrumentModel, the recording view and the recording download. Each test pushes
 * raw characters into the queue and then has the parser work through the complete lines; text
 * after the last carriage return stays queued until a later feed finishes it. Unknown-variable
 * reports go to a string stream so their exact text can be compared. The download double holds the
 * same state, so starting or ending a capture flips Downloading where the parser reads it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/date_time.h"
#include "reply/recording_view.h"
#include "reply/reply_parser.h"

using namespace nesmo;
using nesmo::test::RecordingDownload;
using nesmo::test::RecordingView;

namespace {

class ParserTest : public ::testing::Test {
protected:
    // The constructor body runs after every member is built, so the stream exists here and is in
    // place before any test feeds a line.
    ParserTest() { parser.setDiagnosticStream(&diagnostics); }

    void push(const std::string& text)
    {
        // Characters go in one at a time, so a line may be split across two feeds and only the
        // queue decides where lines end.
        for (char c : text)
            queue.push(c);
    }
    void feed(const std::string& text)
    {
        push(text);
        // One call handles the lines complete so far; a test that expects a line to wait calls
        // ParseReplies again itself.
        parser.ParseReplies();
    }

    AppState state;
    ReplyQueue queue;
    InstrumentModel model;
    RecordingView view;
    RecordingDownload download{&state};
    // Declared after every object it takes by reference, so all of them are constructed before the
    // parser.
    ReplyParser parser{state, queue, model, view, download};
    std::ostringstream diagnostics;
};

// Expected RecordTime values come from the same date encoder instead of hand-written day numbers.
double date(int y, int m, int d)
{
    double serial = 0;
    datetime::encodeDate(y, m, d, serial);
    return serial;
}

}  // namespace

TEST_F(ParserTest, DeviceNumberFilter)
{
    state.DeviceFilterNumber = 3;
    feed("3 V 157 ON\r");
    EXPECT_TRUE(state.InstrumentRunning);
    EXPECT_FALSE(state.KeepLinePrefix);

    // A line from device 4 ends the call; the line behind it waits.
    state.InstrumentRunning = false;
    // The device-4 line stops the call at once: the device-0 line behind it is still queued, as
    // LineCount shows, and only the next ParseReplies applies it.
    feed("4 V 157 ON\r0 V 245\r");
    EXPECT_FALSE(state.InstrumentRunning);
    EXPECT_FALSE(state.SettingsBackedUp);
    EXPECT_EQ(queue.LineCount(), 1u);
    parser.ParseReplies();
    EXPECT_TRUE(state.SettingsBackedUp);

    feed("0 V 157 ON\r");
    EXPECT_TRUE(state.InstrumentRunning);
    // An unprefixed line leaves KeepLinePrefix true, where the prefixed lines above left it false.
    feed("V 157 OFF\r");
    EXPECT_TRUE(state.KeepLinePrefix);
}

TEST_F(ParserTest, RunModeAndValuesMissingAtTheLineEnd)
{
    state.InstrumentRunning = true;
    feed("V 157 OFF\r");
    EXPECT_FALSE(state.InstrumentRunning);
    state.InstrumentRunning = true;
    // Without a value the next line must stay a line of its own.
    feed("V 157\rV 245\r");
    EXPECT_FALSE(state.InstrumentRunning);
    EXPECT_TRUE(state.SettingsBackedUp);
    feed("v 157 DONE\r");
    EXPECT_TRUE(state.InstrumentRunning);
    feed("V 5 \"only one\"\rV 157 OFF\r");
    EXPECT_EQ(model.displayLine(0), "only one");
    EXPECT_EQ(model.displayLine(1), "");
    EXPECT_FALSE(state.InstrumentRunning);
}

TEST_F(ParserTest, FirmwareVersion)
{
    feed("V 144 \"1.28\"\r");
    EXPECT_EQ(state.FirmwareVersion, 128);
    EXPECT_TRUE(view.messages.isEmpty());
    EXPECT_FALSE(state.Alarm128Visible);
    EXPECT_FALSE(model.olderFirmware());
    EXPECT_EQ(model.firmwareText(), "1.28");

    // Two identical old versions in a row post the upgrade notice once.
    feed("V 144 \"1.26\"\rV 144 \"1.26\"\r");
    EXPECT_EQ(state.FirmwareVersion, 126);
    EXPECT_EQ(view.messages, QStringList{ReplyParser::kUpgradeNotice});
    EXPECT_TRUE(state.Alarm128Visible);
    EXPECT_TRUE(model.olderFirmware());
    EXPECT_EQ(model.firmwareVersion(), 126);

    // The alarm label is still shown, so no further notice is posted.
    feed("V 144 \"0.29\"\r");
    EXPECT_EQ(state.FirmwareVersion, 28);
    EXPECT_EQ(view.messages.size(), 1);
    // Once the label is hidden again, an old version is announced again.
    feed("V 144 \"1.28\"\rV 144 \"1.00\"\r");
    EXPECT_EQ(view.messages.size(), 2);
}

TEST_F(ParserTest, SerialNumber)
{
    state.FirmwareVersion = 128;
    feed("V 141 SERIALNUMBER \"20871\"\r");
    EXPECT_EQ(model.serialNumber(), "20871");
    EXPECT_EQ(state.SerialNumber, "20871");

    // Firmware before 0.67 sends one token before the keyword.
    state.FirmwareVersion = 0;
    // With FirmwareVersion 0, the line with a token before the keyword is the one whose serial
    // number remains.
    feed("V 141 SERIALNUMBER \"1\"\rV 141 1 SERIALNUMBER \"2\"\r");
    EXPECT_EQ(model.serialNumber(), "2");
}

TEST_F(ParserTest, DisplayMemoryResetBackupAndTransfer)
{
    // Items after the two strings are ignored, and a display reply that starts with a number
    // leaves both lines unchanged.
    feed("V 5 \"PM2.5  0.012\" \"mg/m3\" 3\rV 5 12 \"x\"\r");
    EXPECT_EQ(model.displayLine(0), "PM2.5  0.012");
    EXPECT_EQ(model.displayLine(1), "mg/m3");

    // Of these two lines only one counts as a refusal, and neither ends the reformat animation.
    feed("V 160 OFF\rV 160 17\r");
    EXPECT_EQ(view.reformatEnded, 0);
    EXPECT_EQ(view.reformatRefusals, 1);
    feed("V 160 ON\r");
    EXPECT_EQ(view.reformatEnded, 1);
    EXPECT_EQ(view.messages, QStringList{ReplyParser::kMemoryReset});

    feed("V 246 ON\r");
    EXPECT_TRUE(state.SettingsRestored);
    feed("V 251 OFF\r");
    EXPECT_EQ(state.TransferStatus, 1);
    feed("V 252 1 2 3 99\r");
    EXPECT_EQ(state.TransferStatus, 2);
    feed("V 252 1 2 3 4\r");
    EXPECT_EQ(state.TransferStatus, 3);
    // A reply one number short, or with a non-integer last item, leaves TransferStatus at 3.
    feed("V 252 1 2 3\rV 252 1 2 3 9.9\r");
    EXPECT_EQ(state.TransferStatus, 3);
}

TEST_F(ParserTest, UnknownVariableGoesToDiagnostics)
{
    feed("V 999\rV 236 1 2 3 4 5 2021\rV ON\rV \"x\"\r");
    // Only two of the four lines reach the stream, each as "V <number> ?"; the lines whose second
    // token is not a number add nothing.
    EXPECT_EQ(diagnostics.str(), "V 999 ?\nV 7 ?\n");
}

TEST_F(ParserTest, MoreThan256LinesAtOnce)
{
    std::string lines;
    for (int i = 0; i < 300; ++i)
        lines += "V 1000\r";
    // All 300 unknown lines plus the final one are handled in a single ParseReplies call, leaving
    // the queue empty.
    feed(lines + "V 157 ON\r");
    EXPECT_TRUE(state.InstrumentRunning);
    EXPECT_EQ(queue.LineCount(), 0u);
    EXPECT_EQ(diagnostics.str().size(), 300 * std::string("V 1000 ?\n").size());
}

TEST_F(ParserTest, EndlessLineIsCappedAndLaterLinesStillParse)
{
    std::string endless(200000, 'x');
    endless += "V 157 ON";
    feed(endless);  // no line yet: nothing happens
    EXPECT_FALSE(state.InstrumentRunning);
    EXPECT_LE(queue.size(), ReplyQueue::kMaxUnfinishedLine);
    // The carriage return closes the capped junk line, which sets nothing, and the full line after
    // it still parses.
    feed("\rV 157 ON\r");
    EXPECT_TRUE(state.InstrumentRunning);
    EXPECT_EQ(queue.size(), 0);
}

TEST_F(ParserTest, DownloadHeaders)
{
    // An unprefixed header line starts the capture, clears and shows the Data text page, and sets
    // KeepLinePrefix.
    feed("\"Model Number\", \"Nesmo-7   \"\r");
    EXPECT_EQ(download.starts, 1);
    EXPECT_TRUE(state.Downloading);
    EXPECT_EQ(view.dataTextCleared, 1);
    EXPECT_EQ(view.dataTextPageShown, 1);
    EXPECT_TRUE(state.KeepLinePrefix);

    // Tag 7 gives UNT00007.txt; the final unpadded "Tag Number" key does not rename the file.
    feed("\"Tag Number  \", 7\r\"Number      \", 6\r\"Tag Number\", 9\r");
    EXPECT_EQ(state.CurrentFileName, "UNT00007.txt");
    EXPECT_EQ(view.dataStatus[0], "UNT00007.txt");
    EXPECT_EQ(state.RecordCount, 6);
    EXPECT_EQ(state.RecordsLeft, 6);
    EXPECT_EQ(view.dataStatus[1], "6");
    EXPECT_EQ(view.progressMaximum, 23);

    feed(
        "\"Log Period  \", 00:00:30\r\"Start Time  \", 23:58:30\r"
        "\"Start Date  \", 04-Jul-2023\r");
    // Periods and times are fractions of a day: 30 s is 30/86400.
    EXPECT_DOUBLE_EQ(state.RecordPeriod, 30.0 / 86400);
    EXPECT_DOUBLE_EQ(state.RecordTime, date(2023, 7, 4) + datetime::encodeTime(23, 58, 30));
    EXPECT_EQ(download.ends, 0);  // header and record lines do not end it

    state.DeviceFilterNumber = 3;
    // Device prefix 3 and tag 12 together give UNT00312.txt.
    feed("3 \"Tag Number  \", 12\r");
    EXPECT_EQ(state.CurrentFileName, "UNT00312.txt");
    EXPECT_TRUE(state.KeepLinePrefix);  // decided by the line that started the download
}

TEST_F(ParserTest, StartDateMonthCaseAndInvalidFields)
{
    feed("\"Start Time  \", 00:00:00\r\"Start Date  \", 09-Jun-2021\r");
    EXPECT_DOUBLE_EQ(state.RecordTime, date(2021, 6, 9));
    feed("\"Start Time  \", 00:00:00\r\"Start Date  \", 09-JUN-2021\r");
    EXPECT_DOUBLE_EQ(state.RecordTime, date(2021, 7, 9));

    // An unreadable time starts at midnight, so the date still lands on its day.
    feed("\"Start Time  \", 25:00:00\r\"Start Date  \", 01-Jan-2000\r");
    EXPECT_DOUBLE_EQ(state.RecordTime, date(2000, 1, 1));
}

TEST_F(ParserTest, KeywordLineEndsDownloadBeforeItsHandler)
{
    int endsSeenByHandler = -1;
    int value = 0;
    // The handler records how many ends it saw and reads the next integer, so the test can tell
    // whether the download ended before it ran.
    parser.setKeywordHandler(53, [&](Lexer& lx) {
        endsSeenByHandler = download.ends;
        EXPECT_EQ(lx.TokenValue, 53);
        if (lx.Advance() == TokInteger) value = lx.TokenValue;
    });
    // A record line keeps the download going.
    feed("\"Model Number\"\r    1, 0.08\r");
    EXPECT_TRUE(state.Downloading);
    feed("TAG 9 ON extra\rV 245\r");
    EXPECT_EQ(endsSeenByHandler, 1);
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(state.Downloading);
    EXPECT_TRUE(state.SettingsBackedUp);  // the handler's leftovers were skipped
}
