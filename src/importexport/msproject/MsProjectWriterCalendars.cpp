/*
 * Writes the calendar section: first the project's own calendars with their weeks and exceptions,
 * then one derived calendar for each resource and each visible material. Derived calendars hold no
 * working times and only point to the default calendar by UID. Their UIDs are the object's id plus
 * an offset from m_offsets, the same sum that the resource section writes as "CalendarUID", so
 * both places must change together. The helpers for days, times and periods serve work weeks and
 * exceptions alike where the two share a form.
 */
#include <vector>

#include <boost/icl/interval_set.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "importexport/msproject/MsProjectWriter.h"
#include "serialization/StringConversion.h"

namespace mw::importexport {

namespace {

// Picks the format's number for the kind of recurrence. Daily exceptions split by step: a step of
// 1 gives 1, a step of 3 gives 7 and leaves the 3 to "Period". The return after the switch covers
// a value outside the enumeration.
int GetExceptionType(const date::ExceptionGenerator& generator)
{
    using Generator = date::ExceptionGenerator;
    switch (generator.GetRepeatType()) {
    case Generator::Daily: return generator.GetStep() >= 2 ? 7 : 1;
    case Generator::Weekly: return 6;
    case Generator::MonthlyByDay: return 4;
    case Generator::MonthlyByWeekDay: return 5;
    case Generator::YearlyByDay: return 2;
    case Generator::YearlyByWeekDay: return 3;
    }
    return 1;
}

}  // namespace

void MsProjectWriter::WriteCalendars()
{
    ElementScope calendars(*this, "Calendars");
    const domain::Calendar* nullCalendar = m_project.nullCalendar.Get();
    for (const domain::Calendar* calendar : m_project.GetCalendars()) {
        ElementScope scope(*this, "Calendar");
        WriteElement("Name", calendar == nullCalendar ? std::string(kNullCalendarName) : calendar->GetName());
        WriteElement("UID", calendar->id.Get());
        WriteElement("IsBaseCalendar", 1);

        // The first work week is the calendar's own week; later ones hold for their periods.
        const date::WorkWeekGenerator* baseWeek = nullptr;
        std::vector<const date::WorkWeekGenerator*> workWeeks;
        std::vector<const date::ExceptionGenerator*> exceptions;
        // The generators are sorted into groups before anything is written, because a calendar may
        // hold them in any order while the elements come out as week days, work weeks, exceptions.
        // Within a group the calendar's order is kept, and a generator of another type is passed
        // over.
        for (const auto& generator : calendar->GetGenerators()) {
            if (const auto* week = dynamic_cast<const date::WorkWeekGenerator*>(generator.get())) {
                if (baseWeek == nullptr) {
                    baseWeek = week;
                } else {
                    workWeeks.push_back(week);
                }
            } else if (const auto* exception = dynamic_cast<const date::ExceptionGenerator*>(generator.get())) {
                exceptions.push_back(exception);
            }
        }
        if (baseWeek != nullptr) {
            // Only the days of the first week are written; its begin, end and name do not appear
            // in the document.
            WriteWeekDays(*baseWeek);
        } else {
            // A calendar without "WeekDays" works all day; without a week of its own this one
            // has no work but its exceptions, which an empty element keeps.
            ElementScope weekDays(*this, "WeekDays");
        }
        if (!workWeeks.empty()) {
            ElementScope weeks(*this, "WorkWeeks");
            for (const date::WorkWeekGenerator* week : workWeeks) {
                ElementScope weekScope(*this, "WorkWeek");
                WriteTimePeriod(week->GetBegin(), week->GetEnd());
                WriteElement("Name", week->GetName());
                WriteWeekDays(*week);
            }
        }
        if (!exceptions.empty()) {
            ElementScope exceptionsScope(*this, "Exceptions");
            for (const date::ExceptionGenerator* exception : exceptions) {
                WriteException(*exception);
            }
        }
    }

    const domain::Calendar* defaultCalendar = m_project.defaultCalendar.Get();
    // Without a default calendar the derived ones name 0 as their base.
    const int baseCalendarUid = defaultCalendar != nullptr ? defaultCalendar->id.Get() : 0;
    // The GUIDs are random, so two exports of one unchanged project differ in them. References
    // within the document go by UID instead.
    boost::uuids::random_generator makeGuid;
    for (const domain::Resource* resource : m_project.GetResources()) {
        // With the offset 1000, resource 7 gets the calendar UID 1007; with 2000, material 7 gets
        // 2007, so equal ids of the two kinds do not collide.
        WriteDerivedCalendar(resource->id.Get() + m_offsets.resource, resource->GetName(), baseCalendarUid,
                             serialization::UuidToString(makeGuid()));
    }
    // All visible materials are taken here, not just those in m_usedMaterials, so this section
    // does not depend on the tasks having been written.
    for (const domain::Material* material : m_project.GetMaterials()) {
        // The null material is never a resource of the document.
        if (material->IsInvisible()) {
            continue;
        }
        WriteDerivedCalendar(material->id.Get() + m_offsets.material, material->GetName(), baseCalendarUid,
                             serialization::UuidToString(makeGuid()));
    }
}

void MsProjectWriter::WriteDerivedCalendar(int uid, const std::string& name, int baseCalendarUid,
                                           const std::string& guid)
{
    ElementScope scope(*this, "Calendar");
    WriteElement("UID", uid);
    WriteElement("GUID", guid);
    WriteElement("Name", name);
    WriteElement("IsBaseCalendar", 0);
    WriteElement("IsBaselineCalendar", 0);
    WriteElement("BaseCalendarUID", baseCalendarUid);
}

void MsProjectWriter::WriteWeekDays(const date::WorkWeekGenerator& generator)
{
    ElementScope weekDays(*this, "WeekDays");
    for (int day = date::SUN; day <= date::SAT; ++day) {
        const auto weekDay = static_cast<date::WeekDay>(day);
        // An undefined day is left out altogether, which differs from a day off: that one is
        // written with "DayWorking" false.
        if (generator.IsUndefinedDay(weekDay)) {
            continue;
        }
        ElementScope scope(*this, "WeekDay");
        // The format counts days from 1, so the enumeration value 0 goes out as 1.
        WriteElement("DayType", day + 1);
        const bool working = !generator.IsNonWorkDay(weekDay);
        WriteElement("DayWorking", working);
        if (working) {
            WriteWorkingTimes(generator.GetWorkTimeSpans(weekDay));
        }
    }
}

void MsProjectWriter::WriteWorkingTimes(const date::WorkWeekGenerator::OptionalWorkTimeSpans& spans)
{
    // No spans at all write nothing, while an empty set still writes an empty "WorkingTimes".
    // Exceptions give the empty element a meaning of its own, so the two cases must stay apart.
    if (!spans) {
        return;
    }
    ElementScope times(*this, "WorkingTimes");
    for (const auto& span : *spans) {
        // first/last_next give the half-open bounds whatever bound kind the set uses.
        const int from = boost::icl::first(span);
        const int to = boost::icl::last_next(span);
        ElementScope scope(*this, "WorkingTime");
        WriteElement("FromTime", Time{from});
        // Time ends at 86399, so an end at midnight is written as 0: a span from 22:00 to 24:00
        // goes out as 79200 and 0 seconds, and a full day as 0 and 0.
        WriteElement("ToTime", Time{to >= date::SECONDS_PER_DAY ? 0 : to});
    }
}

void MsProjectWriter::WriteTimePeriod(const date::Date& begin, const date::Date& end)
{
    // The format's periods end on their last second; an end at the first second of the
    // supported range has none before it and stays where it is.
    date::Date last = end;
    // An end at midnight becomes 23:59:59 of the day before. Validity is tested first, so an
    // invalid end skips the arithmetic and is passed on as it is.
    if (last.IsValid() && last - date::Date::GetMinimum() >= date::Seconds(1)) {
        last -= date::Seconds(1);
    }
    ElementScope scope(*this, "TimePeriod");
    WriteElement("FromDate", begin);
    WriteElement("ToDate", last);
}

void MsProjectWriter::WriteException(const date::ExceptionGenerator& generator)
{
    using Generator = date::ExceptionGenerator;
    ElementScope scope(*this, "Exception");
    WriteElement("EnteredByOccurrences", true);
    WriteTimePeriod(generator.GetBegin(), generator.GetEnd());
    WriteElement("Occurrences", generator.GetOccurrences());
    WriteElement("Name", generator.GetName());
    WriteElement("Type", GetExceptionType(generator));
    WriteElement("Period", generator.GetStep());
    const Generator::RepeatType type = generator.GetRepeatType();
    if (type == Generator::Weekly) {
        int mask = 0;
        const Generator::WeekDayFlags& flags = generator.GetWeekDayFlags();
        for (int day = date::SUN; day <= date::SAT; ++day) {
            if (flags[static_cast<std::size_t>(day)]) {
                // The bit number is the day's enumeration value, so days 1, 3 and 5 give 2 + 8 +
                // 32 = 42.
                mask |= 1 << day;
            }
        }
        WriteElement("DaysOfWeek", mask);
    }
    if (type == Generator::MonthlyByWeekDay || type == Generator::YearlyByWeekDay) {
        // Week days start at 3 in this element, so the enumeration value 0 goes out as 3 and 6 as
        // 9.
        WriteElement("MonthItem", static_cast<int>(generator.GetWeekDay()) + 3);
        // Positions count from 0 here, so the ordinal 1 goes out as 0. "Month" is shifted down by
        // one in the same way, but "MonthDay" below is written unshifted.
        WriteElement("MonthPosition", generator.GetOrdinal() - 1);
        if (type == Generator::YearlyByWeekDay) {
            WriteElement("Month", static_cast<int>(generator.GetMonth()) - 1);
        }
    }
    if (type == Generator::MonthlyByDay || type == Generator::YearlyByDay) {
        WriteElement("MonthDay", generator.GetDay());
        if (type == Generator::YearlyByDay) {
            WriteElement("Month", static_cast<int>(generator.GetMonth()) - 1);
        }
    }
    if (generator.IsWorkingDefault()) {
        // An exception without either element is a holiday; a working one whose working
        // times hold none keeps the work time its days already have.
        WriteElement("DayWorking", true);
        ElementScope times(*this, "WorkingTimes");
    } else {
        const bool working = !generator.IsNonWorking();
        WriteElement("DayWorking", working);
        if (working) {
            WriteWorkingTimes(generator.GetWorkTimeSpans());
        }
    }
}

}  // namespace mw::importexport
