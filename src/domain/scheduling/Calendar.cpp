/*
 * Keeps a calendar's work-time generators and its four lengths (hours per work day, week, month
 * and year) consistent through editing, storing and restoring. ManageState follows the memento's
 * operation: STORE writes each generator as fields numbered by its position, RESTORE rebuilds the
 * generators from them, and VALIDATE sets or repairs the lengths. Damaged generator fields end the
 * restore with an archive exception, while bad lengths are repaired. The project's null calendar
 * is a special case: it is invisible, works around the clock and has fixed lengths that the
 * setters must not touch.
 */
#include "domain/scheduling/Calendar.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "date/ExceptionGenerator.h"
#include "date/Generator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/core/Exception.h"
#include "domain/core/Repair.h"
#include "domain/project/Project.h"
#include "serialization/Exception.h"
#include "serialization/Memento.h"
#include "serialization/SnapshotField.h"
#include "signals/Signal.h"
#include "utils/Exception.h"

namespace mw::domain {

namespace {

using serialization::Memento;

// Generator kinds as stored in the "type" field.
constexpr std::int32_t kWorkWeekType = 1;
// Both numbers are part of the stored form, so a kind must keep its number; a type that is neither
// is skipped on restore.
constexpr std::int32_t kExceptionType = 2;

/// The field of generator `index`: the word followed directly by the index.
std::string FieldId(const char* word, std::size_t index)
{
    // The word "begin" with index 2 gives "begin2". StoreGenerators and RestoreGenerators must use
    // the same words.
    return word + std::to_string(index);
}

using SpanPairs = std::vector<std::tuple<std::int32_t, std::int32_t>>;

/// Refuses a calendar whose generator fields are damaged, saying what is wrong: the
/// fields are stored data, so the failure is the archive's.
[[noreturn]] void ThrowDamaged(const Calendar& calendar, const std::string& what)
{
    MW_THROW(serialization::Exception(serialization::ExceptionCode::InvalidFieldFormat,
                                      Describe(calendar) + ": " + what));
}

/// The stored value of a field that every generator has.
template <class T>
T GetRequired(const Memento& memento, const Calendar& calendar, const std::string& id)
{
    T value{};
    if (!memento.Get(id, value)) {
        ThrowDamaged(calendar, "the work-time generator field \"" + id + "\" is missing");
    }
    return value;
}

/// A stored enumeration that every generator has; a value outside the enumeration (noted
/// by the memento) keeps `current`.
template <class E>
E GetRequiredEnumerator(const Memento& memento, const Calendar& calendar, const std::string& id, E current)
{
    if (!memento.HasField(id)) {
        ThrowDamaged(calendar, "the work-time generator field \"" + id + "\" is missing");
    }
    memento.Get(id, current);
    return current;
}

/// A stored span list: absent for a null field, else the pairs in stored order. A missing
/// field counts as absent.
std::optional<SpanPairs> ReadSpanPairs(const Memento& memento, const std::string& id)
{
    std::optional<SpanPairs> pairs;
    if (memento.HasField(id)) {
        memento.Get(id, pairs);
    }
    return pairs;
}

}  // namespace

Calendar::Calendar(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

Calendar::Calendar(Project& project) : Object(project) {}

// The length fields are bound to the new calendar and take only their values from the other one.
Calendar::Calendar(const Calendar& other)
    : Object(other),
      date::Calendar(other),
      hoursPerWorkDay{this, other.hoursPerWorkDay()},
      hoursPerWorkWeek{this, other.hoursPerWorkWeek()},
      hoursPerWorkMonth{this, other.hoursPerWorkMonth()},
      hoursPerWorkYear{this, other.hoursPerWorkYear()}
{
}

Calendar::~Calendar() = default;

// A calendar also counts as invisible while it has no project or its project has no null calendar,
// so the rules for ordinary calendars apply only once it is known to differ from the null
// calendar.
bool Calendar::IsInvisible() const
{
    const Project* project = FindProject();
    return project == nullptr || project->nullCalendar() == nullptr || project->nullCalendar() == this;
}

bool Calendar::IsDefault() const
{
    const Project* project = FindProject();
    return project != nullptr && project->defaultCalendar() == this;
}

void Calendar::CheckObject() const
{
    Object::CheckObject();
    for (const auto& generator : GetGenerators()) {
        const date::Generator* gen = generator.get();
        ASSERT(gen->GetBegin().IsValid());
        ASSERT(gen->GetEnd().IsValid());
        ASSERT(gen->GetBegin() <= gen->GetEnd());
    }
    if (!IsInvisible()) {
        ASSERT(hoursPerWorkDay() > 0);
        ASSERT(hoursPerWorkWeek() > 0);
        ASSERT(hoursPerWorkMonth() > 0);
        ASSERT(hoursPerWorkYear() > 0);
        return;
    }
    // An invisible calendar has exactly one generator, the 24-hour week. The lengths can be
    // compared exactly because AssignHours stores these same constants during VALIDATE.
    ASSERT(GetGenerators().size() == 1);
    const date::Generator* gen = GetGenerators().front().get();
    ASSERT(gen && *gen == *date::WorkWeekGenerator::Make24HourWorkWeek());
    ASSERT(hoursPerWorkDay() == date::HOURS_PER_DAY);
    ASSERT(hoursPerWorkWeek() == date::HOURS_PER_WEEK);
    ASSERT(hoursPerWorkMonth() == date::HOURS_PER_MONTH);
    ASSERT(hoursPerWorkYear() == date::HOURS_PER_YEAR);
}

void Calendar::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    switch (memento.GetOperation()) {
    case Memento::STORE:
        StoreGenerators(memento);
        break;
    case Memento::RESTORE:
        RestoreGenerators(memento);
        break;
    case Memento::VALIDATE: {
        // The null calendar always has the standard lengths, whatever a file says.
        const Project* project = FindProject();
        // The same test as IsInvisible, so the calendars given fixed lengths here are those whose
        // lengths CheckObject compares with the constants.
        if (project == nullptr || project->nullCalendar() == nullptr || project->nullCalendar() == this) {
            AssignHours(date::HOURS_PER_DAY, date::HOURS_PER_WEEK, date::HOURS_PER_MONTH, date::HOURS_PER_YEAR);
        } else {
            RepairRestoredHours();
        }
        break;
    }
    case Memento::RESET:
        break;
    }
}

void Calendar::StoreGenerators(serialization::Memento& memento) const
{
    const auto& generators = GetGenerators();
    memento.Set("generators", static_cast<std::uint64_t>(generators.size()));
    for (std::size_t i = 0; i < generators.size(); ++i) {
        const date::Generator& generator = *generators[i];
        memento.Set(FieldId("name", i), generator.GetName());
        memento.Set(FieldId("begin", i), generator.GetBegin());
        memento.Set(FieldId("end", i), generator.GetEnd());
        if (const auto* week = dynamic_cast<const date::WorkWeekGenerator*>(&generator)) {
            memento.Set(FieldId("type", i), kWorkWeekType);
            memento.Set(FieldId("spans", i), week->GetAllWorkTimeSpans());
        } else if (const auto* exception = dynamic_cast<const date::ExceptionGenerator*>(&generator)) {
            // Every rule field is written whatever the repeat type, because restore requires them
            // all; a daily exception still stores its ordinal and month.
            memento.Set(FieldId("type", i), kExceptionType);
            memento.Set(FieldId("workTimeSpans", i), exception->GetWorkTimeSpans());
            memento.Set(FieldId("repeat", i), static_cast<std::int32_t>(exception->GetRepeatType()));
            memento.Set(FieldId("step", i), static_cast<std::int32_t>(exception->GetStep()));
            memento.Set(FieldId("weeklyWeekDays", i), exception->GetWeekDayFlags());
            memento.Set(FieldId("yearlyMonth", i), exception->GetMonth());
            memento.Set(FieldId("day", i), static_cast<std::int32_t>(exception->GetDay()));
            memento.Set(FieldId("ordinal", i), static_cast<std::int32_t>(exception->GetOrdinal()));
            memento.Set(FieldId("weekDay", i), exception->GetWeekDay());
        } else {
            ASSERT_MSG(false, "unknown generator kind");
        }
    }
}

void Calendar::RestoreGenerators(serialization::Memento& memento)
{
    // The rebuild is the restored state itself, not an edit: nothing is recorded or emitted.
    signals::ScopedBlock block(changed);
    ClearGenerators();
    std::int64_t count = 0;
    if (!memento.Get("generators", count)) {
        ThrowDamaged(*this, "the file holds no count of work-time generators");
    }
    // Every generator has a type field; a count beyond them is damage, and must not drive
    // the loop below. The search ends at the last field of the record.
    std::int64_t present = 0;
    // With a count of 3 but only type0 and type1 stored, present stops at 2 and the restore is
    // refused. With a count of 2 the search stops at 2 even if type2 exists, and that extra
    // generator is ignored.
    while (present < count && memento.HasField(FieldId("type", static_cast<std::size_t>(present)))) {
        ++present;
    }
    // A negative count never enters the search above and leaves present at 0, so it needs a test
    // of its own.
    if (count < 0 || present < count) {
        ThrowDamaged(*this, "the file holds " + std::to_string(count) + " work-time generators, but the fields of " +
                                std::to_string(present));
    }
    for (std::int64_t n = 0; n < count; ++n) {
        const auto i = static_cast<std::size_t>(n);
        // These four are read before the kind is looked at, so even a generator of a kind that is
        // skipped must have them, or the restore fails.
        const auto generatorName = GetRequired<std::string>(memento, *this, FieldId("name", i));
        const auto begin = GetRequired<date::Date>(memento, *this, FieldId("begin", i));
        const auto end = GetRequired<date::Date>(memento, *this, FieldId("end", i));
        const auto type = GetRequired<std::int32_t>(memento, *this, FieldId("type", i));
        if (type == kWorkWeekType) {
            auto week = std::make_unique<date::WorkWeekGenerator>();
            week->SetName(generatorName);
            week->SetBegin(begin);
            week->SetEnd(end);
            const std::string spansId = FieldId("spans", i);
            const auto days = memento.RestoreContainerSize(spansId);
            if (!days) {
                ThrowDamaged(*this, "the work-time generator field \"" + spansId + "\" is missing");
            }
            std::array<std::optional<SpanPairs>, 7> weekDays;
            // Days beyond the seventh are ignored, and days that are not stored stay absent: a
            // size of 5 leaves entries 5 and 6 without a list.
            for (std::size_t k = 0; k < std::min<std::size_t>(*days, weekDays.size()); ++k) {
                weekDays[k] = ReadSpanPairs(memento, serialization::MakeSubfieldId(spansId, k));
            }
            for (std::size_t k = 0; k < weekDays.size(); ++k) {
                const auto day = static_cast<date::WeekDay>(k);
                // Absent, empty and filled lists mean different things: no list clears the day's
                // spans, an empty one makes it a day without work, and pairs are added one at a
                // time. Treating an empty list as absent would lose a stored day off.
                if (!weekDays[k]) {
                    week->ClearWorkTimeSpans(day);
                } else if (weekDays[k]->empty()) {
                    week->SetNonWorkDay(day);
                } else {
                    for (const auto& [lower, upper] : *weekDays[k]) {
                        week->AddWorkTimeSpan(day, lower, upper);
                    }
                }
            }
            SetGenerator(std::move(week), -1);
        } else if (type == kExceptionType) {
            auto exception = std::make_unique<date::ExceptionGenerator>();
            exception->SetName(generatorName);
            exception->SetBegin(begin);
            exception->SetEnd(end);
            const auto spans = ReadSpanPairs(memento, FieldId("workTimeSpans", i));
            // The same three cases as for a week day, but for the exception as a whole.
            if (!spans) {
                exception->ResetWorkTimeSpans();
            } else if (spans->empty()) {
                exception->SetNonWorking();
            } else {
                for (const auto& [lower, upper] : *spans) {
                    exception->AddWorkTimeSpan(lower, upper);
                }
            }
            // All rule fields are required before the repeat type is considered, though each rule
            // uses only some of them: a daily exception without its ordinal field is refused, even
            // though SetDaily takes just the step.
            const auto repeat = GetRequired<std::int32_t>(memento, *this, FieldId("repeat", i));
            const auto step = GetRequired<std::int32_t>(memento, *this, FieldId("step", i));
            const std::string flagsId = FieldId("weeklyWeekDays", i);
            const auto flagCount = memento.RestoreContainerSize(flagsId);
            if (!flagCount) {
                ThrowDamaged(*this, "the work-time generator field \"" + flagsId + "\" is missing");
            }
            // Flags start as false, so one that is not stored leaves its day unset, and stored
            // flags beyond the size of the set are ignored.
            date::WeekDayFlags flags{};
            for (std::size_t k = 0; k < std::min<std::size_t>(*flagCount, flags.size()); ++k) {
                const std::string flagId = serialization::MakeSubfieldId(flagsId, k);
                if (memento.HasField(flagId)) {
                    flags[k] = GetRequired<bool>(memento, *this, flagId);
                }
            }
            const auto ordinal = GetRequired<std::int32_t>(memento, *this, FieldId("ordinal", i));
            // The new generator's own value is the fallback for an unknown enumerator, here and
            // for the month.
            const auto weekDay =
                GetRequiredEnumerator(memento, *this, FieldId("weekDay", i), exception->GetWeekDay());
            const auto day = GetRequired<std::int32_t>(memento, *this, FieldId("day", i));
            const auto month =
                GetRequiredEnumerator(memento, *this, FieldId("yearlyMonth", i), exception->GetMonth());
            // The stored number is the enumerator's own value, so renumbering these enumerators
            // would change the meaning of stored calendars. The yearly rules take no step, so
            // theirs is read but not used.
            switch (repeat) {
            case date::ExceptionGenerator::Daily:
                exception->SetDaily(step);
                break;
            case date::ExceptionGenerator::Weekly:
                exception->SetWeekly(step, flags);
                break;
            case date::ExceptionGenerator::MonthlyByDay:
                exception->SetMonthly(step, day);
                break;
            case date::ExceptionGenerator::MonthlyByWeekDay:
                exception->SetMonthly(step, ordinal, weekDay);
                break;
            case date::ExceptionGenerator::YearlyByDay:
                exception->SetYearly(month, day);
                break;
            case date::ExceptionGenerator::YearlyByWeekDay:
                exception->SetYearly(month, ordinal, weekDay);
                break;
            default:
                // An unknown rule keeps the default daily rule.
                break;
            }
            SetGenerator(std::move(exception), -1);
        }
        // Other kinds are skipped; the generators around them are kept.
    }
}

void Calendar::RestoreSubjects()
{
    Object::RestoreSubjects();
    // Passes a change signalled by `changed` on as a change of this calendar object.
    // RestoreGenerators blocks that signal while it rebuilds, so a restore does not count as an
    // edit.
    changed.Connect(static_cast<const signals::Observer&>(*this), [this] { NotifyChange(); });
}

void Calendar::CheckHours(double hours) const
{
    // The setters call this before NotifyChange, so a refused value neither announces a change nor
    // touches the field. Zero is refused as well as negative values.
    ASSERT(!IsInvisible());
    if (hours <= 0) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE_OR_ZERO));
    }
}

