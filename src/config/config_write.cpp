// Writing the whole configuration shown on the page to the instrument, in its
// fixed order, with the checks and repairs that come before.
#include "config/config_page.h"

#include <QScopedValueRollback>

#include "config/write_rules.h"
#include "core/conversion.h"
#include "core/number_pattern.h"
#include "link/command_format.h"
#include "link/command_sequence.h"
#include "link/commands.h"
#include "link/link.h"
#include "widgets/busy_scope.h"

namespace nesmo {

namespace {

// Gives the word a checkbox's state is sent as in a command: "on" when ticked, "off" otherwise.
const char* onOff(const QCheckBox* box)
{
    return box->isChecked() ? "on" : "off";
}

// Converts the field's text to Latin-1 bytes, for commands that carry the operator's typed text as
// it stands rather than a parsed number.
QByteArray latin1(const QLineEdit* field)
{
    return field->text().toLatin1();
}

}  // namespace

// An empty list means every selection the write needs is present. Any other list is shown to the
// operator, and the write stops before the link is taken.
QStringList ConfigPage::missingSelections() const
{
    // Each of these is sent as its item number: with none selected the
    // instrument would be told -1, or month 0.
    QStringList missing;
    // The range list depends on the chosen units, so the range can only be checked once a units
    // entry is selected.
    if (unitsBox_->currentIndex() < 0)
        missing << QStringLiteral("Units");
    else if (QComboBox* range = rangeListFor(unitsBox_->currentIndex());
             range && range->currentIndex() < 0)
        missing << QStringLiteral("Analog Output range");
    if (inletTypeBox_->currentIndex() < 0) missing << QStringLiteral("Inlet Type");
    // The month matters only for an auto-start that is switched on.
    if (autoStartEnable_->isChecked() && autoStartMonth_->currentIndex() < 0)
        missing << QStringLiteral("Auto Start month");
    // Item 2 is the clock choice whose typed date sendClock sends, so only then must the date's
    // month be chosen.
    if (clockChangeChoice_->itemIndex() == 2 && dateMonth_->currentIndex() < 0)
        missing << QStringLiteral("the month of the instrument's date");
    return missing;
}

// Silently does nothing while the link is closed, a firmware upgrade runs or the button is
// disabled. Each refusal before the long operation is taken leaves the instrument untouched.
void ConfigPage::SetConfigClick()
{
    if (!link_.linkOpen() || state_.FirmwareUpgradeActive || !setConfig_->isEnabled()) return;
    // Units are empty here because the reported code has no entry: with a list of N entries, any
    // code N or above.
    if (unitsBox_->currentIndex() < 0 && state_.UnitsReported >= unitsBox_->count()) {
        // Reading again gives the same code: say so instead of advising it.
        dialogs_.message(config::unknownUnitsMessage(state_.UnitsReported));
        return;
    }
    if (const QStringList missing = missingSelections(); !missing.isEmpty()) {
        dialogs_.message(config::missingSelectionMessage(missing));
        return;
    }
    // When the operation is not taken, its refusal text is shown and nothing is sent.
    const LongOperation operation(link_.operations(), QStringLiteral("writing the configuration"));
    if (!operation.taken()) {
        dialogs_.message(operation.refusal());
        return;
    }
    CommandSequence sequence(link_);
    // Points sequence_ at this local sequence only while the write runs. The rollback restores the
    // previous value on every exit, including the exception, so send never reaches a destroyed
    // sequence.
    const QScopedValueRollback<CommandSequence*> ownSequence(sequence_, &sequence);
    try {
        writeConfiguration();
    } catch (const InstrumentNotAnswering&) {
        // The sequence gave up on an exchange, so the steps after it were never sent.
        setStatus(
            QStringLiteral("The instrument does not answer: the configuration was not "
                           "sent whole, and the instrument may not match the page."));
    }
}

// The run-mode query comes first, and InstrumentRunning is checked after it, so a running
// instrument is refused before any setting changes. The checks run directly just before the sends
// that read their fields, so a field they rewrite goes out corrected, and an error they raise
// stops the rest.
void ConfigPage::writeConfiguration()
{
    CommandSequence& sequence = *sequence_;
    send(cmd::kRunMode);
    if (state_.InstrumentRunning) {
        dialogs_.message(QString::fromLatin1(config::kRunModeRefusal));
        return;
    }

    // Held until this method returns, including an early exit by exception.
    BusyScope busy(setConfig_);
    send(cmd::kFirmwareVersionSet);
    ChangeClockChoiceExecute();
    CheckLogPeriodExecute();
    sendLogPeriod();
    checkTagNumber();
    send(formatCommand(cmd::kTagSetFmt, latin1(tagNumber_).constData(), onOff(loggingEnable_)));

    send(formatCommand(cmd::kDisplayAvgSetFmt, latin1(displayAvg_).constData()));
    const int units = unitsBox_->currentIndex();
    send(formatCommand(cmd::kUnitsSetFmt, units));
    // Units outside 0 to 3 have no range list: nothing to send for the range.
    if (QComboBox* range = rangeListFor(units))
        send(formatCommand(cmd::kAnalogOutSetFmt, range->currentIndex()));
    // The typed rate is narrowed to float first, so the command carries its single-precision
    // value.
    const float flow = static_cast<float>(strToFloat(flowRate_->text()));
    send(formatCommand(cmd::kFlowRateSetFmt, double(flow)));
    send(formatCommand(cmd::kRhCorrectSetFmt, onOff(rhCorrection_)));
    send(formatCommand(cmd::kBacklightSetFmt, onOff(backlight_)));

    sendAlarm();
    send(formatCommand(cmd::kInletSetFmt, inletTypeBox_->currentIndex()));
    sendSite();
    sendClock();
    CheckAutoStartTimeExecute();
    sendAutoStart();
    FormatTime();

    // showReported hides the year field for older firmware, so an enabled auto-start counts as
    // delayed only with newer firmware.
    const bool delayedAutoStart = autoStartEnable_->isChecked() && !autoStartYear_->isHidden();
    if (delayedAutoStart) dialogs_.message(QString::fromLatin1(config::kDelayedAutoStart));
    // The status tells how many exchanges went unanswered during the whole write.
    setStatus(config::writeStatus(sequence.unanswered(), delayedAutoStart));
}

// Sends the period as total seconds, then rewrites the fields two-digit: 1, 30 and 5 send 5405 and
// show 01, 30 and 05.
void ConfigPage::sendLogPeriod()
{
    // After the check each field holds an integer from 0 to 59.
    const int h = strToInt(logPeriodHour_->text()) & 0xFF;
    const int m = strToInt(logPeriodMin_->text()) & 0xFF;
    const int s = strToInt(logPeriodSec_->text()) & 0xFF;
    send(formatCommand(cmd::kLogPeriodSetFmt, h * 3600 + m * 60 + s));
    const QString two = QStringLiteral("00");
    logPeriodSec_->setText(pattern::formatNumber(two, s));
    logPeriodMin_->setText(pattern::formatNumber(two, m));
    logPeriodHour_->setText(pattern::formatNumber(two, h));
}

void ConfigPage::checkTagNumber()
{
    // Case A: the tag number was not touched; the instrument's own comes back.
    if (loggingEnable_->isChecked() && !state_.TagNumberChanged) {
        send(cmd::kTagQuery);
        loggingEnable_->setChecked(true);
    }
    // Case B: the tag number may point at a tag that holds data: move it to the
    // next free one.
    if (!loggingEnable_->isChecked() || !state_.TagNumberChanged) return;
    // Cleared before the query, so a changed number is moved at most once per change.
    state_.TagNumberChanged = false;
    send(cmd::kTagsQuery);
    QList<int> logged;
    for (const ReportedTag& tag : link_.model().tags())
        logged << tag.number;
    // Built from the tags the instrument listed in reply to the tags query just sent.
    const int next = config::nextFreeTag(logged);
    // A listed tag equal to the typed number holds data; the operator is told, and the field takes
    // the next free tag.
    for (int tag : std::as_const(logged)) {
        if (tag != strToInt(tagNumber_->text())) continue;
        dialogs_.message(config::tagHoldsDataMessage(tagNumber_->text(), next));
        tagNumber_->setText(QString::number(next));
    }
}

// Older firmware is known by the visible alarm128 label; there a STEL choice falls back to the
// concentration alarm with a zero STEL level.
void ConfigPage::sendAlarm()
{
    int selection = radioGroupAlarm_->itemIndex();
    const bool oldFirmware = !alarm128_->isHidden();
    if (oldFirmware && selection == 2) {
        selection = 1;
        stelAlarmLevel_->setText(pattern::formatNumber(QStringLiteral("0.000"), 0.0));
        dialogs_.message(QString::fromLatin1(config::kStelNeedsUpgrade));
    } else {
        strToFloat(stelAlarmLevel_->text());  // must be a number, whatever is sent
    }
    // Stays zero for choice 0 or any other item, so only choices 1 and 2 carry a typed level.
    float level = 0.0f;
    if (selection == 1) level = static_cast<float>(strToFloat(concAlarmLevel_->text()));
    if (selection == 2) level = static_cast<float>(strToFloat(stelAlarmLevel_->text()));
    for (const QByteArray& command : config::alarmCommands(selection, oldFirmware, level))
        send(command);
}

// The factor goes into the command only while Edit_CF is ticked. Unticking it and disabling the
// field afterwards means a later write needs a fresh tick to send a factor again.
void ConfigPage::sendSite()
{
    const float factor = static_cast<float>(strToFloat(calFactor_->text()));
    const int site = strToInt(edit2_->text());
    const QByteArray command = config::siteCommand(site, editCF_->isChecked(), factor);
    editCF_->setChecked(false);
    calFactor_->setEnabled(false);
    send(command);
    // Compares the exact text, so only "1" is followed by the factory-default command.
    if (edit2_->text() == QLatin1String("1")) send(cmd::kSiteFactoryDefault);
}

void ConfigPage::sendClock()
{
    // Manual fields are checked before they are read into the commands.
    if (clockChangeChoice_->itemIndex() == 2) CheckManualTimeExecute();
    switch (clockChangeChoice_->itemIndex()) {
        // Choice 0 only reads the instrument's clock back, leaving it unchanged.
        case 0:
            send(cmd::kTimeRead);
            send(cmd::kDateRead);
            break;
        // Sets the instrument from now(), which is the computer's clock unless setClock replaced
        // it.
        case 1: {
            const QDateTime t = now();
            send(formatCommand(cmd::kTimeSetFmt, t.time().second(), t.time().minute(),
                               t.time().hour()));
            send(
                formatCommand(cmd::kDateSetFmt, t.date().day(), t.date().month(), t.date().year()));
            break;
        }
        // The month goes as list index plus one: a selected March, index 2, is sent as 3.
        case 2:
            send(formatCommand(cmd::kTimeManualFmt, latin1(timeSec_).constData(),
                               latin1(timeMin_).constData(), latin1(timeHour_).constData()));
            send(formatCommand(cmd::kDateManualFmt, latin1(dateDay_).constData(),
                               dateMonth_->currentIndex() + 1, latin1(dateYear_).constData()));
            break;
        default: break;
    }
}

// Sends the auto-start with the year only when the year field is shown; the year text is cut to
// two digits first, so 2031 becomes 31.
void ConfigPage::sendAutoStart()
{
    // The instrument keeps a two-digit year.
    autoStartYear_->setText(QString::number(strToInt(autoStartYear_->text()) % 100));
    const QByteArray min = latin1(autoStartMin_), hour = latin1(autoStartHour_),
                     day = latin1(autoStartDay_);
    // With auto-start off and no month chosen (the instrument reported none), any
    // month does: January.
    const int month = qMax(autoStartMonth_->currentIndex(), 0) + 1;
    if (!autoStartYear_->isHidden())
        send(formatCommand(cmd::kAutoStartYearSetFmt, min.constData(), hour.constData(),
                           day.constData(), month, latin1(autoStartYear_).constData(),
                           onOff(autoStartEnable_)));
    else
        send(formatCommand(cmd::kAutoStartSetFmt, min.constData(), hour.constData(),
                           day.constData(), month, onOff(autoStartEnable_)));
}

}  // namespace nesmo
