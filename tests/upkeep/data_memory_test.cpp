// Deleting tags and re-formatting the data memory, against nesmo7-sim over a
// pseudo-terminal (what goes out, byte for byte, and what the operator is told)
// and without any instrument (nothing is reported as done).
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "config/page_rig.h"
#include "e2e/dump_rig.h"
#include "logged_data/data_memory.h"
#include "logged_data/tag_directory.h"
#include "main_page/main_page.h"

namespace nesmo::test {
namespace {

// The constructor drains the bytes sent and the messages produced while the rig came up. Each
// test's first sent() and message checks then see only its own steps.
struct MemoryRig : DumpRig {
    explicit MemoryRig(QStringList simArgs) : DumpRig(std::move(simArgs))
    {
        sent();
        dialogs.messages.clear();
    }
    DataTextPage* page() { return window->dataTextPage(); }
    QListWidget* list() { return page()->TagListBox(); }
    // The tag list as File > Get data shows it.
    void listTags()
    {
        // Listing is done through the menu action, as the operator would. Its traffic and messages
        // are drained so that the checks that follow start clean.
        window->action("FileNew")->trigger();
        sent();
        dialogs.messages.clear();
    }
    void choose(int row)
    {
        list()->setCurrentRow(row);
        // Both the current row and the selection are set: the delete checks the selection, as
        // shown by the refusal after clearSelection, and acts on the current entry.
        list()->item(row)->setSelected(true);
    }
};

TEST(DataMemory, DeletesTheChosenTagOnlyOnceTheInstrumentHasMadeItCurrent)
{
    // Four tags, so the listing below must show four entries in the instrument's order.
    MemoryRig rig({"--no-tags", "--tag", "1:5", "--tag", "2:5", "--tag", "3:5", "--tag", "4:5"});
    rig.listTags();
    ASSERT_EQ(rig.list()->count(), 4);
    EXPECT_EQ(rig.list()->item(1)->text(), QStringLiteral(" 2      5"));

    // Nothing chosen: nothing sent.
    rig.list()->clearSelection();
    QTest::keyClick(rig.list(), Qt::Key_Delete);
    EXPECT_EQ(rig.dialogs.messages.takeLast(), "No tag files were selected for deletion");
    EXPECT_EQ(rig.sent(), QByteArray());

    // No: the tag is current all the same, the text page cleared.
    rig.page()->RichEdit1()->setPlainText("old text");
    rig.choose(1);
    // One scripted No for the single question. Later questions fall back to yesNoAnswer, which is
    // true.
    rig.dialogs.answers = {false};
    QTest::keyClick(rig.list(), Qt::Key_Delete);
    // The tag command goes out before the question is asked. That is why a No still leaves tag 2
    // current on the instrument and in the configuration page.
    EXPECT_EQ(rig.sent(), QByteArray("tag  2      5\r"));
    ASSERT_EQ(rig.dialogs.asked.size(), 1);
    EXPECT_EQ(rig.dialogs.asked[0].text,
              "WARNING! \n Are you sure you want to delete Tag file 2 from the instrument?");
    EXPECT_EQ(rig.dialogs.asked[0].caption, "NESMO-7");
    EXPECT_EQ(rig.dialogs.asked[0].icon, Dialogs::Icon::Error);
    EXPECT_EQ(rig.dialogs.messages.takeLast(), "No tag files were deleted");
    EXPECT_TRUE(rig.page()->RichEdit1()->toPlainText().isEmpty());
    EXPECT_EQ(rig.window->configPage()->TagNumberEdit()->text(), "2");

    // Yes, from the Delete button: the tags listed afterwards tell that it went.
    rig.choose(1);
    // No answers are left, so the question gets Yes. The button then follows the same path as the
    // Delete key.
    rig.page()->TagDeleteBitButton()->click();
    // After the tag is made current, "v 147" is the delete. The closing "tags" lists again, and
    // the list drops to three entries.
    EXPECT_EQ(rig.sent(), QByteArray("tag  2      5\rv 147\rtags\r"));
    EXPECT_EQ(rig.dialogs.messages.takeLast(), "Tag  2 has been deleted");
    EXPECT_FALSE(rig.page()->TagSelectPanel()->isVisible());
    ASSERT_EQ(rig.list()->count(), 3);

    // Every listed tag, in order, from the button with "Delete all data". A
    // listing asked for in the middle is refused: it would rebuild the list.
    // (Queued, the listing runs inside the wait of the command after the first
    // "v 147", as a click would.)
    QObject context;
    int exchanges = 0;
    QObject::connect(
        &rig.window->link(), &Link::exchangeEnded, &context,
        [&] {
            // On the fourth finished exchange, a listing is started in the middle of the
            // delete-all. The queued connection makes it run from inside the next command's wait.
            // It is expected to be refused with the first message checked below.
            if (++exchanges == 4) rig.window->tagDirectory()->FileNewExecute();
        },
        Qt::QueuedConnection);
    rig.page()->CheckBoxAllData()->setChecked(true);
    rig.page()->TagDeleteBitButton()->click();
    // More than four exchanges show that the delete-all went on after the refused listing.
    EXPECT_GT(exchanges, 4);
    // Tag 2 is gone, so only tags 1, 3 and 4 are made current and deleted in turn. A single "tags"
    // at the end proves that the refused listing sent nothing.
    EXPECT_EQ(rig.sent(), QByteArray("v 157\rv 157\rtag  1\rv 147\rtag  3\rv 147\rtag  4\rv 147\r"
                                     "tags\r"));
    EXPECT_EQ(rig.dialogs.asked.last().text,
              "WARNING! \nAre you sure you want to delete ALL Tag files from the instrument?");
    EXPECT_EQ(rig.dialogs.messages,
              (QStringList{"Wait until the program has finished deleting tags.",
                           "ALL tag files have been deteted"}));
    // The button's delete-all clears the check box afterwards, unlike the menu item checked
    // further down.
    EXPECT_FALSE(rig.page()->CheckBoxAllData()->isChecked());

    rig.window->action("FileNew")->trigger();
    EXPECT_EQ(rig.dialogs.messages.takeLast(), "There are no tag files to download");
}

TEST(DataMemory, ATagTheInstrumentKeepsOrDoesNotConfirmIsNotReportedDeleted)
{
    // An entry the instrument does not take leaves another tag current: the
    // instrument is never told to delete its current tag then.
    MemoryRig rig({"--no-tags", "--tag", "4:3"});
    // The entries are added by hand. The second holds a tag the simulator does not know, so the
    // instrument will not confirm it.
    rig.list()->addItems({" 4      3", "4x      3"});
    rig.choose(1);
    QTest::keyClick(rig.list(), Qt::Key_Delete);
    EXPECT_EQ(rig.sent(), QByteArray("tag 4x      3\r"));
    // No question is asked: the delete stops as soon as the tag is not confirmed.
    EXPECT_TRUE(rig.dialogs.asked.isEmpty());
    EXPECT_EQ(rig.dialogs.messages.takeLast(),
              "The instrument did not confirm tag 4x as its current tag.\rNo tag files were "
              "deleted");

    // Delete-all stops at the first tag that fails and says how far it came.
    rig.window->action("Clearalltags1")->trigger();
    // The first tag is deleted ("v 147"). The second is not confirmed, so there is no further
    // delete and no closing listing. That is why the message reads 1 of 2.
    EXPECT_EQ(rig.sent(), QByteArray("v 157\rv 157\rtag  4      3\rv 147\rtag 4x      3\rtags\r"));
    EXPECT_EQ(rig.dialogs.messages.takeLast(),
              "The instrument did not confirm tag 4x as its current tag.\r1 of 2 tag files have "
              "been deleted; the deleting stopped at tag 4x.");
    // The menu leaves the check box as it set it.
    EXPECT_TRUE(rig.page()->CheckBoxAllData()->isChecked());

    // The tag a run logs into stays in the instrument, and is said to.
    MemoryRig running({"--no-tags", "--running"});
    // The bare "tag" query makes the rig's state pick up the tag the running instrument logs into.
    running.window->link().SendCommand("tag\r");
    const int logging = running.state.CurrentTag;
    ASSERT_GT(logging, 0);
    // "%2d" pads a one-digit tag to width two, for example 3 becomes " 3", like the listed
    // entries.
    running.list()->addItem(QString::asprintf("%2d", logging));
    running.choose(0);
    // Drains the query above, so the next check sees only the delete.
    running.sent();
    QTest::keyClick(running.list(), Qt::Key_Delete);
    // The delete and the closing listing do go out. The message reports that the instrument kept
    // the tag all the same.
    EXPECT_EQ(running.sent(), QString::asprintf("tag %2d\rv 147\rtags\r", logging).toLatin1());
    EXPECT_EQ(running.dialogs.messages.takeLast(),
              QStringLiteral("Tag %1 is still in the Nesmo-7.\rThe instrument keeps the tag it is "
                             "logging into.")
                  .arg(logging));
}

TEST(DataMemory, ReformatShowsTimeUntilTheInstrumentReportsIt)
{
    // The simulator finishes a re-format after one second, so the report arrives well inside the 4
    // s wait below.
    MemoryRig rig({"--reformat-seconds", "1"});
    InstrumentProgress& progress = rig.window->mainPage()->progress();
    QProgressBar* bar = rig.window->mainPage()->ProgressBar2();
    // Leaves the main page first, so that the check of page index 0 shows that the re-format
    // brings the main page back.
    rig.window->ViewTextExecute();

    rig.dialogs.answers = {false};
    rig.window->action("Clearallloggeddata1")->trigger();
    EXPECT_EQ(rig.dialogs.messages.takeLast(), "Data was not erased.");
    // With No, only the query goes out. The re-format command "v 160" is not sent.
    EXPECT_EQ(rig.sent(), QByteArray("v 157\r"));

    rig.window->action("Clearallloggeddata1")->trigger();
    EXPECT_EQ(rig.sent(), QByteArray("v 157\rv 160\r"));
    EXPECT_EQ(rig.dialogs.asked.last().caption, "Nesmo-7 Re-format data memory");
    EXPECT_EQ(rig.dialogs.asked.last().icon, Dialogs::Icon::Information);
    // The question's 100 seconds is the program's own figure. It does not follow the simulator's
    // one second.
    EXPECT_EQ(rig.dialogs.asked.last().text,
              "Re-formatting data memory will take 100 seconds.\rAll Nesmo-7 Logged data and Site "
              "List data will be erased.");
    EXPECT_EQ(rig.window->PageControl()->currentIndex(), 0);
    EXPECT_TRUE(bar->isVisible());
    // The bar starts at 1 as soon as the re-format is sent, before any timer tick.
    EXPECT_EQ(bar->value(), 1);
    EXPECT_TRUE(progress.reformatRunning());
    // When NESMO_SHOTS names a directory, a screenshot of the window is saved there.
    if (const QByteArray shots = qgetenv("NESMO_SHOTS"); !shots.isEmpty())
        rig.window->grab().save(QString::fromLocal8Bit(shots) + "/main-during-reformat.png");

    ASSERT_TRUE(waitUntil([&] { return !rig.dialogs.messages.isEmpty(); }, 4000));
    EXPECT_EQ(rig.dialogs.messages.takeLast(), "All data memory has been reset.");
    EXPECT_FALSE(bar->isVisible());
    // At the end the bar is hidden and left at 100.
    EXPECT_EQ(bar->value(), 100);
    EXPECT_FALSE(progress.reformatRunning());
    rig.window->action("FileNew")->trigger();
    EXPECT_EQ(rig.dialogs.messages.takeLast(), "There are no tag files to download");
}

TEST(DataMemory, ErasingIsRefusedInRunModeAndAReformatThatNeverEndsHoldsTheUpgrade)
{
    {
        MemoryRig rig({"--running"});
        rig.window->action("Clearallloggeddata1")->trigger();
        rig.window->action("Clearalltags1")->trigger();
        EXPECT_EQ(rig.dialogs.messages, (QStringList{"Instrument should be in standby for "
                                                     "memory reset.\rMemory was not erased.",
                                                     "Cannot delete data in RUN mode"}));
        // Three "v 157" queries and nothing else: both actions are refused after their query,
        // before any question.
        EXPECT_EQ(rig.sent(), QByteArray("v 157\rv 157\rv 157\r"));
        EXPECT_TRUE(rig.dialogs.asked.isEmpty());
    }
    // This simulator never reports the end of a re-format, so the progress keeps counting.
    MemoryRig rig({"--reformat-never"});
    InstrumentProgress& progress = rig.window->mainPage()->progress();
    rig.window->action("Clearallloggeddata1")->trigger();
    rig.sent();
    // The bar counts seconds and starts again from 0 after 99.
    EXPECT_TRUE(waitUntil([&] { return progress.position() == 2; }, 2500));
    for (int i = 2; i < 99; ++i)
        progress.Timer4Timer();
    EXPECT_EQ(progress.position(), 99);
    progress.Timer4Timer();
    EXPECT_EQ(progress.position(), 0);

    rig.window->action("Loadnewfirmware1")->trigger();
    EXPECT_EQ(rig.dialogs.messages.takeLast(),
              "The data memory re-format is still running. Wait until the instrument has "
              "reported it finished, then load the new firmware.");
    // A refused firmware load sends nothing at all.
    EXPECT_EQ(rig.sent(), QByteArray());

    // The wait ends, with what is known, once it has lasted three times the
    // re-format's time, ...
    const QString unknown = QStringLiteral(
        "\rWhether the data memory was erased is not known: list the tags (File > Get data "
        "from Nesmo-7) to see what it holds.");
    // With a 2000 ms limit the wait gives up within the 4 s the test allows. The message reports
    // the limit in whole seconds.
    rig.window->dataMemory()->setReformatLimitMs(2000);
    rig.window->action("Clearallloggeddata1")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !rig.dialogs.messages.isEmpty(); }, 4000));
    EXPECT_EQ(rig.dialogs.messages.takeLast(),
              "The instrument has not reported the end of the re-format within 2 seconds; the "
              "program no longer waits for it." +
                  unknown);
    EXPECT_FALSE(progress.reformatExpected());
    EXPECT_FALSE(rig.window->mainPage()->ProgressBar2()->isVisible());
    // ... at a new connection, ...
    rig.window->dataMemory()->setReformatLimitMs(DataMemory::kReformatLimitMs);
    rig.window->action("Clearallloggeddata1")->trigger();
    rig.window->mainPage()->SetConnection(true);
    EXPECT_EQ(rig.dialogs.messages.takeLast(),
              "The connection to the instrument was made anew during the re-format; the "
              "program no longer waits for its report." +
                  unknown);
    EXPECT_FALSE(progress.reformatRunning());
    // ... and when the instrument refuses it.
    rig.window->action("Clearallloggeddata1")->trigger();
    // Injects the instrument's refusal as if it came over the line, while the re-format is being
    // waited for.
    rig.window->link().deliver("V 160 OFF\r\n");
    ASSERT_TRUE(waitUntil([&] { return !rig.dialogs.messages.isEmpty(); }));
    EXPECT_EQ(rig.dialogs.messages.takeLast(),
              "The instrument refused to re-format its data memory (it answered V 160 "
              "OFF).\rMemory was not erased.");
    EXPECT_FALSE(progress.reformatRunning());
    // Each of the three endings produced exactly one message, and all were taken.
    EXPECT_TRUE(rig.dialogs.messages.isEmpty());
}