void Calendar::SetHoursPerWorkDay(double hours)
{
    CheckHours(hours);
    NotifyChange();
    hoursPerWorkDay.Assign(hours);
}

void Calendar::SetHoursPerWorkWeek(double hours)
{
    CheckHours(hours);
    NotifyChange();
    hoursPerWorkWeek.Assign(hours);
}

void Calendar::SetHoursPerWorkMonth(double hours)
{
    CheckHours(hours);
    NotifyChange();
    hoursPerWorkMonth.Assign(hours);
}

void Calendar::SetHoursPerWorkYear(double hours)
{
    CheckHours(hours);
    NotifyChange();
    hoursPerWorkYear.Assign(hours);
}

// Does without CheckHours, which asserts that the calendar is visible, because VALIDATE uses this
// method for the null calendar. For a visible calendar the caller must pass positive values, as
// CheckObject asserts.
void Calendar::AssignHours(double day, double week, double month, double year)
{
    NotifyChange();
    hoursPerWorkDay.Assign(day);
    NotifyChange();
    hoursPerWorkWeek.Assign(week);
    NotifyChange();
    hoursPerWorkMonth.Assign(month);
    NotifyChange();
    hoursPerWorkYear.Assign(year);
}

void Calendar::RepairRestoredHours()
{
    // Each length is repaired on its own, so one bad value does not replace the others. A visible
    // calendar needs all four above zero to pass CheckObject.
    RepairNumber(*this, hoursPerWorkDay, date::HOURS_PER_DAY, NumberRange::Positive);
    RepairNumber(*this, hoursPerWorkWeek, date::HOURS_PER_WEEK, NumberRange::Positive);
    RepairNumber(*this, hoursPerWorkMonth, date::HOURS_PER_MONTH, NumberRange::Positive);
    RepairNumber(*this, hoursPerWorkYear, date::HOURS_PER_YEAR, NumberRange::Positive);
}

