#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace nesmo {

// A real number of a reply: its value at the precision of the reply's digits
// ("1.234" stays 1.234, not the nearest float), and the single-precision value
// the instrument itself keeps, which is what the pages show.
struct ReportedReal {
    double value = 0;
    float single = 0;
    bool operator==(const ReportedReal&) const = default;
    friend bool operator==(const ReportedReal& a, double b) { return a.value == b; }
};

// The instrument's settings as it reported them, as typed values in no locale.
// A value the instrument has not reported since the model was made is empty.
// The alarm mode and the units are also what the operator last chose on the
// configuration page: a later reply's meaning depends on them.
struct InstrumentSettings {
    // The fields of an AUTOSTART reply as far as it went; the month as sent,
    // valid or not.
    struct AutoStart {
        std::optional<int> year, month, day, hour, minute;
        std::optional<bool> enabled;
        bool operator==(const AutoStart&) const = default;
    };
    struct Site {
        std::optional<int> number;
        std::optional<QString> name;
        std::optional<ReportedReal> factor;  // 1 when the reply gave a name and no factor
        bool operator==(const Site&) const = default;
    };
    enum class Alarm { Off, Instant, Stel };
    static constexpr int kUnitCount = 3;  // the units codes the page offers

    std::optional<qint64> logPeriodSeconds;
    std::optional<int> tag;
    std::optional<bool> logging;
    AutoStart autoStart;
    std::optional<int> displayAveragingSeconds;
    std::optional<int> units;  // 0 MASS [ug/m3], 1 SCAT [ /Mm ], 2 MASS [mg/m3]
    std::optional<int> analogRange;
    std::optional<ReportedReal> flowRateLpm;
    std::optional<bool> rhCorrection;
    std::optional<bool> backlight;
    std::optional<Alarm> alarm;
    std::optional<ReportedReal> alarmLevel;  // of the alarm mode reported with it
    std::optional<int> inlet;                // 0 TOTAL, 1 RED CYCLONE, 2 BLUE CYCLONE
    Site site;
    std::optional<ReportedReal> calibrationFactor;
    bool operator==(const InstrumentSettings&) const = default;
};

// The instrument's clock as its DATE and TIME replies gave it, each field as
// far as its reply went, taken as it comes.
struct InstrumentClock {
    struct Date {
        std::optional<int> day, month, year;
        bool invalid = false;  // all three came and name no day of the calendar
        bool operator==(const Date&) const = default;
    };
    struct Time {
        std::optional<int> hour, minute, second;
        bool operator==(const Time&) const = default;
    };
    Date date;
    Time time;
    bool operator==(const InstrumentClock&) const = default;
};

// One entry of the instrument's tag list: its number and the numbers a TAGS
// reply with a keyword added to it (the record count), in the order they came.
struct ReportedTag {
    int number = 0;
    QList<int> counts;
    bool operator==(const ReportedTag&) const = default;
};

// Everything the instrument has reported that the windows show or that a
// later reply depends on. The reply handlers write it; the pages show it and
// the command-line tool reports it. Each change names what changed.
class InstrumentModel : public QObject {
    Q_OBJECT
public:
    enum class Part {
        SerialNumber,
        Firmware,
        DisplayLines,
        LogPeriod,
        AutoStart,
        Tag,
        DisplayAveraging,
        Units,
        AnalogRange,
        FlowRate,
        RhCorrection,
        Backlight,
        AlarmMode,
        AlarmLevel,
        Inlet,
        Site,
        CalibrationFactor,
        Date,
        Time,
        TagList,    // a new list
        TagCounts,  // numbers added to the entries of the list
    };

    explicit InstrumentModel(QObject* parent = nullptr) : QObject(parent) {}

    const InstrumentSettings& settings() const { return settings_; }
    const InstrumentClock& clock() const { return clock_; }
    const QList<ReportedTag>& tags() const { return tags_; }
    // V 141 and V 144, empty until reported; the firmware as the reply wrote it.
    const QString& serialNumber() const { return serial_; }
    const QString& firmwareText() const { return firmwareText_; }
    // Firmware version x 100, empty until reported.
    std::optional<int> firmwareVersion() const { return firmware_; }
    // Firmware older than 1.28: no STEL alarm and no auto-start year.
    bool olderFirmware() const { return firmware_ && *firmware_ < kAlarmsFrom; }
    // The two lines of the instrument's display (V 5).
    const QString& displayLine(int line) const { return display_[line == 0 ? 0 : 1]; }

    static constexpr int kAlarmsFrom = 128;  // firmware 1.28 and newer

    // Changes a part and tells so.
    template <typename Change>
    void updateSettings(Part part, Change&& change)
    {
        change(settings_);
        emit changed(part);
    }
    template <typename Change>
    void updateClock(Part part, Change&& change)
    {
        change(clock_);
        emit changed(part);
    }
    template <typename Change>
    void updateTags(Part part, Change&& change)
    {
        change(tags_);
        emit changed(part);
    }
    void setSerialNumber(const QString& serial);
    void setFirmware(const QString& text, int version);
    void setDisplayLines(const QString& first, const QString& second);

signals:
    void changed(InstrumentModel::Part part);

private:
    InstrumentSettings settings_;
    InstrumentClock clock_;
    QList<ReportedTag> tags_;
    QString serial_;
    QString firmwareText_;
    std::optional<int> firmware_;
    QString display_[2];
};

}  // namespace nesmo
