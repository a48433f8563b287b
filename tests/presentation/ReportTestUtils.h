#pragma once

// Row objects for report tests: a plain class whose properties the tests set freely,
// without the scheduling that moves task times.

#include <memory>
#include <string>

#include <boost/uuid/string_generator.hpp>

#include "date/Date.h"
#include "date/ExceptionGenerator.h"
#include "date/TimeDuration.h"
#include "date/WorkWeekGenerator.h"
#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "presentation/reports/Report.h"

namespace mw::presentation::test {

/// What a record points to: its values reach report cells through dotted columns
/// ("source.value"), and a record without source gives empty cells there.
class ReportSource : public domain::Object {
public:
    explicit ReportSource(domain::Object& parent) : Object(parent) {}
    MW_PERSISTENT_CLASS(ReportSource, domain::Object, "ReportSource", "0b6f7d0c-35a4-4c57-9d4e-3a1b2c9e0f11", 1)

    domain::ValueProperty<double, "value"> value{this, 0.0};
    domain::ValueProperty<std::string, "label"> label{this};
    domain::ValueProperty<date::Date, "when"> when{this};
    domain::ValueProperty<date::TimeDuration, "span"> span{this, date::Seconds(0)};
};

class ReportRecord : public domain::Object {
    domain::Quantity GetVolume() const { return domain::Quantity(amount() * 2.0, "m3"); }

public:
    explicit ReportRecord(domain::Object& parent) : Object(parent) {}
    MW_PERSISTENT_CLASS(ReportRecord, domain::Object, "ReportRecord", "6c1d2e3f-4a5b-4c6d-8e7f-90a1b2c3d4e5", 1)

    domain::ValueProperty<date::Date, "startTime"> startTime{this};
    domain::ValueProperty<date::Date, "finishTime"> finishTime{this};
    domain::ValueProperty<domain::Calendar*, "calendar"> calendar{this};
    domain::ValueProperty<double, "amount"> amount{this, 0.0};
    domain::ValueProperty<double, "weight"> weight{this, 0.0};
    domain::ValueProperty<date::TimeDuration, "duration"> duration{this, date::Seconds(0)};
    domain::ValueProperty<std::string, "group"> group{this};
    domain::ValueProperty<std::string, "kind"> kind{this};
    domain::ValueProperty<domain::Object*, "material"> material{this};
    domain::ValueProperty<ReportSource*, "source"> source{this};
    /// Twice the amount in "m3".
    domain::ReadProxyProperty<domain::Quantity, "volume",
                              serialization::CustomGet<domain::Quantity (ReportRecord::*)() const,
                                                       &ReportRecord::GetVolume>>
        volume{this};
};

/// Monday to Friday 08:00 to 16:00, with a yearly holiday on 31 January.
inline domain::Calendar* MakeOfficeCalendar(domain::Project& project)
{
    domain::Calendar* calendar = domain::CreateCalendar(project);
    auto week = std::make_unique<date::WorkWeekGenerator>();
    for (int day = 0; day < 7; ++day) {
        week->SetNonWorkDay(static_cast<date::WeekDay>(day));
    }
    for (const date::WeekDay day : {date::MON, date::TUE, date::WED, date::THU, date::FRI}) {
        week->AddWorkTimeSpan(day, 8 * 3600, 16 * 3600);
    }
    calendar->ResetGenerators(std::move(week));
    auto holiday = std::make_unique<date::ExceptionGenerator>();
    holiday->SetYearly(date::January, 31);
    holiday->SetNonWorking();
    calendar->SetGenerator(std::move(holiday), -1);
    return calendar;
}

/// A new, announced report of records under `parent` with the given columns.
inline Report& MakeRecordReport(domain::Object& parent, const Report::ColumnList& columns)
{
    auto* report = new Report(parent);
    report->NotifyCreated();
    report->classId.Set(ReportRecord::GetStaticClassId());
    report->useHierarchy.Set(false);
    report->onlySummaries.Set(false);
    report->columns.Set(columns);
    return *report;
}

inline ReportRecord& MakeRecord(domain::Object& parent)
{
    auto* record = new ReportRecord(parent);
    record->NotifyCreated();
    return *record;
}

/// The cell, or empty when the row is shorter.
inline domain::Variant Cell(const Report::Row& row, std::size_t column)
{
    return column < row.values.size() ? row.values[column] : domain::Variant();
}

}  // namespace mw::presentation::test
