/*
 * Turns the "Calendars" section of a Microsoft Project file into project calendars. Each element
 * is first read into a scratch work-time object by free functions that know nothing of the
 * project: base week, then dated work weeks, then exceptions, each becoming a generator in one
 * list. The reader then either matches the result to the project's null calendar or copies it into
 * a new calendar, and registers that under the file's UID. Tasks find their calendars through this
 * registration, so calendars have to be read before tasks. Values fetched with get end the import
 * by exception when absent or malformed; those fetched with get_optional fall back to a default.
 */
#include <boost/lexical_cast.hpp>

#include "date/Calendar.h"
#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "importexport/msproject/MsProjectReader.h"
#include "importexport/msproject/MsProjectReaderElements.h"
#include "importexport/msproject/MsProjectWriter.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/Progress.h"

namespace mw::importexport {

namespace {

using boost::property_tree::ptree;

/// "MonthItem" 3 (Sunday) to 9 (Saturday) name weekdays; 0 to 2 (day, weekday, weekend
/// day) name kinds of day.
constexpr int kFirstWeekDayItem = 3;
constexpr int kLastWeekDayItem = 9;
/// "MonthPosition" 4 is the last one of the month.
constexpr int kLastMonthPosition = 4;

/// The month of a "Month" code (0 January to 11 December; January when absent), or none
/// for a code that names no month.
std::optional<date::Month> ReadMonth(const ptree& exception)
{
    // A "Month" that is present but not a number also counts as absent here and so gives January;
    // only a number outside 0 to 11 gives none.
    const int code = exception.get_optional<int>("Month").value_or(0);
    if (code < 0 || code > 11) {
        MW_LOG(utils::Severity::Warning) << "MsProjectReader: exception passed over: no month " << code;
        return std::nullopt;
    }
    // The file counts months from 0 and the enum from 1, so code 0 becomes 1 and code 11 becomes
    // 12.
    return static_cast<date::Month>(code + 1);
}

/// Sets the ordinal rule of exception types 3 (yearly, with `month`) and 5 (monthly, every
/// `period` months) from "MonthItem" and "MonthPosition". False for an item that names no
/// day at all, which passes the exception over.
bool SetOrdinalRule(date::ExceptionGenerator& generator, const ptree& exception, std::optional<date::Month> month,
                    int period)
{
    const int item = exception.get<int>("MonthItem");
    const int position = exception.get<int>("MonthPosition");
    if (item > kLastWeekDayItem) {
        MW_LOG(utils::Severity::Warning) << "MsProjectReader: exception passed over: no weekday " << item;
        return false;
    }
    // Positions 0 to 3 with item 0 mean the first to fourth day, so position 2 gives day 3.
    // Position 4, the last day, has no fixed number and falls through to the weekday rule below.
    if (item == 0 && position >= 0 && position < kLastMonthPosition) {
        // The n-th day of the month is a rule by day.
        if (month) {
            generator.SetYearly(*month, position + 1);
        } else {
            generator.SetMonthly(period, position + 1);
        }
        return true;
    }
    date::WeekDay weekDay = date::SUN;
    if (item >= kFirstWeekDayItem) {
        // Weekdays count from Sunday at 0: item 6 gives 3, a Wednesday. With position 4 the call
        // below then gets ordinal 5, for the last Wednesday of the month.
        weekDay = static_cast<date::WeekDay>(item - kFirstWeekDayItem);
    } else {
        // The last day, a weekday or a weekend day of the month have no rule of their own.
        MW_LOG(utils::Severity::Warning) << "MsProjectReader: exception on day kind " << item
                                         << " read as on a Sunday";
    }
    // The presence of a month alone decides between the yearly and the monthly rule; the yearly
    // one does not use the period.
    if (month) {
        generator.SetYearly(*month, position + 1, weekDay);
    } else {
        generator.SetMonthly(period, position + 1, weekDay);
    }
    return true;
}

}  // namespace

void MsProjectReader::ReadCalendars(const ptree& projectNode)
{
    const auto calendars = projectNode.get_child_optional("Calendars");
    if (!calendars) {
        return;
    }
    // Counts elements only, as the loop advances once per element and skips attributes and
    // comments without advancing.
    utils::ProgressScope scope(detail::CountElements(*calendars));
    domain::Calendar& nullCalendar = *m_project.nullCalendar.Get();
    for (const auto& child : *calendars) {
        ThrowIfCancelled();
        if (!detail::IsElement(child)) {
            continue;
        }
        const ptree& element = child.second;
        // The work time is read into a local object first, so that it can be compared with the
        // null calendar before anything is created in the project.
        date::Calendar workTime;
        ReadWorkTime(element, workTime);
        const std::string name = element.get<std::string>("Name", "");
        // The export's null calendar, which works round the clock under this name, opens as the
        // project's own null calendar.
        if (name == kNullCalendarName && workTime.HasSameWorkTime(nullCalendar)) {
            Register(nullCalendar, element.get<int>("UID"));
            scope.Advance();
            continue;
        }
        domain::Calendar* calendar = domain::CreateCalendar(m_project);
        calendar->name.Set(name);
        if (const auto guid = element.get_optional<std::string>("GUID")) {
            calendar->SetObjectId(detail::ReadGuid(*guid));
        }
        calendar->CopyGenerators(workTime);
        // The file gives the lengths of its default calendar alone (the header); every other
        // takes those of its week, as the calendar page calculates them.
        if (element.get_child_optional("WeekDays")) {
            // Has to follow CopyGenerators, since the hours are worked out from the week just
            // copied.
            calendar->UpdateHoursFromWorkWeek();
        }
        Register(*calendar, element.get<int>("UID"));
        scope.Advance();
    }
}

void ReadWorkTime(const ptree& calendar, date::Calendar& workTime)
{
    if (const auto weekDays = calendar.get_child_optional("WeekDays")) {
        // Resetting comes first because it replaces the whole list; done later it would discard
        // the work weeks and exceptions appended below.
        workTime.ResetGenerators(ReadWeekDays(*weekDays));
    }
    if (const auto workWeeks = calendar.get_child_optional("WorkWeeks")) {
        for (const auto& workWeek : *workWeeks) {
            if (!detail::IsElement(workWeek)) {
                continue;
            }
            const auto days = workWeek.second.get_child_optional("WeekDays");
            if (!days) {
                continue;
            }
            std::unique_ptr<date::WorkWeekGenerator> generator = ReadWeekDays(*days);
            if (const auto name = workWeek.second.get_optional<std::string>("Name")) {
                generator->SetName(*name);
            }
            // ReadWeekDays returns a week that spans the whole date range. Without a usable period
            // to narrow it, the generator is dropped here rather than laid over the base week.
            if (const auto period = ReadTimePeriod(workWeek.second)) {
                generator->SetBegin(period->first);
                generator->SetEnd(period->second);
                workTime.SetGenerator(std::move(generator), -1);
            }
        }
    }
    if (const auto exceptions = calendar.get_child_optional("Exceptions")) {
        for (const auto& exception : *exceptions) {
            if (!detail::IsElement(exception)) {
                continue;
            }
            if (std::unique_ptr<date::ExceptionGenerator> generator = ReadException(exception.second)) {
                workTime.SetGenerator(std::move(generator), -1);
            }
        }
    }
}

std::unique_ptr<date::WorkWeekGenerator> ReadWeekDays(const ptree& weekDays)
{
    auto generator = std::make_unique<date::WorkWeekGenerator>();
    generator->SetName("Default");
    for (const auto& child : weekDays) {
        if (!detail::IsElement(child)) {
            continue;
        }
        const ptree& weekDay = child.second;
        const int dayType = weekDay.get<int>("DayType");
        // Day type 0 names no day of the week, so it is skipped without the warning that other
        // unknown types get.
        if (dayType == 0) {
            continue;
        }
        if (dayType < 1 || dayType > 7) {
            MW_LOG(utils::Severity::Warning) << "MsProjectReader: week day passed over: no day type " << dayType;
            continue;
        }
        // Day types run from 1 to 7 and the enum from 0, so 1 becomes 0 (Sunday) and 7 becomes 6
        // (Saturday).
        const auto day = static_cast<date::WeekDay>(dayType - 1);
        if (!weekDay.get<bool>("DayWorking")) {
            generator->SetNonWorkDay(day);
        } else if (const auto workingTimes = weekDay.get_child_optional("WorkingTimes")) {
            // Clears the spans that the new generator starts with, so that only the file's times
            // count. A working day without "WorkingTimes", or a day not listed at all, keeps those
            // initial spans.
            generator->ClearWorkTimeSpans(day);
            for (const auto& [begin, end] : ReadWorkingTimes(*workingTimes)) {
                generator->AddWorkTimeSpan(day, begin, end);
            }
        }
    }
    return generator;
}

std::optional<std::pair<date::Date, date::Date>> ReadTimePeriod(const ptree& parent)
{
    const auto period = parent.get_child_optional("TimePeriod");
    if (!period) {
        return std::nullopt;
    }
    // A missing bound leaves that side open to the limit of the date range.
    const date::Date begin = ReadDate(*period, "FromDate").value_or(date::Date::GetMinimum());
    date::Date end = ReadDate(*period, "ToDate").value_or(date::Date::GetMaximum());
    if (!(begin < end)) {
        return std::nullopt;
    }
    // The file gives the last second of the period; the generators end before a midnight.
    // A period that runs into the last day of the range ends with the range.
    const date::Date dayStart = date::GetDayStart(end);
    // An end on 8 March at 23:59:59 has its day start on 8 March at 00:00 and becomes 9 March at
    // 00:00. An end already at midnight stays as it is.
    if (dayStart != end) {
        // Adding a day on the last day of the range would step past the maximum date, hence the
        // separate branch.
        if (dayStart < date::GetDayStart(date::Date::GetMaximum())) {
            end = dayStart;
            end.AddDays(1);
        } else {
            end = date::Date::GetMaximum();
        }
    }
    return std::make_pair(begin, end);
}

std::unique_ptr<date::ExceptionGenerator> ReadException(const ptree& exception)
{
    auto generator = std::make_unique<date::ExceptionGenerator>();
    if (const auto name = exception.get_optional<std::string>("Name")) {
        generator->SetName(*name);
    }
    if (const auto period = ReadTimePeriod(exception)) {
        generator->SetBegin(period->first);
        generator->SetEnd(period->second);
    }
    const int type = exception.get<int>("Type");
    // An absent period means every single day, week or month.
    const int period = exception.get_optional<int>("Period").value_or(1);
    switch (type) {
        case 1:
        case 7:
            generator->SetDaily(period);
            break;
        case 2: {
            const int day = exception.get_optional<int>("MonthDay").value_or(1);
            const std::optional<date::Month> month = ReadMonth(exception);
            if (!month) {
                return nullptr;
            }
            generator->SetYearly(*month, day);
            break;
        }
        case 3: {
            const std::optional<date::Month> month = ReadMonth(exception);
            // The month has to be checked before the call: SetOrdinalRule takes an empty month as
            // a request for a monthly rule, which would turn a yearly exception into a monthly
            // one.
            if (!month || !SetOrdinalRule(*generator, exception, month, period)) {
                return nullptr;
            }
            break;
        }
        case 4:
            generator->SetMonthly(period, exception.get<int>("MonthDay"));
            break;
        case 5:
            if (!SetOrdinalRule(*generator, exception, std::nullopt, period)) {
                return nullptr;
            }
            break;
        case 6: {
            const int mask = exception.get_optional<int>("DaysOfWeek").value_or(0);
            date::WeekDayFlags flags{};
            for (int i = 0; i < 7; ++i) {
                // Bit i of the mask sets flag i: a mask of 62 (binary 0111110) sets flags 1 to 5
                // and leaves 0 and 6 clear.
                flags[i] = (mask & (1 << i)) != 0;
            }
            generator->SetWeekly(period, flags);
            break;
        }
        default:
            break;
    }
    // Tests presence and value apart: an absent "DayWorking" must not be taken for false.
    if (const auto working = exception.get_optional<bool>("DayWorking"); working && !*working) {
        generator->SetNonWorking();
    }
    if (const auto workingTimes = exception.get_child_optional("WorkingTimes")) {
        // The listed times replace the generator's spans instead of adding to them.
        generator->ResetWorkTimeSpans();
        for (const auto& [begin, end] : ReadWorkingTimes(*workingTimes)) {
            generator->AddWorkTimeSpan(begin, end);
        }
    }
    if (exception.get_optional<bool>("EnteredByOccurrences").value_or(false)) {
        // A count of none ends nowhere: the exception keeps the end of its period.
        if (const auto occurrences = exception.get_optional<int>("Occurrences"); occurrences && *occurrences > 0) {
            generator->SetOccurrences(*occurrences);
        }
    }
    return generator;
}

std::vector<std::pair<int, int>> ReadWorkingTimes(const ptree& workingTimes)
{
    std::vector<std::pair<int, int>> spans;
    for (const auto& child : workingTimes) {
        if (!detail::IsElement(child)) {
            continue;
        }
        const auto from = child.second.get_optional<std::string>("FromTime");
        const auto to = child.second.get_optional<std::string>("ToTime");
        if (!from || !to) {
            continue;
        }
        const int begin = ParseTimeOfDay(*from);
        int end = ParseTimeOfDay(*to);
        // Midnight as an end means the end of the day, not its start: 22:00:00 to 00:00:00 gives
        // (79200, 86400), and 00:00:00 to 00:00:00 the full day.
        if (end == 0) {
            end = date::SECONDS_PER_DAY;
        }
        // Keeps each span non-empty and within one direction of time; 22:00:00 to 06:00:00 would
        // run from 79200 to 21600 and is left out.
        if (begin < end) {
            spans.emplace_back(begin, end);
        }
    }
    return spans;
}

int ParseTimeOfDay(const std::string& text)
{
    if (text.size() != 8) {
        return 0;
    }
    const auto pair = [&text](std::size_t position) {
        return boost::lexical_cast<int>(text.substr(position, 2));
    };
    // The pairs start at 0, 3 and 6, past the separators: "08:30:00" gives 8 * 3600 + 30 * 60 + 0
    // = 30600. A pair that is not a number throws boost::bad_lexical_cast, which the callers here
    // let through.
    return pair(0) * 3600 + pair(3) * 60 + pair(6);
}

}  // namespace mw::importexport
