/*
 * Turns each legacy work site record into a task, or into two for a transfer. The handlers for the
 * single kinds fill RestoreWorkSiteOptions with the material in its role and the haul and
 * stockpile settings, and RestoreWorkSite does the common work on place, quantities, calendar,
 * resources, style and labels. Time spans and stockpile durations are not set on the spot but
 * queued in m_workSiteTimings and m_deferredActions for after the record pass.
 */
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "date/TimeDuration.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "importexport/legacy/LegacyValues.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "serialization/Memento.h"
#include "serialization/SnapshotObject.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::importexport {

namespace {

using UuidType = MarlowenInputArchive::UuidType;

/// The label lines by item index, in the order in which a label shows them.
constexpr std::pair<int, const char*> kLabelLines[] = {
    {0, "[name]"},     {1, "[quantity] [material.unit]"}, {2, "[unhauledQuantity] [material.unit]"},
    {3, "[location]"}, {4, "[resource]"},                 {6, "[sumTaskParent]"},
    {9, "[completion]"},
};

/// The label property of each legacy view kind, in the order in which they are set.
constexpr std::pair<int, const char*> kLabelViews[] = {
    {0, "MassHaulView/label"},
    {1, "TimeLocationView/label"},
    {2, "MapView/label"},
    {4, "GanttView/label"},
};

/// The code of the legacy class whose resource entries are no resources.
constexpr std::uint32_t kSkippedResourceClass = 124;

}  // namespace

void MarlowenInputArchive::RestoreWorkSite(const Memento& record, RestoreWorkSiteOptions options)
{
    // The names bind by position, so they have to follow the member order of
    // RestoreWorkSiteOptions; swapping two flags there would still compile and change their
    // meaning here.
    const auto& [sourceType, destinationType, otherType, mustHaul, stockPileAfter, stockPileBefore, stockPileDays,
                 newTask] = options;
    // Exactly one role may be filled. A nil material reference leaves all three null and fails
    // here too.
    ASSERT((sourceType ? 1 : 0) + (destinationType ? 1 : 0) + (otherType ? 1 : 0) == 1);
    const UuidType& recordId = record.GetObject().GetObjectId();
    domain::Task* task = nullptr;
    if (newTask) {
        task = new domain::Task(*m_project);
        task->NotifyCreated();
        // The record's id already belongs to the first task, so the second keeps its own id and is
        // found through m_secondTasks, as AddActuals does.
        m_secondTasks[recordId] = task;
    } else {
        task = GetOrCreateObject<domain::Task>(recordId);
    }
    task->parent.Set(GetOrCreateObject<domain::Task>(record.Get<UuidType>("217")));
    task->constraintType.Set(domain::Task::ConstraintType::NO_CONSTRAINT);
    task->order.Set(record.Get<bool>("229") ? domain::Task::Order::LOW : domain::Task::Order::HIGH);
    task->calendar.Set(GetOrCreateObject<domain::Calendar>(record.Get<UuidType>("205")));
    // GetOrCreateObject puts a task it creates in this set; left there, the task could have the
    // calendar just set replaced by the project default at the end of the record pass. For a
    // second task there is nothing to erase.
    m_tasksOnDefaultCalendar.erase(task);

    // Both begin at the opposite extreme so that the first work place's dates take over. Places
    // running from day 3 to 5 and from day 1 to 4 give a span of 1 to 5.
    date::Date start = date::Date::GetMaximum();
    date::Date finish = date::Date::GetMinimum();
    task->material.Set(sourceType ? sourceType : destinationType ? destinationType : otherType);
    task->mustHaul.Set(mustHaul);
    // Emptied first, so that the record's own list below makes up the whole set.
    task->resourceUnits.Set({});

    // A work place holds a separate quantity per role, which is how both tasks of a transfer can
    // read the same places.
    const char* quantityField = sourceType ? "306" : destinationType ? "307" : "300";
    domain::Location* location = nullptr;
    domain::QuantityIntervalMap intervals;
    const auto workPlaces = record.Get<std::vector<UuidType>>("200");
    for (const UuidType& workPlaceId : workPlaces) {
        const std::unique_ptr<Memento> workPlace = MakeMemento(workPlaceId);
        const date::Date placeStart = GetLegacyDate(*workPlace, "209");
        const date::Date placeFinish = GetLegacyDate(*workPlace, "210");
        if (placeStart < start) {
            start = placeStart;
        }
        if (placeFinish > finish) {
            finish = placeFinish;
        }
        const std::unique_ptr<Memento> range = MakeMemento(*workPlace, "200");
        domain::Location* workPlaceLocation = GetOrCreateObject<domain::Location>(range->Get<UuidType>("205"));
        // The first work place fixes the task's location and the assertion holds the others to it,
        // because the task has one location for all its intervals.
        if (location == nullptr) {
            location = workPlaceLocation;
            task->location.Set(location);
        }
        ASSERT(workPlaceLocation == location);
        intervals += domain::Task::MakeMapValue(range->Get<double>("206"), range->Get<double>("208"),
                                                workPlace->Get<double>(quantityField));
    }
    // Without work places there is no time span to hand on: the running start and finish
    // would still be the last and the first supported dates.
    if (!workPlaces.empty()) {
        m_workSiteTimings.push_back({finish, start, task});
    }
    task->intervals.Set(intervals);

    if (stockPileAfter || stockPileBefore) {
        // The calendar's own record may come later and bring its hours only then.
        m_deferredActions.emplace_back([task, days = stockPileDays, after = stockPileAfter,
                                        before = stockPileBefore] {
            const domain::Calendar* calendar = task->calendar.Get();
            const double hours = calendar != nullptr ? calendar->hoursPerWorkDay.Get() : date::HOURS_PER_DAY;
            // For 5 days at 8 hours per work day this gives 40 hours; a task without a calendar
            // takes date::HOURS_PER_DAY instead.
            const date::TimeDuration stockPile = date::Hours(days * hours);
            if (after) {
                task->localStockPileAfter.Set(stockPile);
            }
            if (before) {
                task->localStockPileBefore.Set(stockPile);
            }
        });
    }
    if (!utils::AreEqual(record.Get<double>("318"), 1.0, 1e-9, 1e-9)) {
        task->autoDuration.Set(false);
    }

    const serialization::ClassIdType skippedClass = MakeClassId(kSkippedResourceClass);
    // The keys only order the entries, and may repeat.
    auto resources = record.Get<std::vector<std::pair<int, UuidType>>>("228");
    // Entries with the keys 2, 1, 2 come out as the 1 and then the two 2s in stored order.
    std::stable_sort(resources.begin(), resources.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, resourceId] : resources) {
        // Checked before GetOrCreateObject, which would otherwise create a resource for the entry.
        if (MakeMemento(resourceId)->GetObject().GetClassId() == skippedClass) {
            continue;
        }
        if (domain::Resource* resource = GetOrCreateObject<domain::Resource>(resourceId)) {
            task->SetResourceUnits(resource, 1.0);
        }
    }
    RestoreGraphicStyle(*task, *MakeMemento(record, "202"));
    const auto comment = record.Get<std::string>("213");
    if (!comment.empty()) {
        task->comment.Set(comment);
    }

    const auto labels = MakeMemento(record, "216")->Get<std::vector<std::pair<int, int>>>("200");
    for (const auto& [view, property] : kLabelViews) {
        // The set drops repeated items, and the text follows kLabelLines, not the record. Pairs
        // (1, 3), (1, 0) and (1, 0) give TimeLocationView/label the lines [name] and [location].
        // An item absent from the table, such as 5, adds nothing, and a view without lines gets no
        // property.
        std::set<int> items;
        for (const auto& [kind, item] : labels) {
            if (kind == view) {
                items.insert(item);
            }
        }
        std::string text;
        for (const auto& [item, line] : kLabelLines) {
            if (items.count(item) != 0) {
                text += text.empty() ? "" : "\n";
                text += line;
            }
        }
        if (!text.empty()) {
            task->SetProperty(property, text);
        }
    }
}

