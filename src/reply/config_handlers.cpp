#include "reply/config_handlers.h"

#include <charconv>
#include <cstring>

#include "core/date_time.h"

namespace nesmo {

namespace {

// Keyword codes of the setting replies.
namespace code {
constexpr int FlowRate = 40;
constexpr int DisplayAvg = 41;
constexpr int Battery = 44;
constexpr int CalFactor = 43;
constexpr int Backlight = 45;
constexpr int Units = 46;
constexpr int RhCorrect = 47;
constexpr int Huh = 49;
constexpr int LogPeriod = 50;
constexpr int AutoStart = 51;
constexpr int Site = 52;
constexpr int Tag = 53;
constexpr int Tags = 54;
constexpr int AnalogOut = 55;
constexpr int Alarm = 56;
constexpr int Instant = 58;
constexpr int Stel = 59;
constexpr int Time = 61;
constexpr int Date = 62;
constexpr int TempUnits = 63;
constexpr int Inlet = 65;
}  // namespace code

constexpr char kInvalidDate[] =
    "Invalid time or date: \n \n Try loading the computer's time and date.";

// The next token of the line; never reads past its end.
quint8 next(Lexer& lx)
{
    if (lx.TokenKind == TokEnd) return TokEnd;
    return lx.Advance();
}

bool nextInteger(Lexer& lx)
{
    return next(lx) == TokInteger;
}

bool nextKeyword(Lexer& lx)
{
    return next(lx) == TokKeyword;
}

// The current real token: at the precision it was written with, in no locale,
// and as the instrument's single-precision value.
ReportedReal replyReal(const Lexer& lx)
{
    const char* p = lx.TokenText;
    if (*p == '+') ++p;
    const char* const end = p + std::strlen(p);
    // The token's text ends with the character that ended the number.
    double v = 0;
    const auto r = std::from_chars(p, end, v);
    const float single = lx.realValue();
    return {r.ec == std::errc() && r.ptr > p ? v : double(single), single};
}

using Alarm = InstrumentSettings::Alarm;
using Part = InstrumentModel::Part;

void site(Lexer& lx, InstrumentModel& model)
{
    if (!nextInteger(lx)) return;
    InstrumentSettings::Site site;
    site.number = lx.TokenValue;
    if (next(lx) == TokString) {
        site.name = lx.text();
        site.factor = next(lx) == TokReal ? replyReal(lx) : ReportedReal{1.0, 1.0f};
    }
    model.updateSettings(Part::Site, [&](InstrumentSettings& s) {
        s.site = site;
        if (site.factor) s.calibrationFactor = site.factor;
    });
}

void tags(Lexer& lx, InstrumentModel& model)
{
    if (next(lx) == TokKeyword) {
        // A second number for each listed tag, in the order of the list. Numbers
        // beyond the list's end have no entry to go to.
        QList<int> counts;
        while (nextInteger(lx))
            counts << lx.TokenValue;
        model.updateTags(Part::TagCounts, [&](QList<ReportedTag>& list) {
            for (qsizetype i = 0; i < list.size() && i < counts.size(); ++i)
                list[i].counts << counts[i];
        });
        return;
    }
    QList<ReportedTag> list;
    while (lx.TokenKind == TokInteger) {
        list.append(ReportedTag{lx.TokenValue, {}});
        next(lx);
    }
    model.updateTags(Part::TagList, [&](QList<ReportedTag>& tags) { tags = list; });
}

void alarm(Lexer& lx, InstrumentModel& model)
{
    if (!nextKeyword(lx)) return;
    std::optional<Alarm> mode;
    switch (lx.TokenValue) {
        case kw::Off: mode = Alarm::Off; break;
        case kw::On:
        case code::Instant: mode = Alarm::Instant; break;
        case code::Stel: mode = Alarm::Stel; break;
        default: break;
    }
    if (mode)
        model.updateSettings(Part::AlarmMode, [&](InstrumentSettings& s) {
            s.alarm = mode;
            s.alarmLevel.reset();
        });
    if (next(lx) != TokReal) return;
    // The level belongs to the mode reported with it, or to the mode already known.
    const ReportedReal level = replyReal(lx);
    model.updateSettings(Part::AlarmLevel, [&](InstrumentSettings& s) { s.alarmLevel = level; });
}

void date(Lexer& lx, InstrumentView& view, InstrumentModel& model)
{
    InstrumentClock::Date d;
    const auto done = [&] {
        model.updateClock(Part::Date, [&](InstrumentClock& c) { c.date = d; });
    };
    if (!nextInteger(lx)) return;
    d.day = lx.TokenValue;
    if (!nextInteger(lx)) return done();
    d.month = lx.TokenValue;
    if (!nextInteger(lx)) return done();
    d.year = lx.TokenValue;
    double serial = 0;
    d.invalid = !datetime::encodeDate(*d.year, *d.month, *d.day, serial);
    if (d.invalid) view.postMessage(QString::fromLatin1(kInvalidDate));
    done();
}

}  // namespace

void installConfigHandlers(ReplyParser& parser, InstrumentView& view, AppState& state,
                           InstrumentModel& model)
{
    InstrumentView* v = &view;
    AppState* st = &state;
    InstrumentModel* m = &model;
    // Sets one setting of the model.
    const auto set = [m](Part part, auto InstrumentSettings::*field, auto value) {
        m->updateSettings(part, [&](InstrumentSettings& s) { s.*field = value; });
    };

    parser.setKeywordHandler(code::FlowRate, [set](Lexer& lx) {
        if (next(lx) != TokReal) return;
        set(Part::FlowRate, &InstrumentSettings::flowRateLpm, replyReal(lx));
    });
    parser.setKeywordHandler(code::DisplayAvg, [set](Lexer& lx) {
        if (!nextInteger(lx)) return;
        set(Part::DisplayAveraging, &InstrumentSettings::displayAveragingSeconds,
            int(lx.TokenValue));
    });
    parser.setKeywordHandler(code::CalFactor, [set](Lexer& lx) {
        if (next(lx) != TokReal) return;
        set(Part::CalibrationFactor, &InstrumentSettings::calibrationFactor, replyReal(lx));
    });
    parser.setKeywordHandler(code::Backlight, [set](Lexer& lx) {
        if (!nextKeyword(lx)) return;
        set(Part::Backlight, &InstrumentSettings::backlight, lx.TokenValue == kw::On);
    });
    parser.setKeywordHandler(code::Units, [st, set](Lexer& lx) {
        if (!nextInteger(lx)) return;
        st->UnitsReported = lx.TokenValue;
        set(Part::Units, &InstrumentSettings::units, int(lx.TokenValue));
    });
    parser.setKeywordHandler(code::RhCorrect, [set](Lexer& lx) {
        if (!nextKeyword(lx)) return;
        set(Part::RhCorrection, &InstrumentSettings::rhCorrection, lx.TokenValue == kw::On);
    });
    parser.setKeywordHandler(code::LogPeriod, [set](Lexer& lx) {
        if (!nextInteger(lx)) return;
        set(Part::LogPeriod, &InstrumentSettings::logPeriodSeconds, qint64(lx.TokenValue));
    });
    parser.setKeywordHandler(code::AutoStart, [m](Lexer& lx) {
        // The fields as far as they come; those not reported are left empty.
        InstrumentSettings::AutoStart a;
        const auto done = [m, &a] {
            m->updateSettings(Part::AutoStart, [&](InstrumentSettings& s) { s.autoStart = a; });
        };
        if (!nextInteger(lx)) return done();
        a.minute = lx.TokenValue;
        if (!nextInteger(lx)) return done();
        a.hour = lx.TokenValue;
        if (!nextInteger(lx)) return done();
        a.day = lx.TokenValue;
        if (!nextInteger(lx)) return done();
        a.month = lx.TokenValue;
        if (!nextInteger(lx)) return done();
        a.year = lx.TokenValue;
        if (nextKeyword(lx)) a.enabled = lx.TokenValue == kw::On;
        done();
    });
    parser.setKeywordHandler(code::Site, [m](Lexer& lx) { site(lx, *m); });
    parser.setKeywordHandler(code::Tag, [st, m](Lexer& lx) {
        if (!nextInteger(lx)) return;
        st->CurrentTag = lx.TokenValue;
        const int tag = lx.TokenValue;
        // Numbers after the switch are not used.
        const bool switchGiven = nextKeyword(lx);
        const bool logging = switchGiven && lx.TokenValue == kw::On;
        m->updateSettings(Part::Tag, [&](InstrumentSettings& s) {
            s.tag = tag;
            if (switchGiven)
                s.logging = logging;
            else
                s.logging.reset();
        });
    });
    parser.setKeywordHandler(code::Tags, [m](Lexer& lx) { tags(lx, *m); });
    parser.setKeywordHandler(code::AnalogOut, [m, set](Lexer& lx) {
        if (!nextInteger(lx)) return;
        // The range of the units in effect; none while they are unknown.
        const int units = m->settings().units.value_or(-1);
        if (units < 0 || units >= InstrumentSettings::kUnitCount) return;
        set(Part::AnalogRange, &InstrumentSettings::analogRange, int(lx.TokenValue));
    });
    parser.setKeywordHandler(code::Alarm, [m](Lexer& lx) { alarm(lx, *m); });
    parser.setKeywordHandler(code::Time, [m](Lexer& lx) {
        // A time that is no time of day is taken as it comes.
        InstrumentClock::Time t;
        const auto done = [m, &t] {
            m->updateClock(Part::Time, [&](InstrumentClock& c) { c.time = t; });
        };
        if (!nextInteger(lx)) return;
        t.second = lx.TokenValue;
        if (!nextInteger(lx)) return done();
        t.minute = lx.TokenValue;
        if (!nextInteger(lx)) return done();
        t.hour = lx.TokenValue;
        done();
    });
    parser.setKeywordHandler(code::Date, [v, m](Lexer& lx) { date(lx, *v, *m); });
    parser.setKeywordHandler(code::Inlet, [set](Lexer& lx) {
        if (!nextInteger(lx)) return;
        set(Part::Inlet, &InstrumentSettings::inlet, int(lx.TokenValue));
    });
    // Reported, but nothing to show.
    // The instrument did not take a command: counted, so that an operation can
    // tell which of its commands were refused.
    parser.setKeywordHandler(code::Huh, [st](Lexer&) { ++st->RefusedReplies; });
    for (int quiet : {code::Battery, code::TempUnits})
        parser.setKeywordHandler(quiet, [](Lexer&) {});
}

}  // namespace nesmo
