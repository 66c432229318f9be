/*
 * Tests the configuration page of the real main window, run offscreen with no instrument. Each
 * test gets a fresh PageRig, with its own temporary settings and clock, and the rig is already
 * shown. The tests act as the operator would, through focus changes, key clicks and
 * PageRig::choose, or they push instrument reply lines into the receive path with rig.reply. They
 * then check the control texts, which controls are shown or enabled, the status line, the model
 * and what the scripted dialogs recorded. The dialog lists build up within a test, so tests clear
 * them before a step whose messages they count.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QTest>

#include "config/page_rig.h"
#include "core/conversion.h"
#include "main_page/main_page.h"
#include "panel/panel_window.h"

namespace nesmo::test {
namespace {

// The rig is shown in the constructor so that focus changes and visibility checks behave as in a
// visible window. Without a simulator, show() does not wait for a firmware version.
struct ConfigPageTest : ::testing::Test {
    ConfigPageTest() { rig.show(); }
    // Asks the window for its page on every call, so the reference always points at the current
    // window's page.
    ConfigPage& p() { return *rig.page(); }
    PageRig rig;
};

// The initial state of the page before any reply has arrived.
TEST_F(ConfigPageTest, ControlsStartAsTheOperatorFirstSeesThem)
{
    EXPECT_TRUE(p().LoggingEnable()->isChecked());
    EXPECT_EQ(p().LoggingEnable()->text(), "Enable Data Logging;  Period [hh:mm:ss]:");
    EXPECT_EQ(p().AutoStartEnable()->text(), "Enable Auto Start;  [d-m-y h:m:n]:");
    EXPECT_EQ(p().LogPeriodHourEdit()->text(), "00");
    EXPECT_EQ(p().AutoStartYear()->text(), "0000");
    EXPECT_EQ(p().DisplayAvgEdit()->text(), "10");
    EXPECT_EQ(p().FlowRateEdit()->text(), loc("1.20"));
    EXPECT_EQ(p().CutPointEdit()->text(), loc("2.5"));
    EXPECT_EQ(p().Edit2()->text(), "10");
    EXPECT_EQ(p().CalFactorEdit()->text(), loc("1.00"));
    EXPECT_FALSE(p().CalFactorEdit()->isEnabled());
    EXPECT_EQ(p().ConcAlarmLevelEdit()->text(), "0");
    EXPECT_EQ(p().StelAlarmLevelEdit()->text(), "0");
    // These drop-downs start with no current item (index -1), not on their first entry.
    for (QComboBox* box :
         {p().UnitsBox(), p().InletTypeBox(), p().AutoStartMonth(), p().DateMonthEdit()})
        EXPECT_EQ(box->currentIndex(), -1) << box->objectName().toStdString();
    EXPECT_EQ(p().AnalogRange(1)->itemText(5), "100000/Mm ");
    EXPECT_EQ(p().AnalogRange(2)->itemText(0), "    500 km");
    // Range list 2 is the only one of the four shown at start, even though no units are selected.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p().AnalogRange(i)->isHidden(), i != 2) << i;
    EXPECT_TRUE(p().CutPointEdit()->isHidden());
    EXPECT_TRUE(p().LabelCutPoint()->isHidden());
    EXPECT_TRUE(p().Alarm128()->isHidden());
    EXPECT_EQ(p().RadioGroupAlarm()->itemIndex(), 0);
    EXPECT_EQ(p().ClockChangeChoice()->itemIndex(), 0);
    EXPECT_EQ(p().ClockChangeChoice()->button(1)->text(), "&Load the computer's time and date");
    EXPECT_EQ(p().GetConfig()->text(), "&Get current configuration");
    // unreadableControls is called twice so that, on failure, the list of offending controls can
    // be printed.
    EXPECT_TRUE(unreadableControls(&p()).isEmpty())
        << unreadableControls(&p()).join('\n').toStdString();
}

// The key filter only rejects some characters. A letter is refused, but digits, '-', '.' and ','
// all get through, so "105-." can be typed. The number is only checked and rewritten when the
// field loses focus or Enter is pressed.
TEST_F(ConfigPageTest, NumericFieldsFilterKeysAndNormaliseOnLeaving)
{
    QLineEdit* avg = p().DisplayAvgEdit();
    avg->setFocus();
    QTest::keyClicks(avg, "a");
    EXPECT_EQ(avg->text(), "10");
    QTest::keyClicks(avg, "5x-.,");
    EXPECT_EQ(avg->text(), "105-.,");
    QTest::keyClick(avg, Qt::Key_Backspace);
    EXPECT_EQ(avg->text(), "105-.");

    // On leaving, "010" is rewritten as "10", and the edit marks the configuration as unsaved.
    avg->setText("010");
    p().LogPeriodSecEdit()->setFocus();
    rig.settle();
    EXPECT_EQ(avg->text(), "10");
    EXPECT_EQ(p().statusText(), "Configuration edit has not been saved to instrument");

    // An empty field: the message, the text kept and the focus given back.
    avg->setFocus();
    avg->clear();
    rig.dialogs.messages.clear();
    p().LogPeriodMinEdit()->setFocus();
    rig.settle();
    // A blank field shows exactly one message, keeps its empty text and takes the focus back.
    EXPECT_EQ(rig.dialogs.messages, QStringList{"This Field can't be left blank"});
    EXPECT_EQ(avg->text(), "");
    EXPECT_TRUE(avg->hasFocus());
    // Not a number, but not empty: the focus comes back without a message.
    avg->setText("1-2");
    p().LogPeriodMinEdit()->setFocus();
    rig.settle();
    EXPECT_EQ(rig.dialogs.messages.size(), 1);
    EXPECT_TRUE(avg->hasFocus());
    // A valid value is set so that later focus changes are not held back by this field.
    avg->setText("7");

    // Enter rewrites the field and keeps the focus there.
    QLineEdit* min = p().LogPeriodMinEdit();
    min->setFocus();
    rig.settle();
    min->setText("05");
    // Enter triggers the same normalisation as leaving the field, but the focus stays in it. No
    // conversion error is recorded for "05".
    QTest::keyClick(min, Qt::Key_Return);
    EXPECT_EQ(min->text(), "5");
    EXPECT_TRUE(min->hasFocus());
    EXPECT_TRUE(rig.dialogs.errors.isEmpty()) << rig.dialogs.errors.join('|').toStdString();
}

// The first three units choices map to range lists 0, 1 and 3, and the alarm captions follow the
// chosen units.
TEST_F(ConfigPageTest, UnitsShowTheirRangeListAndCaptionTheAlarms)
{
    PageRig::choose(p().UnitsBox(), 0);
    EXPECT_FALSE(p().AnalogRange(0)->isHidden());
    EXPECT_EQ(p().AnalogRange(0)->currentIndex(), 0);
    PageRig::choose(p().AnalogRange(0), 4);
    // Choosing the units that are already shown does not reset the range, so the index 4 chosen
    // above survives.
    PageRig::choose(p().UnitsBox(), 0);  // the units already shown
    EXPECT_EQ(p().AnalogRange(0)->currentIndex(), 4);

    PageRig::choose(p().UnitsBox(), 1);
    EXPECT_TRUE(p().AnalogRange(0)->isHidden());
    EXPECT_FALSE(p().AnalogRange(1)->isHidden());
    EXPECT_EQ(p().AnalogRange(1)->currentText(), "DISABLED");
    EXPECT_EQ(p().RadioGroupAlarm()->button(1)->text(), "Instant [ /km ]");
    EXPECT_EQ(p().RadioGroupAlarm()->button(2)->text(), "STEL [ /km ]");
    // Units index 2 shows range list 3, not list 2.
    PageRig::choose(p().UnitsBox(), 2);
    EXPECT_FALSE(p().AnalogRange(3)->isHidden());
    EXPECT_EQ(p().RadioGroupAlarm()->button(1)->text(), "Instant [mg/m3]");
    EXPECT_EQ(p().statusText(), "Configuration edit has not been saved to instrument");

    // Units 3 fit no item of the list; only the range list shows them.
    rig.reply("UNITS 3\r\n");
    EXPECT_EQ(p().UnitsBox()->currentIndex(), -1);
    EXPECT_FALSE(p().AnalogRange(2)->isHidden());
    EXPECT_TRUE(p().AnalogRange(3)->isHidden());
}

TEST_F(ConfigPageTest, AlarmChoiceEnablesItsLevel)
{
    // Each alarm button enables only its own level field.
    p().RadioGroupAlarm()->button(1)->click();
    EXPECT_TRUE(p().ConcAlarmLevelEdit()->isEnabled());
    EXPECT_FALSE(p().StelAlarmLevelEdit()->isEnabled());
    p().RadioGroupAlarm()->button(2)->click();
    EXPECT_FALSE(p().ConcAlarmLevelEdit()->isEnabled());
    EXPECT_TRUE(p().StelAlarmLevelEdit()->isEnabled());
    // ALARM OFF selects button 0, which disables both level fields.
    rig.reply("ALARM OFF 1.5\r\n");  // a reply changes it as the operator would
    EXPECT_FALSE(p().ConcAlarmLevelEdit()->isEnabled());
    EXPECT_FALSE(p().StelAlarmLevelEdit()->isEnabled());
}

TEST_F(ConfigPageTest, FocusThatOnlyPassesThroughIsNoEntry)
{
    // The window coming back to the front gives the tag number the focus again.
    p().TagNumberEdit()->setFocus();
    rig.settle();
    rig.state.TagNumberChanged = false;
    // A focus-in caused only by the window becoming active again must not count as the operator
    // entering the tag number.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(p().TagNumberEdit(), &back);
    EXPECT_FALSE(rig.state.TagNumberChanged);

    // A blank field refuses its exit and takes the focus back from the cut point.
    PageRig::choose(p().InletTypeBox(), 1);  // RED CYCLONE: the cut point is shown
    QLineEdit* avg = p().DisplayAvgEdit();
    avg->setFocus();
    rig.settle();
    avg->clear();
    p().CutPointEdit()->setFocus();
    rig.settle();
    EXPECT_TRUE(avg->hasFocus());
    // The cut point never starts an entry, because the focus went back to the blank field before
    // it.
    EXPECT_FALSE(p().cutPointEntry());
    EXPECT_EQ(rig.dialogs.messages.value(0), "This Field can't be left blank");
}

TEST_F(ConfigPageTest, TagFlagAndCalibrationFactorSwitch)
{
    rig.state.TagNumberChanged = false;
    p().TagNumberEdit()->setFocus();
    rig.settle();
    // Entering the tag field sets the flag and shows a different status text from the
    // configuration edits.
    EXPECT_TRUE(rig.state.TagNumberChanged);
    EXPECT_EQ(p().statusText(), "Edit has not been saved");

    // Edit_CF toggles the calibration factor field: enabled on the first click, disabled again on
    // the second.
    p().Edit_CF()->click();
    EXPECT_TRUE(p().CalFactorEdit()->isEnabled());
    p().Edit_CF()->click();
    EXPECT_FALSE(p().CalFactorEdit()->isEnabled());
}

// Worked values: red cyclone at 1.20 LPM gives 9.90, and at 3.5 LPM gives 2.92; blue cyclone at
// 1.00 gives 3.99, and a cut point of 2.5 gives 1.52 LPM.
TEST_F(ConfigPageTest, FlowRateAndCutPointFollowEachOther)
{
    QLineEdit* flow = p().FlowRateEdit();
    QLineEdit* cut = p().CutPointEdit();
    PageRig::choose(p().InletTypeBox(), 1);  // RED CYCLONE
    EXPECT_FALSE(cut->isHidden());
    EXPECT_EQ(flow->text(), loc("1.20"));
    EXPECT_EQ(cut->text(), loc("9.90"));

    // Typing the flow rate moves the cut point with each key.
    flow->setFocus();
    rig.settle();
    flow->selectAll();
    // Each key recomputes the cut point, not only leaving the field.
    QTest::keyClicks(flow, loc("3.5"));
    EXPECT_EQ(cut->text(), loc("2.92"));
    flow->setText("");  // nothing to compute from: the cut point stays
    EXPECT_EQ(cut->text(), loc("2.92"));

    // The operator enters the cut point with the blue cyclone.
    flow->setText(loc("1.00"));
    PageRig::choose(p().InletTypeBox(), 2);
    EXPECT_EQ(cut->text(), loc("3.99"));
    cut->setFocus();
    rig.settle();
    cut->selectAll();
    // With the cut point being typed, the flow rate follows it the other way round.
    QTest::keyClicks(cut, loc("2.5"));
    EXPECT_EQ(flow->text(), loc("1.52"));
    p().DisplayAvgEdit()->setFocus();
    rig.settle();
    // On leaving, the cut point is written with two decimals ("2.50"), the flow rate keeps 1.52
    // and the cut-point entry ends.
    EXPECT_EQ(flow->text(), loc("1.52"));
    EXPECT_EQ(cut->text(), loc("2.50"));
    EXPECT_FALSE(p().cutPointEntry());

    // A cut point the red cyclone cannot reach.
    PageRig::choose(p().InletTypeBox(), 1);
    rig.dialogs.messages.clear();
    cut->setFocus();
    rig.settle();
    // 12.5 is beyond the red cyclone. One message is shown, the cut point is clamped to 10.00 and
    // the flow rate is recomputed to 1.19.
    cut->setText(loc("12.5"));
    p().DisplayAvgEdit()->setFocus();
    rig.settle();
    EXPECT_EQ(rig.dialogs.messages,
              QStringList{loc("Cut Point 12.50 um is not available with the RED CYCLONE")});
    EXPECT_EQ(flow->text(), loc("1.19"));
    EXPECT_EQ(cut->text(), loc("10.00"));

    // Flow rates out of range.
    rig.dialogs.messages.clear();
    // From the two cases, 4 is clamped down to 3.50 and 0.5 up to 1.00, each with its own message.
    // The field is left through the averaging edit each time.
    for (const auto& [typed, shown] : {std::pair{"4", "3.50"}, std::pair{"0.5", "1.00"}}) {
        flow->setFocus();
        rig.settle();
        flow->setText(loc(typed));
        p().DisplayAvgEdit()->setFocus();
        rig.settle();
        EXPECT_EQ(flow->text(), loc(shown));
    }
    EXPECT_EQ(
        rig.dialogs.messages,
        (QStringList{loc("Flow rate 4 is out of range \r\r Automatically entering 3.50 LPM"),
                     loc("Flow rate 0.5 is out of range \r\r Automatically entering 1.00 LPM")}));

    // TOTAL hides the cut point; the flow rate is still checked.
    flow->setText(loc("5"));
    // Switching the inlet also checks the flow rate. 5 becomes 3.50, the cut point is hidden for
    // TOTAL and nothing lands in the error list.
    PageRig::choose(p().InletTypeBox(), 0);
    EXPECT_TRUE(cut->isHidden());
    EXPECT_EQ(flow->text(), loc("3.50"));
    EXPECT_TRUE(rig.dialogs.errors.isEmpty()) << rig.dialogs.errors.join('|').toStdString();

    // Leaving an empty flow rate: the blank-field message, then the conversion error.
    rig.dialogs.messages.clear();
    // Leaving a blank flow rate gives both the blank-field message and exactly one conversion
    // error.
    flow->setFocus();
    rig.settle();
    flow->clear();
    p().DisplayAvgEdit()->setFocus();
    rig.settle();
    EXPECT_EQ(rig.dialogs.messages, QStringList{"This Field can't be left blank"});
    EXPECT_EQ(rig.dialogs.errors.size(), 1);
}

TEST_F(ConfigPageTest, SettingRepliesFillThePage)
{
    // 3725 s = 1 h (3600) + 2 min (120) + 5 s, shown without zero padding. The flow rate is shown
    // with two decimals.
    rig.reply("LOGPERIOD 3725\r\nDISPLAYAVG 15\r\nFLOWRATE 1.7\r\nCALFACTOR 1.18\r\n");
    EXPECT_EQ(p().LogPeriodHourEdit()->text(), "1");
    EXPECT_EQ(p().LogPeriodMinEdit()->text(), "2");
    EXPECT_EQ(p().LogPeriodSecEdit()->text(), "5");
    EXPECT_EQ(p().DisplayAvgEdit()->text(), "15");
    EXPECT_EQ(p().FlowRateEdit()->text(), loc("1.70"));
    EXPECT_EQ(p().CalFactorEdit()->text(), loc("1.18"));
    // The model keeps the replies' values as written, whatever the page rounds.
    rig.reply("CALFACTOR 1.234\r\nALARM STEL 0.5\r\nAUTOSTART 30 14\r\n");
    EXPECT_EQ(p().CalFactorEdit()->text(), loc("1.23"));
    const InstrumentSettings& m = rig.window->link().model().settings();
    EXPECT_EQ(m.logPeriodSeconds, 3725);
    EXPECT_EQ(m.displayAveragingSeconds, 15);
    EXPECT_EQ(m.flowRateLpm, 1.7);
    EXPECT_EQ(m.calibrationFactor, 1.234);
    EXPECT_EQ(m.alarm, InstrumentSettings::Alarm::Stel);
    EXPECT_EQ(m.alarmLevel, 0.5);
    EXPECT_EQ(m.autoStart.hour, 14);
    EXPECT_FALSE(m.autoStart.day.has_value());
    // 300 hours do not wrap around at 256.
    rig.reply("LOGPERIOD 1080030\r\n");
    EXPECT_EQ(p().LogPeriodHourEdit()->text(), "300");
    EXPECT_EQ(p().LogPeriodSecEdit()->text(), "30");

    // The full form is minute, hour, day, month number and year, then ON/OFF for the check box.
    // Month 6 is shown by name.
    rig.reply("AUTOSTART 30 14 2 6 2021 ON\r\n");
    EXPECT_EQ(p().AutoStartMin()->text(), "30");
    EXPECT_EQ(p().AutoStartHour()->text(), "14");
    EXPECT_EQ(p().AutoStartDay()->text(), "2");
    EXPECT_EQ(p().AutoStartMonth()->currentText(), "Jun");
    EXPECT_EQ(p().AutoStartYear()->text(), "2021");
    EXPECT_TRUE(p().AutoStartEnable()->isChecked());
    rig.reply("AUTOSTART 30 14 2 6 2021 OFF\r\n");
    EXPECT_FALSE(p().AutoStartEnable()->isChecked());

    rig.state.TagNumberChanged = false;
    // TAG sets the tag field, and its OFF unchecks data logging. A reply also sets
    // TagNumberChanged.
    rig.reply("TAG 5 OFF 12 13\r\n");
    EXPECT_EQ(p().TagNumberEdit()->text(), "5");
    EXPECT_FALSE(p().LoggingEnable()->isChecked());
    EXPECT_TRUE(rig.state.TagNumberChanged);

    // TIME gives seconds, minutes and hours in that order: 9 5 14 shows as 14:5:9.
    rig.reply("BACKLIGHT OFF\r\nRHCORRECT ON\r\nINLET 2\r\nTIME 9 5 14\r\n");
    EXPECT_FALSE(p().BacklightEnable()->isChecked());
    EXPECT_TRUE(p().RHCorrectionBox()->isChecked());
    EXPECT_EQ(p().InletTypeBox()->currentText(), "BLUE CYCLONE");
    EXPECT_EQ(p().TimeHourEdit()->text() + ":" + p().TimeMinEdit()->text() + ":" +
                  p().TimeSecEdit()->text(),
              "14:5:9");
    rig.reply("BACKLIGHT ON\r\n");
    EXPECT_TRUE(p().BacklightEnable()->isChecked());
    // Filling the page from replies still marks the configuration as unsaved.
    EXPECT_EQ(p().statusText(), "Configuration edit has not been saved to instrument");
}

// The replies reach the controls through the model, not through the controls'
// names: with every object of the window renamed, each still shows its reply.
TEST_F(ConfigPageTest, RenamedControlsStillShowEveryReply)
{
    // Two site lines are filled first so that the SITE 2 reply has a line to rewrite.
    QPlainTextEdit* sites = rig.window->siteListPage()->SiteList();
    sites->setPlainText("1 \"A\" 1.000\n2 \"B\" 1.000\n");
    for (QObject* o : rig.window->findChildren<QObject*>())
        o->setObjectName(o->objectName() + QStringLiteral("Renamed"));
    // Proves the renaming took effect: the old object name no longer finds the flow rate edit.
    ASSERT_EQ(rig.window->findChild<QLineEdit*>(QStringLiteral("FlowRateEdit")), nullptr);

    rig.reply(
        "V 144 \"1.26\"\r\nV 141 SERIALNUMBER \"20871\"\r\nV 5 \"PM  0.012\" \"mg/m3\" 1\r\n"
        "FLOWRATE 1.7\r\nUNITS 1\r\nANALOGOUT 2\r\nALARM INSTANT 2.25\r\n"
        "SITE 2 \"Pit\" 1.5\r\nTAGS 3 7\r\nTAGS ON 40 50\r\nDATE 4 5 2026\r\n"
        "TIME 9 8 7\r\nBACKLIGHT ON\r\nTAG 7 ON\r\n");
    // The V 144 version reply is enough to show Alarm128 and hide the auto-start year field.
    EXPECT_EQ(p().LabelVer()->text(), "Version 1.26");
    EXPECT_FALSE(p().Alarm128()->isHidden());
    EXPECT_FALSE(p().StelAlarmLevelEdit()->isEnabled());
    EXPECT_EQ(p().StelAlarmLevelEdit()->text(), loc("0.00"));
    EXPECT_TRUE(p().AutoStartYear()->isHidden());
    // One serial number and version reply updates the configuration labels, the main status bar
    // and the panel window together.
    EXPECT_EQ(p().LabelSN()->text(), "Serial No. 20871 ");
    EXPECT_EQ(rig.window->mainPage()->StatusBarMainText()->text(), "Serial No. 20871 Version 1.26");
    EXPECT_EQ(rig.window->panel()->serialText(), "Serial No. 20871 ");
    EXPECT_EQ(rig.window->panel()->versionText(), "Version 1.26");
    EXPECT_EQ(rig.window->panel()->displayLine(0), "PM  0.012");
    EXPECT_EQ(rig.window->panel()->displayLine(1), "mg/m3");
    EXPECT_EQ(p().FlowRateEdit()->text(), loc("1.70"));
    EXPECT_EQ(p().UnitsBox()->currentIndex(), 1);
    EXPECT_EQ(p().AnalogRange(1)->currentIndex(), 2);
    EXPECT_EQ(p().RadioGroupAlarm()->itemIndex(), 1);
    // After the version reply, the instant level is shown with three decimals. The STEL field,
    // never set, keeps two decimals.
    EXPECT_EQ(p().ConcAlarmLevelEdit()->text(), loc("2.250"));
    EXPECT_EQ(p().Edit2()->text(), "2");
    EXPECT_EQ(p().Label25()->text(), "Pit");
    EXPECT_EQ(sites->toPlainText(), "1 \"A\" 1.000\n2 \"Pit\" " + loc("1.500") + "\n");
    QListWidget* tags = rig.window->dataTextPage()->TagListBox();
    ASSERT_EQ(tags->count(), 2);
    // TAGS 3 7 creates two entries, and TAGS ON 40 50 pairs the values with them in order.
    EXPECT_EQ(tags->item(1)->text(), " 7     50");
    EXPECT_EQ(p().DateMonthEdit()->currentText(), "May");
    // TIME 9 8 7 is seconds, minutes and hours, so the fields read 7, 8 and 9.
    EXPECT_EQ(p().TimeHourEdit()->text() + p().TimeMinEdit()->text() + p().TimeSecEdit()->text(),
              "789");
    EXPECT_TRUE(p().BacklightEnable()->isChecked());
    EXPECT_EQ(p().TagNumberEdit()->text(), "7");
    EXPECT_TRUE(p().LoggingEnable()->isChecked());

    // The alarm the operator chooses is the one a later level belongs to.
    p().RadioGroupAlarm()->button(2)->click();
    rig.reply("ALARM TAG 0.75\r\n");
    EXPECT_EQ(p().StelAlarmLevelEdit()->text(), loc("0.750"));
}

TEST_F(ConfigPageTest, UnitsAndRangeReplies)
{
    // ANALOGOUT 4 selects item 4 of the range list belonging to the units in force.
    rig.reply("UNITS 2\r\nANALOGOUT 4\r\n");
    EXPECT_EQ(p().UnitsBox()->currentIndex(), 2);
    EXPECT_FALSE(p().AnalogRange(3)->isHidden());
    EXPECT_EQ(p().AnalogRange(3)->currentIndex(), 4);
    rig.reply("UNITS 2\r\n");  // the same units keep the range
    EXPECT_EQ(p().AnalogRange(3)->currentIndex(), 4);
    rig.reply("UNITS 1\r\n");  // other units start on the first item
    EXPECT_EQ(p().AnalogRange(1)->currentIndex(), 0);
    rig.reply("ANALOGOUT 17\r\n");  // no such item
    // An out-of-range item number leaves the list with no current item rather than clamping.
    EXPECT_EQ(p().AnalogRange(1)->currentIndex(), -1);
}

TEST_F(ConfigPageTest, SiteReplies)
{
    // Here the factor 2 is an integer and is not taken, yet the field is rewritten as 1.000, with
    // three decimals.
    rig.reply("SITE 3 \"Quarry crusher\" 2\r\n");
    EXPECT_EQ(p().Edit2()->text(), "3");
    EXPECT_EQ(p().Label25()->text(), "Quarry crusher");
    EXPECT_EQ(p().CalFactorEdit()->text(), loc("1.000"));  // an integer is no factor
    QPlainTextEdit* list = rig.window->siteListPage()->SiteList();
    // The site list is empty, so the reply has no line to replace and none is added.
    EXPECT_TRUE(list->toPlainText().isEmpty());  // no line is created

    QStringList lines;
    for (int i = 1; i <= 50; ++i)
        lines << QStringLiteral("%1 \"Site %1\" 1.000").arg(i);
    list->setPlainText(lines.join('\n') + '\n');
    // The name contains a byte above 127, which must arrive as Latin-1 in both the label and the
    // site line.
    rig.reply("SITE 3 \"Quarry \xDF\" 2.5\r\n");
    EXPECT_EQ(p().CalFactorEdit()->text(), loc("2.500"));
    const QStringList after = list->toPlainText().split('\n');
    // Line index 2 holds site 3. Only that line changes, and the next line is left as it was.
    EXPECT_EQ(after.value(2), QString::fromLatin1("3 \"Quarry \xDF\" 2") + loc(".500"));
    EXPECT_EQ(after.value(3), "4 \"Site 4\" 1.000");
    // 51 parts: the 50 lines plus the empty string after the final newline.
    EXPECT_EQ(after.size(), 51);
    // Site 51 lies beyond the 50 lines, and SITE 0 has no factor. Neither adds nor changes a line,
    // so the count stays 51.
    rig.reply("SITE 51 \"Far\" 1.0\r\nSITE 0 \"None\"\r\n");
    EXPECT_EQ(list->toPlainText().split('\n').size(), 51);
}

TEST_F(ConfigPageTest, AlarmRepliesAndTheOlderFirmware)
{
    rig.reply("ALARM INSTANT 2.25\r\n");
    EXPECT_EQ(p().RadioGroupAlarm()->itemIndex(), 1);
    EXPECT_EQ(p().ConcAlarmLevelEdit()->text(), loc("2.250"));
    rig.reply("ALARM STEL 0.5\r\n");
    EXPECT_EQ(p().RadioGroupAlarm()->itemIndex(), 2);
    EXPECT_EQ(p().StelAlarmLevelEdit()->text(), loc("0.500"));
    // Before the version is known, ALARM OFF selects button 0 but does not take its level, so
    // 2.250 stays.
    rig.reply("ALARM OFF 1.5\r\n");
    EXPECT_EQ(p().RadioGroupAlarm()->itemIndex(), 0);
    EXPECT_EQ(p().ConcAlarmLevelEdit()->text(), loc("2.250"));
    // Once V 144 reports 1.26, the same ALARM OFF reply does take the level 1.5.
    rig.reply("V 144 \"1.26\"\r\nALARM OFF 1.5\r\n");
    EXPECT_FALSE(p().Alarm128()->isHidden());
    EXPECT_EQ(p().ConcAlarmLevelEdit()->text(), loc("1.500"));
    rig.reply("ALARM ON 3\r\n");  // ON is instant; an integer is no level
    EXPECT_EQ(p().RadioGroupAlarm()->itemIndex(), 1);
    EXPECT_EQ(p().ConcAlarmLevelEdit()->text(), loc("1.500"));
    rig.reply("ALARM TAG 4.5\r\n");  // an unknown mode keeps the selection
    EXPECT_EQ(p().RadioGroupAlarm()->itemIndex(), 1);
    // The unknown mode keeps the instant selection, but its level is still written into the field
    // of that selection.
    EXPECT_EQ(p().ConcAlarmLevelEdit()->text(), loc("4.500"));
}

TEST_F(ConfigPageTest, DateRepliesAndTheInvalidDate)
{
    // 29 February exists in 2024, so no message is shown.
    rig.reply("DATE 29 2 2024\r\n");
    EXPECT_EQ(p().DateDayEdit()->text(), "29");
    EXPECT_EQ(p().DateMonthEdit()->currentText(), "Feb");
    EXPECT_EQ(p().DateYearEdit()->text(), "2024");
    EXPECT_TRUE(rig.dialogs.messages.isEmpty());

    // 31 February 2021 does not exist. The message switches the clock choice to button 1, which
    // loads rig.clock (3 March 2024 14:05:09).
    rig.reply("DATE 31 2 2021\r\n");
    EXPECT_EQ(rig.dialogs.messages,
              QStringList{"Invalid time or date: \n \n Try loading the computer's time and date."});
    EXPECT_EQ(p().ClockChangeChoice()->itemIndex(), 1);
    // The choice loads the computer's clock into the fields.
    EXPECT_EQ(p().DateDayEdit()->text(), "03");
    EXPECT_EQ(p().DateMonthEdit()->currentText(), "Mar");
    EXPECT_EQ(p().DateYearEdit()->text(), "2024");
    EXPECT_EQ(p().TimeHourEdit()->text() + p().TimeMinEdit()->text() + p().TimeSecEdit()->text(),
              "140509");
}

TEST_F(ConfigPageTest, TagListReplies)
{
    QListWidget* tags = rig.window->dataTextPage()->TagListBox();
    // Tag numbers are right-aligned in two characters (" 1", "12").
    rig.reply("TAGS 1 2 4 12\r\n");
    ASSERT_EQ(tags->count(), 4);
    EXPECT_EQ(tags->item(0)->text(), " 1");
    EXPECT_EQ(tags->item(3)->text(), "12");
    // TAGS ON values are paired with the existing entries in order, and the two extra values (77,
    // 88) are dropped.
    rig.reply("TAGS ON 100 0 3000 6 77 88\r\n");  // more numbers than entries
    EXPECT_EQ(tags->count(), 4);
    EXPECT_EQ(tags->item(0)->text(), " 1    100");
    EXPECT_EQ(tags->item(3)->text(), "12      6");
    // A bare TAGS reply empties the list.
    rig.reply("TAGS\r\n");
    EXPECT_EQ(tags->count(), 0);
}

TEST_F(ConfigPageTest, NormalisingThePage)
{
    rig.reply("LOGPERIOD 90\r\n");
    p().AutoStartYear()->setText("24");
    p().TagNumberEdit()->setText("7");
    // FormatTime pads the log period to two digits per field, "24" becomes 2024, the tag becomes
    // "07" and the flow rate is left alone.
    p().FormatTime();
    EXPECT_EQ(p().LogPeriodHourEdit()->text() + ":" + p().LogPeriodMinEdit()->text() + ":" +
                  p().LogPeriodSecEdit()->text(),
              "00:01:30");
    EXPECT_EQ(p().AutoStartYear()->text(), "2024");
    EXPECT_EQ(p().TagNumberEdit()->text(), "07");
    EXPECT_EQ(p().FlowRateEdit()->text(), loc("1.20"));
    // The three cases are consistent with keeping the last two digits of the year in the 2000s:
    // 2024 and 1924 both give 2024, and 0000 gives 2000.
    for (const char* year : {"2024", "1924", "0000"}) {
        p().AutoStartYear()->setText(year);
        p().FormatTime();
        EXPECT_EQ(p().AutoStartYear()->text(), year == QLatin1String("0000") ? "2000" : "2024");
    }
    // A non-numeric time field makes FormatTime throw a ConversionError instead of reporting it.
    p().TimeMinEdit()->setText("x");
    EXPECT_THROW(p().FormatTime(), ConversionError);
}

TEST_F(ConfigPageTest, ClockChoiceAndTheChecks)
{
    rig.clock = QDateTime(QDate(2024, 3, 3), QTime(7, 5, 9));
    // Button 1 copies rig.clock into the date and time fields, zero-padded: 03, 07, 05, 09.
    p().ClockChangeChoice()->button(1)->click();
    EXPECT_EQ(p().DateYearEdit()->text(), "2024");
    EXPECT_EQ(p().DateMonthEdit()->currentText(), "Mar");
    EXPECT_EQ(p().DateDayEdit()->text() + p().TimeHourEdit()->text() + p().TimeMinEdit()->text() +
                  p().TimeSecEdit()->text(),
              "03070509");

    // A manual clock that cannot be: the question, and the answer decides.
    p().ClockChangeChoice()->button(2)->click();
    // Hour 24 is no valid manual time. With a Yes answer there is exactly one question, the choice
    // moves to button 1 and the clock's hour 07 is loaded.
    p().TimeHourEdit()->setText("24");
    rig.dialogs.yesNoAnswer = true;
    p().CheckManualTimeExecute();
    EXPECT_EQ(rig.dialogs.questions.size(), 1);
    EXPECT_EQ(p().ClockChangeChoice()->itemIndex(), 1);
    EXPECT_EQ(p().TimeHourEdit()->text(), "07");

    // Sixty minutes is not accepted. The check shows one message and the field ends as "01".
    p().LogPeriodMinEdit()->setText("60");
    p().CheckLogPeriodExecute();
    EXPECT_EQ(p().LogPeriodMinEdit()->text(), "01");
    EXPECT_EQ(rig.dialogs.messages.size(), 1);

    // Auto-start on 31 April.
    rig.dialogs.messages.clear();
    p().AutoStartEnable()->setChecked(true);
    // Month index 3 is April, which has no day 31, so the check rejects it and unchecks
    // auto-start.
    p().AutoStartMonth()->setCurrentIndex(3);
    p().AutoStartDay()->setText("31");
    p().CheckAutoStartTimeExecute();
    EXPECT_EQ(rig.dialogs.messages, QStringList{"An error was detected in the Auto Start Time."});
    EXPECT_FALSE(p().AutoStartEnable()->isChecked());

    // 1000 days after the clock (3 March 2024 07:05:09).
    rig.dialogs.messages.clear();
    p().AutoStartEnable()->setChecked(true);
    p().AutoStartYear()->setText("2026");
    p().AutoStartMonth()->setCurrentIndex(10);
    p().AutoStartDay()->setText("28");
    p().AutoStartHour()->setText("08");
    p().AutoStartMin()->setText("00");
    p().CheckAutoStartTimeExecute();
    EXPECT_EQ(rig.dialogs.messages,
              QStringList{"An error was detected in the Auto Start Time.\r Time entered exceeds "
                          "the limit of 999 days."});
    EXPECT_FALSE(p().AutoStartEnable()->isChecked());

    // Passed: "No" puts it an hour after the clock and switches it off.
    p().AutoStartEnable()->setChecked(true);
    p().AutoStartYear()->setText("2024");
    p().AutoStartMonth()->setCurrentIndex(2);
    p().AutoStartDay()->setText("03");
    p().AutoStartHour()->setText("06");
    rig.dialogs.yesNoAnswer = false;
    p().CheckAutoStartTimeExecute();
    EXPECT_EQ(rig.dialogs.questions.last(),
              "Auto Start time entered has passed. Start instrument now?");
    EXPECT_FALSE(p().AutoStartEnable()->isChecked());
    // With No and the clock at 07:05, the check sets 08:00 and unchecks auto-start.
    EXPECT_EQ(p().AutoStartHour()->text() + ":" + p().AutoStartMin()->text(), "08:00");
    // "Yes" starts it in the clock's current minute.
    p().AutoStartEnable()->setChecked(true);
    p().AutoStartHour()->setText("06");
    rig.dialogs.yesNoAnswer = true;
    p().CheckAutoStartTimeExecute();
    EXPECT_TRUE(p().AutoStartEnable()->isChecked());
    EXPECT_EQ(p().AutoStartHour()->text() + ":" + p().AutoStartMin()->text(), "07:05");

    // Two hours ahead: the countdown on the status line.
    p().AutoStartHour()->setText("09");
    p().AutoStartMin()->setText("05");
    p().CheckAutoStartTimeExecute();
    EXPECT_EQ(p().statusText(), "Instrument will auto start in about 1 hr and 59 min");
}

// With no instrument, these commands must leave nothing behind. Get stays enabled, no override
// cursor is left set, no message is shown and the status line stays empty.
TEST_F(ConfigPageTest, WithoutALinkTheButtonsDoNothing)
{
    rig.window->ViewConfigExecute();  // the first showing would read
    rig.settle();
    EXPECT_TRUE(p().GetConfig()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    p().SetConfig()->click();
    EXPECT_TRUE(rig.dialogs.messages.isEmpty());
    EXPECT_TRUE(p().statusText().isEmpty());
}

}  // namespace
}  // namespace nesmo::test