void MarlowenInputArchive::RestoreExcavation(const Memento& record)
{
    RestoreWorkSiteOptions options;
    options.sourceType = GetOrCreateObject<domain::Material>(record.Get<UuidType>("402"));
    options.mustHaul = record.Get<bool>("404");
    RestoreWorkSite(record, options);
}

void MarlowenInputArchive::RestoreFill(const Memento& record)
{
    RestoreWorkSiteOptions options;
    options.destinationType = GetOrCreateObject<domain::Material>(record.Get<UuidType>("402"));
    // Stockpile time applies only after this kind of work; RestoreStockpile and RestoreBorrowPit
    // use one flag for both sides.
    options.stockPileAfter = record.Get<bool>("404");
    options.stockPileDays = record.Get<int>("405");
    RestoreWorkSite(record, options);
}

void MarlowenInputArchive::RestoreStockpile(const Memento& record)
{
    RestoreWorkSiteOptions options;
    options.destinationType = GetOrCreateObject<domain::Material>(record.Get<UuidType>("400"));
    options.stockPileAfter = options.stockPileBefore = record.Get<bool>("402");
    options.stockPileDays = record.Get<int>("403");
    RestoreWorkSite(record, options);
}

void MarlowenInputArchive::RestoreBorrowPit(const Memento& record)
{
    RestoreWorkSiteOptions options;
    options.sourceType = GetOrCreateObject<domain::Material>(record.Get<UuidType>("402"));
    options.stockPileAfter = options.stockPileBefore = record.Get<bool>("416");
    options.stockPileDays = record.Get<int>("407");
    RestoreWorkSite(record, options);
}

void MarlowenInputArchive::RestoreTransfer(const Memento& record)
{
    RestoreWorkSiteOptions source;
    source.sourceType = GetOrCreateObject<domain::Material>(record.Get<UuidType>("401"));
    RestoreWorkSite(record, source);
    // Fresh options with newTask make the second call build a separate task from the same record.
    // Actuals whose keepTask is false go to this one.
    RestoreWorkSiteOptions destination;
    destination.destinationType = GetOrCreateObject<domain::Material>(record.Get<UuidType>("400"));
    destination.newTask = true;
    RestoreWorkSite(record, destination);
}

void MarlowenInputArchive::RestoreOtherWork(const Memento& record)
{
    RestoreWorkSiteOptions options;
    options.otherType = GetOrCreateObject<domain::Material>(record.Get<UuidType>("301"));
    RestoreWorkSite(record, options);
}

void MarlowenInputArchive::RestoreDump(const Memento& record)
{
    RestoreWorkSiteOptions options;
    options.destinationType = GetOrCreateObject<domain::Material>(record.Get<UuidType>("400"));
    RestoreWorkSite(record, options);
}

void MarlowenInputArchive::RestoreFacility(const Memento& record)
{
    RestoreWorkSiteOptions options;
    options.destinationType = GetOrCreateObject<domain::Material>(record.Get<UuidType>("401"));
    options.mustHaul = record.Get<bool>("402");
    RestoreWorkSite(record, options);
}

}  // namespace mw::importexport