// Derives the lengths from the first work-week generator alone; exceptions and later work weeks do
// not count. Five days of two four-hour spans give 5 * 28800 = 144000 seconds: 8 hours a day, 40 a
// week, 4 * 40 = 160 a month and 52 * 40 = 2080 a year.
void Calendar::UpdateHoursFromWorkWeek()
{
    const date::WorkWeekGenerator* week = nullptr;
    for (const auto& generator : GetGenerators()) {
        // A failed cast sets week back to null, so after the loop it is non-null only if a work
        // week was found.
        week = dynamic_cast<const date::WorkWeekGenerator*>(generator.get());
        if (week != nullptr) {
            break;
        }
    }
    if (week == nullptr) {
        AssignHours(date::HOURS_PER_DAY, date::HOURS_PER_WEEK, date::HOURS_PER_MONTH, date::HOURS_PER_YEAR);
        return;
    }
    double weekSeconds = 0;
    int workDays = 0;
    for (const auto& day : week->GetAllWorkTimeSpans()) {
        if (!day) {
            continue;
        }
        double length = 0;
        for (const auto& span : *day) {
            length += boost::icl::upper(span) - boost::icl::lower(span);
        }
        // Only days with work count towards the average: four days of ten hours give 10 hours a
        // day, not 40 / 7.
        if (length > 0) {
            ++workDays;
            weekSeconds += length;
        }
    }
    const double average = workDays > 0 ? weekSeconds / workDays : 0.0;
    const double monthHours = 4 * weekSeconds / 3600;
    const double yearHours = 52 * weekSeconds / 3600;
    // A week without any work gives zero for all four figures, which a visible calendar may not
    // have, so each falls back to its constant.
    AssignHours(average > 0 ? average / 3600 : date::HOURS_PER_DAY,
                weekSeconds > 0 ? weekSeconds / 3600 : date::HOURS_PER_WEEK,
                monthHours > 0 ? monthHours : date::HOURS_PER_MONTH, yearHours > 0 ? yearHours : date::HOURS_PER_YEAR);
}

}  // namespace mw::domain
