#pragma once

#include "date/Calendar.h"
#include "domain/core/Object.h"
#include "serialization/Property.h"

namespace mw::domain {

class Project;

/// The named, persistent work-time calendar of a project: a domain object and a
/// date::Calendar whose generators decide when work happens. It also keeps the hours of a
/// work day, week, month and year with which durations are shown in those units.
class Calendar : public Object, public date::Calendar {
    template <auto F>
    using Setter = serialization::CustomSet<decltype(F), F>;
    using DefaultGet = serialization::DefaultGet;

public:
    Calendar(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    explicit Calendar(Project& project);
    Calendar(const Calendar& other);
    ~Calendar() override;

    MW_OBJECT_CLASS(Calendar, Object, "mw::domain::Calendar", "2b47317a-5c5d-5a59-ad56-bee4ea0d93b9", 1)

    void CheckObject() const override;
    /// Stores the generator list beside the properties and rebuilds it on restore.
    void ManageState(serialization::Memento& memento) override;
    /// True while the project has no null calendar yet, and for the null calendar.
    bool IsInvisible() const override;
    /// True for the project's default calendar.
    bool IsDefault() const override;

    // Custom setters: refused on the null calendar ("!IsInvisible()"), and for 0 or less
    // (NEGATIVE_OR_ZERO).
    void SetHoursPerWorkDay(double hours);
    void SetHoursPerWorkWeek(double hours);
    void SetHoursPerWorkMonth(double hours);
    void SetHoursPerWorkYear(double hours);

    /// The four lengths from the first work week of the list (4 weeks a month, 52 a year);
    /// the standard lengths when there is none or it has no work.
    void UpdateHoursFromWorkWeek();
    /// Puts the standard length in place of each length read from a file that is not a
    /// positive number, noting the repair.
    void RepairRestoredHours();

protected:
    /// Every change of the generator list is recorded as a change of this object.
    void RestoreSubjects() override;

private:
    /// The common checks of the four setters.
    void CheckHours(double hours) const;
    /// Writes the four lengths directly, each after NotifyChange.
    void AssignHours(double day, double week, double month, double year);
    void StoreGenerators(serialization::Memento& memento) const;
    void RestoreGenerators(serialization::Memento& memento);

public:
    ValueProperty<double, "hoursPerWorkDay", DefaultGet, Setter<&Calendar::SetHoursPerWorkDay>> hoursPerWorkDay{
        this, date::HOURS_PER_DAY};
    ValueProperty<double, "hoursPerWorkWeek", DefaultGet, Setter<&Calendar::SetHoursPerWorkWeek>> hoursPerWorkWeek{
        this, date::HOURS_PER_WEEK};
    ValueProperty<double, "hoursPerWorkMonth", DefaultGet, Setter<&Calendar::SetHoursPerWorkMonth>> hoursPerWorkMonth{
        this, date::HOURS_PER_MONTH};
    ValueProperty<double, "hoursPerWorkYear", DefaultGet, Setter<&Calendar::SetHoursPerWorkYear>> hoursPerWorkYear{
        this, date::HOURS_PER_YEAR};
};

}  // namespace mw::domain