TEST(DataMemory, WithoutAnInstrumentNothingIsReportedAsDone)
{
    // A page rig has no instrument, so every operation below must stop at the connection check.
    PageRig rig;
    rig.show();
    rig.dialogs.messages.clear();
    DataTextPage* page = rig.window->dataTextPage();
    // The entries are made up. Without an instrument, nothing can be listed.
    page->TagListBox()->addItems({" 1     10", " 2     20"});
    page->TagListBox()->setCurrentRow(0);
    page->TagListBox()->item(0)->setSelected(true);
    rig.window->dataMemory()->FileDeleteTagExecute();
    rig.window->action("Clearalltags1")->trigger();
    rig.window->action("Clearallloggeddata1")->trigger();
    rig.window->action("Loadnewfirmware1")->trigger();
    // One message per call, in call order. Each says what was not done, and none reports success.
    EXPECT_EQ(rig.dialogs.messages,
              (QStringList{"The instrument is not connected.\rNo tag files were deleted",
                           "The instrument is not connected.\rNo tag files have been deleted",
                           "The instrument is not connected.\rData was not erased.",
                           "The instrument is not connected.\rThe firmware was not loaded."}));
    EXPECT_TRUE(rig.dialogs.asked.isEmpty());
    EXPECT_FALSE(rig.window->mainPage()->ProgressBar2()->isVisible());
    EXPECT_FALSE(rig.window->mainPage()->progress().reformatRunning());
}

}  // namespace
}  // namespace nesmo::test
