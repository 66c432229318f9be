// What the instrument reported, on the page: each part of the model shows in
// its controls as it changes, in the texts and formats the page has always
// used. Setting a control runs its own change handler, as the operator's
// change would.

#include "config/config_page.h"
#include "core/number_pattern.h"
#include "link/link.h"

namespace nesmo {

namespace {

// Fixed-point texts of the replies: up to 5 integer digits (6 for a site's
// factor) before exponent notation takes over.
constexpr int kFixedDigits = 5;
constexpr int kSiteFactorDigits = 6;

// The entry of a drop-down list, none for one it does not have.
void select(QComboBox* box, int index)
{
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

// The month list's entry of a month number; none for a number that is no month.
int monthIndex(int month)
{
    return month >= 1 && month <= 12 ? month - 1 : -1;
}

void showNumber(QLineEdit* field, const std::optional<int>& n)
{
    if (n) field->setText(QString::number(*n));
}

}  // namespace

void ConfigPage::bindModel()
{
    InstrumentModel& model = link_.model();
    connect(&model, &InstrumentModel::changed, this, &ConfigPage::showReported);
    // The alarm mode and the units the page shows are those a later reply is read
    // against, whether the instrument reported them or the operator chose them.
    const auto chosenAlarm = [this, &model] {
        const int item = radioGroupAlarm_->itemIndex();
        if (item < 0 || item > 2) return;
        const auto mode = InstrumentSettings::Alarm(item);
        if (model.settings().alarm != mode)
            model.updateSettings(InstrumentModel::Part::AlarmMode,
                                 [mode](InstrumentSettings& s) { s.alarm = mode; });
    };
    connect(radioGroupAlarm_, &RadioGroup::changed, this, chosenAlarm);
    chosenAlarm();
    connect(unitsBox_, &QComboBox::activated, this, [&model](int units) {
        if (model.settings().units != units)
            model.updateSettings(InstrumentModel::Part::Units,
                                 [units](InstrumentSettings& s) { s.units = units; });
    });
}

void ConfigPage::showReported(InstrumentModel::Part part)
{
    using Part = InstrumentModel::Part;
    const InstrumentModel& model = link_.model();
    const InstrumentSettings& s = model.settings();
    switch (part) {
        case Part::SerialNumber:
            labelSN_->setText(QStringLiteral("Serial No. ") + model.serialNumber() + u' ');
            break;
        case Part::Firmware: {
            const bool old = model.olderFirmware();
            alarm128_->setVisible(old);
            stelAlarmLevel_->setEnabled(!old);
            // Written with the user's decimal separator, like every number in a field.
            if (old) stelAlarmLevel_->setText(pattern::formatNumber(QStringLiteral("0.00"), 0.0));
            autoStartYear_->setVisible(!old);
            labelVer_->setText(QStringLiteral("Version %1").arg(model.firmwareText()));
            break;
        }
        case Part::FlowRate:
            flowRate_->setText(pattern::fixedNumber(s.flowRateLpm->single, 2, kFixedDigits));
            break;
        case Part::DisplayAveraging:
            displayAvg_->setText(pattern::fixedNumber(*s.displayAveragingSeconds, 0, kFixedDigits));
            break;
        case Part::CalibrationFactor:
            calFactor_->setText(pattern::fixedNumber(s.calibrationFactor->single, 2, kFixedDigits));
            break;
        case Part::Backlight: backlight_->setChecked(*s.backlight); break;
        case Part::Units:
            select(unitsBox_, *s.units);
            ShowAnalogRangeBox(*s.units);
            break;
        case Part::AnalogRange:
            if (QComboBox* list = rangeListFor(s.units.value_or(-1))) select(list, *s.analogRange);
            break;
        case Part::RhCorrection: rhCorrection_->setChecked(*s.rhCorrection); break;
        case Part::LogPeriod: {
            // Periods of 256 hours and more keep their whole hour count.
            const qint64 seconds = *s.logPeriodSeconds;
            const qint64 h = seconds / 3600;
            const qint64 m = (seconds - 3600 * h) / 60;
            logPeriodHour_->setText(QString::number(h));
            logPeriodMin_->setText(QString::number(m));
            logPeriodSec_->setText(QString::number(seconds - 3600 * h - 60 * m));
            break;
        }
        case Part::AutoStart: {
            const InstrumentSettings::AutoStart& a = s.autoStart;
            showNumber(autoStartMin_, a.minute);
            showNumber(autoStartHour_, a.hour);
            showNumber(autoStartDay_, a.day);
            if (a.month) select(autoStartMonth_, monthIndex(*a.month));
            showNumber(autoStartYear_, a.year);
            if (a.enabled) autoStartEnable_->setChecked(*a.enabled);
            break;
        }
        case Part::Site: {
            showNumber(edit2_, s.site.number);
            if (!s.site.name) break;
            label25_->setText(*s.site.name);
            calFactor_->setText(pattern::fixedNumber(s.site.factor->single, 3, kSiteFactorDigits));
            break;
        }
        case Part::Tag:
            showNumber(tagNumber_, s.tag);
            if (s.logging) loggingEnable_->setChecked(*s.logging);
            break;
        case Part::AlarmMode:
            if (s.alarm) radioGroupAlarm_->setItemIndex(int(*s.alarm));
            break;
        case Part::AlarmLevel: {
            const QString level =
                pattern::formatNumber(QStringLiteral("####0.000"), s.alarmLevel->single);
            switch (radioGroupAlarm_->itemIndex()) {
                case 0:
                    // Older firmware reports the instant level with a disabled alarm.
                    if (model.olderFirmware()) concAlarmLevel_->setText(level);
                    break;
                case 1: concAlarmLevel_->setText(level); break;
                case 2: stelAlarmLevel_->setText(level); break;
                default: break;
            }
            break;
        }
        case Part::Inlet: select(inletTypeBox_, *s.inlet); break;
        case Part::Date: {
            const InstrumentClock::Date& d = model.clock().date;
            showNumber(dateDay_, d.day);
            if (d.month) select(dateMonth_, monthIndex(*d.month));
            showNumber(dateYear_, d.year);
            if (d.invalid) clockChangeChoice_->setItemIndex(1);
            break;
        }
        case Part::Time: {
            const InstrumentClock::Time& t = model.clock().time;
            showNumber(timeSec_, t.second);
            showNumber(timeMin_, t.minute);
            showNumber(timeHour_, t.hour);
            break;
        }
        case Part::DisplayLines:
        case Part::TagList:
        case Part::TagCounts: break;
    }
}

}  // namespace nesmo
