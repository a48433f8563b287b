// The copying of properties from the imported source objects to their target objects.

#include <algorithm>
#include <any>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "domain/PropertyValueOr.h"
#include "domain/core/Quantity.h"
#include "domain/core/Variant.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "importexport/projects/TavrikProjectImporter.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/filters/RouteCriterion.h"
#include "presentation/graphics/Image.h"
#include "presentation/reports/Report.h"
#include "serialization/Property.h"
#include "utils/Exception.h"

namespace mw::importexport {

namespace {

using domain::Object;

/// Set on an object (of either project) whose properties an import must leave alone.
const std::string kDontCopy = "TavrikProjectImporter/DontCopy";
/// Set on a source project whose tasks keep the target's calendars.
const std::string kUseDefaultCalendar = "import/useDefaultCalendar";

// For a source sum task the name loop of CopyAllProperties skips these three. The Task step then
// decides by the target, and sets them when the target is not a sum task.
bool IsTimingProperty(const std::string& name)
{
    return name == "startTime" || name == "finishTime" || name == "duration";
}

/// The task properties that a schedule-only file carries (the rest are Marlowen's own).
bool IsScheduleProperty(const std::string& name)
{
    // Built once, on the first call, and matched exactly, case included: "WBS" is found, "wbs" is
    // not. A property missing from this set never reaches a matched task or calendar of a
    // schedule-only source by name.
    static const std::unordered_set<std::string> kNames{
        "startTime",        "finishTime", "duration", "actualStartTime", "actualFinishTime",
        "milestone",        "WBS",        "comment",  "constraintType",  "constraintDate",
    };
    return kNames.find(name) != kNames.end();
}

bool IsMaterialQuantity(const std::any& value)
{
    // The pointer form of any_cast gives null for a value of another type instead of throwing, so
    // any property value can be tested. A quantity without a material gives false and is copied by
    // name.
    const auto* quantity = std::any_cast<domain::Quantity>(&value);
    return quantity != nullptr && quantity->GetMaterial() != nullptr;
}

/// Runs a step whose failure (a link that the material graph refuses) only drops it.
template <class F>
void TryStep(F&& step)
{
    // Whatever the step did before it threw is not undone here, so callers wrap one link at a
    // time: a refused link then does not take the next ones with it. Exceptions not derived from
    // std::exception still pass through.
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace

// The flag is read from the source's own project, so with several sources the answer can differ
// from one to the next. It steers the name loop, the Task step and CopyWorkTime alike; all must
// agree on which parts the target keeps.
bool TavrikProjectImporter::IsScheduleOnly(const Object& source, const Object& target) const
{
    // An object made by this run takes all there is; one that stood before keeps its own.
    return (dynamic_cast<const domain::Task*>(&source) != nullptr ||
            dynamic_cast<const domain::Calendar*>(&source) != nullptr) &&
           m_created.find(&target) == m_created.end() &&
           domain::GetPropertyValueOr(source.GetProject(), kScheduleOnlySource, false);
}

bool TavrikProjectImporter::IsNameOnly(const Object& source, const Object& target) const
{
    // CopyAllProperties returns at once on a true answer, so neither simple properties nor class
    // steps touch the pair. A location that this run created gives false and takes all that the
    // source holds.
    return (dynamic_cast<const domain::Location*>(&source) != nullptr ||
            dynamic_cast<const domain::Material*>(&source) != nullptr) &&
           m_created.find(&target) == m_created.end() &&
           domain::GetPropertyValueOr(source.GetProject(), kQuantitiesOnlySource, false);
}

void TavrikProjectImporter::CopyWorkTime(const domain::Calendar& source, domain::Calendar& target)
{
    // Equal work time is a reason to skip only for a schedule-only pair; for other pairs the
    // generators are copied even when both calendars already work alike.
    if (target.IsInvisible() || (IsScheduleOnly(source, target) && target.HasSameWorkTime(source))) {
        return;
    }
    target.CopyGenerators(source);
}

template <class T>
void TavrikProjectImporter::CopyProperties(const Object& source, Object& target)
{
    // The casts also accept classes derived from T, so more than one step can apply to a pair. The
    // assertion holds the rule that a source maps only to a target of its class: a location paired
    // with a material would trip it.
    const auto* p1 = dynamic_cast<const T*>(&source);
    auto* p2 = dynamic_cast<T*>(&target);
    ASSERT((p1 && p2) || (!p1 && !p2));
    if (p1 != nullptr) {
        CopyClassProperties(*p1, *p2);
    }
}

template <class T>
void TavrikProjectImporter::CopyResourceAssignments(const T& source, T& target)
{
    // Units are written one resource at a time and nothing is removed here, so a caller that wants
    // the target's earlier units gone must clear them first, as the Task step does. Resources that
    // were not imported are dropped.
    for (const auto& [resource, units] : source.resourceUnits()) {
        if (const auto* mapped = Mapped<const domain::Resource>(resource)) {
            target.SetResourceUnits(mapped, units);
        }
    }
    domain::HaulResourceSet haulResources;
    for (const domain::HaulResource* haulResource : source.haulResources()) {
        if (const auto* mapped = Mapped<const domain::HaulResource>(haulResource)) {
            haulResources.insert(mapped);
        }
    }
    // Unlike the units, the haul resources are replaced as a whole: a target with A and B whose
    // source has only C ends with what C became, and a source without any leaves an empty set.
    target.haulResources.Set(haulResources);
}

template <>
void TavrikProjectImporter::CopyClassProperties<domain::Location>(const domain::Location& source,
                                                                  domain::Location& target)
{
    // Without a custom polygon in the source, the target's polygon is not written, while the
    // centerline is taken over in either case.
    if (source.customPolygon()) {
        target.polygon.Set(source.polygon());
    }
    target.centerline.Set(source.centerline());
}

template <>
void TavrikProjectImporter::CopyClassProperties<presentation::Image>(const presentation::Image& source,
                                                                     presentation::Image& target)
{
    // SetData takes a bare pointer and a length; the local copy keeps the bytes alive until it
    // returns.
    const presentation::Image::Data data = source.data();
    target.SetData(data.data(), data.size());
}

template <>
void TavrikProjectImporter::CopyClassProperties<domain::Material>(const domain::Material& source,
                                                                  domain::Material& target)
{
    // Each entry holds the value of the source link and, per refined material, a coefficient. A
    // source that was not imported is skipped with all its refinings; a refining whose refined
    // material was not imported is skipped alone. Links the target already has are not removed.
    for (const auto& [from, entry] : source.sources()) {
        auto* mapped = Mapped<domain::Material>(from);
        if (mapped == nullptr) {
            continue;
        }
        TryStep([&] { target.AddOrUpdateSource(*mapped, entry.first); });
        for (const auto& [refined, coefficient] : entry.second) {
            if (auto* mappedRefined = Mapped<domain::Material>(refined)) {
                TryStep([&] { target.AddOrUpdateRefining(*mapped, *mappedRefined, coefficient); });
            }
        }
    }
    for (const auto& [predecessor, delay] : source.predecessors()) {
        if (auto* mapped = Mapped<domain::Material>(predecessor)) {
            TryStep([&] { target.SetPredecessor(*mapped, delay); });
        }
    }
}

template <>
void TavrikProjectImporter::CopyClassProperties<domain::Calendar>(const domain::Calendar& source,
                                                                  domain::Calendar& target)
{
    CopyWorkTime(source, target);
}

template <>
void TavrikProjectImporter::CopyClassProperties<domain::Resource>(const domain::Resource& source,
                                                                  domain::Resource& target)
{
    // Rates are added or overwritten per material; a rate the target holds for a material that no
    // source entry maps to stays.
    for (const auto& [material, rate] : source.productionRates()) {
        if (const auto* mapped = Mapped<const domain::Material>(material)) {
            target.SetProductionRate(mapped, rate);
        }
    }
    CopyResourceAssignments(source, target);
}

template <>
void TavrikProjectImporter::CopyClassProperties<domain::HaulResource>(const domain::HaulResource& source,
                                                                      domain::HaulResource& target)
{
    // The map is rebuilt with the target's materials as keys and then set whole, so old capacities
    // go. If two source materials map to one target material, with 10 and 12 say, a single entry
    // remains: the one visited last.
    domain::HaulResource::CapacityMap capacities;
    for (const auto& [material, capacity] : source.capacities()) {
        if (const auto* mapped = Mapped<const domain::Material>(material)) {
            capacities[mapped] = capacity;
        }
    }
    target.capacities.Set(capacities);
    target.exceptions.Set(source.exceptions());
}

template <>
void TavrikProjectImporter::CopyClassProperties<presentation::Report>(const presentation::Report& source,
                                                                      presentation::Report& target)
{
    target.classId.Set(source.classId());
    target.columns.Set(source.columns());
    target.sortBy.Set(source.sortBy());
    target.groupBy.Set(source.groupBy());
    for (const auto& [column, function] : source.aggregates()) {
        target.SetAggregate(column, function);
    }
    for (const auto& [column, order] : source.sortOrders()) {
        target.SetSortOrder(column, order);
    }
    for (const auto& [column, intervals] : source.groupIntervals()) {
        target.SetGroupInterval(column, intervals);
    }
    // A report refers to a filter that is imported as an object of its own, so the reference is
    // re-pointed and no copy is made. A source without a filter leaves the target's in place, but
    // a source filter that was not imported sets it to null.
    if (const presentation::Filter* filter = source.filter()) {
        target.filter.Set(Mapped<presentation::Filter>(filter));
    }
    for (const auto& [column, weightColumn] : source.aggregateWeightColumns()) {
        target.SetAggregateWeightColumn(column, weightColumn);
    }
}

template <>
void TavrikProjectImporter::CopyClassProperties<presentation::Filter>(const presentation::Filter& source,
                                                                      presentation::Filter& target)
{
    // The object filters belong to this one filter and are built anew beneath it, not looked up in
    // the mapping. A null in the source clears the target's.
    target.taskFilter.Set(CopyObjectFilter(target, source.taskFilter()));
    target.locationFilter.Set(CopyObjectFilter(target, source.locationFilter()));
    target.materialFilter.Set(CopyObjectFilter(target, source.materialFilter()));
    target.haulFilter.Set(CopyObjectFilter(target, source.haulFilter()));
}

template <>
void TavrikProjectImporter::CopyClassProperties<domain::Task>(const domain::Task& source, domain::Task& target)
{
    const domain::Calendar* sourceCalendar = source.calendar();
    auto* calendar = Mapped<domain::Calendar>(sourceCalendar);
    if (calendar != nullptr) {
        // operator[] enters null for a calendar not seen yet, so its first task always copies.
        // With calendars A and B both mapped to X, tasks on A, A, B copy at the first and third; a
        // later task on A copies again, since X then holds B's generators.
        const domain::Object*& copiedFrom = m_calendarSources[calendar];
        if (copiedFrom != sourceCalendar) {
            CopyWorkTime(*sourceCalendar, *calendar);
            copiedFrom = sourceCalendar;
        }
    }
    const Object* calendarParent = sourceCalendar != nullptr ? sourceCalendar->parent() : nullptr;
    // True for a calendar without a parent or directly under the root of its tree, and also when
    // the task has no calendar. One nested deeper, under an object that itself has a parent, gives
    // false and is set below even when the source asks for default calendars.
    const bool projectCalendar = calendarParent == nullptr || calendarParent->parent() == nullptr;
    if (!(domain::GetPropertyValueOr(source.GetProject(), kUseDefaultCalendar, false) && projectCalendar)) {
        target.calendar.Set(calendar);
    }
    if (IsScheduleOnly(source, target)) {
        // The file has no place for the rest: the task keeps its own.
        if (!target.IsSumTask()) {
            target.startTime.Set(source.startTime());
            target.finishTime.Set(source.finishTime());
            target.duration.Set(source.duration());
        }
        // A parent that is absent or was not imported gives null, which takes the task out from
        // under any parent. A refused move leaves the rest of the copied schedule in place.
        TryStep([&] { target.taskParent.Set(Mapped<domain::Task>(source.GetTaskParent())); });
        return;
    }
    auto* location = Mapped<domain::Location>(source.location());
    // The target is asked, not the source: a source sum task whose target is not one gets here the
    // dates that the name loop skipped.
    if (!target.IsSumTask()) {
        target.startTime.Set(source.startTime());
        target.finishTime.Set(source.finishTime());
        target.duration.Set(source.duration());
        target.location.Set(location);
        target.material.Set(Mapped<const domain::Material>(source.GetMaterial()));
        target.intervals.Set(source.GetIntervals());
        target.actuals.Set(source.GetActuals());
        // Cleared only when the source brings units: a source with A:2 over a target with B:1 ends
        // with A:2 alone, while a source without units leaves B:1.
        if (!source.resourceUnits().empty()) {
            target.resourceUnits.Set(domain::ResourceUnitsMap{});
        }
    }
    CopyResourceAssignments(source, target);
    TryStep([&] { target.taskParent.Set(Mapped<domain::Task>(source.GetTaskParent())); });
    // Sum tasks get their location only here, as the block above passes them by; for the others it
    // sets the same value again after the change of parent.
    target.location.Set(location);
    // Example: a valid start, a quantity and no valid duration turn autoDuration on, if the target
    // permits it; with a valid duration the flag is not touched here. Asked last, when material,
    // intervals and resources are already in place.
    if (source.startTime().IsValid() && !source.duration().IsValid() && source.GetQuantity() &&
        target.IsAutomaticDurationEditable()) {
        target.autoDuration.Set(true);
    }
}

template <>
void TavrikProjectImporter::CopyClassProperties<presentation::MassCurve>(const presentation::MassCurve& source,
                                                                         presentation::MassCurve& target)
{
    if (const auto* location = Mapped<const domain::Location>(source.groundZeroLocation())) {
        target.groundZeroLocation.Set(location);
    } else {
        // Reached both when the source has no such location and when it was not imported: a
        // station taken from the source would then refer to a location the target lacks, so it
        // goes to zero.
        target.groundZeroStation.Set(0.0);
    }
    for (const auto& [material, coefficient] : source.materials()) {
        if (const auto* mapped = Mapped<const domain::Material>(material)) {
            target.SetMaterialCoefficient(mapped, coefficient);
        }
    }
}

template <>
void TavrikProjectImporter::CopyClassProperties<presentation::Chart>(const presentation::Chart& source,
                                                                     presentation::Chart& target)
{
    for (const Object* location : source.locations()) {
        // GetMapping is used without a cast because the chart lists its locations as plain
        // objects. Those the target chart already shows stay.
        if (const Object* mapped = GetMapping(location)) {
            target.AddLocation(mapped);
        }
    }
    for (const auto& [material, coefficient] : source.materials()) {
        if (const auto* mapped = Mapped<const domain::Material>(material)) {
            target.SetMaterialCoefficient(mapped, coefficient);
        }
    }
}

void TavrikProjectImporter::CopyAllProperties(const Object& source, Object& target)
{
    // When several sources map to one target, the first to be copied in full wins and later ones
    // change nothing.
    if (m_copied.find(&target) != m_copied.end()) {
        return;
    }
    // The null calendar (a schedule-only file's calendars map to it) takes nothing.
    if (&source == &target || target.IsInvisible() || domain::GetPropertyValueOr(source, kDontCopy, false) ||
        domain::GetPropertyValueOr(target, kDontCopy, false) || IsNameOnly(source, target)) {
        // Returns before the target is entered in m_copied, so another source mapped to it can
        // still copy: after a workbook's location was turned away, the same location from a full
        // project is taken.
        return;
    }
    const auto* sourceTask = dynamic_cast<const domain::Task*>(&source);
    const bool sumTask = sourceTask != nullptr && sourceTask->IsSumTask();
    // By name, so that the result does not depend on the order of a hash table.
    const serialization::StateObject::PropertyMap properties = source.GetProperties();
    std::vector<std::pair<std::string, const serialization::Property*>> sorted(properties.begin(), properties.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const bool scheduleOnly = IsScheduleOnly(source, target);
    for (const auto& [name, property] : sorted) {
        // The name is never written by this function. Read-only properties are left out by the
        // source's own IsEditable.
        if (name == "name" || (sumTask && IsTimingProperty(name)) || !property->IsEditable() ||
            (scheduleOnly && !IsScheduleProperty(name))) {
            continue;
        }
        const std::any value = property->GetValue();
        // References are re-pointed by the class steps, never copied as they are; so is a
        // quantity of a source material, which no target material converts.
        if (std::any_cast<serialization::StateObject*>(&value) != nullptr || IsMaterialQuantity(value) ||
            std::holds_alternative<std::monostate>(domain::ToVariant(value))) {
            // Skipping leaves the target's present value. This also covers a value that the
            // variant cannot represent or that is empty, so an unset source property does not wipe
            // one that the target has.
            continue;
        }
        target.SetProperty(name, value);
    }
    // The class steps follow the simple properties, so where both write the same one, as with a
    // task's dates, the class step has the last word. Steps whose class does not fit the pair do
    // nothing.
    CopyProperties<domain::Location>(source, target);
    CopyProperties<presentation::Image>(source, target);
    CopyProperties<domain::Material>(source, target);
    CopyProperties<domain::Calendar>(source, target);
    CopyProperties<domain::Resource>(source, target);
    CopyProperties<domain::HaulResource>(source, target);
    CopyProperties<presentation::Report>(source, target);
    CopyProperties<presentation::Filter>(source, target);
    CopyProperties<domain::Task>(source, target);
    CopyProperties<presentation::MassCurve>(source, target);
    CopyProperties<presentation::Chart>(source, target);
    if (!scheduleOnly) {
        target.autoname.Set(source.autoname());
    }
    // Marked only at the end: a copy that throws midway does not count as done.
    m_copied.insert(&target);
}

presentation::ObjectFilter* TavrikProjectImporter::CopyObjectFilter(Object& parent,
                                                                    const presentation::ObjectFilter* source)
{
    if (source == nullptr) {
        return nullptr;
    }
    auto* copy = domain::AnnounceCreated(new presentation::ObjectFilter(parent));
    // Cherries whose object was not imported are dropped; the others keep their include flag.
    for (const auto& [object, include] : source->cherries()) {
        if (const Object* mapped = GetMapping(object)) {
            copy->SetCherry(mapped, include);
        }
    }
    for (const Object* child : source->children()) {
        if (const auto* criterion = dynamic_cast<const presentation::Criterion*>(child)) {
            CopyCriterion(*copy, *criterion);
            // Only the first criterion among the children is taken, as the root of the tree;
            // everything below it comes through the recursion of CopyCriterion.
            break;
        }
    }
    return copy;
}

void TavrikProjectImporter::CopyCriterion(Object& parent, const presentation::Criterion& source)
{
    auto* criterionParent = dynamic_cast<presentation::Criterion*>(&parent);
    auto* objectFilterParent = dynamic_cast<presentation::ObjectFilter*>(&parent);
    ASSERT(criterionParent || objectFilterParent);
    // Tested before the general case, which would make a plain Criterion of it and lose the
    // station, direction and road classes.
    if (const auto* route = dynamic_cast<const presentation::RouteCriterion*>(&source)) {
        auto* copy = domain::AnnounceCreated(objectFilterParent != nullptr
                                                 ? new presentation::RouteCriterion(*objectFilterParent)
                                                 : new presentation::RouteCriterion(*criterionParent));
        if (const Object* object = route->object()) {
            copy->object.Set(GetMapping(object));
        }
        copy->station.Set(route->station());
        copy->direction.Set(route->direction());
        copy->roadClasses.Set(route->roadClasses());
        copy->roadClassAllow.Set(route->roadClassAllow());
        copy->useRoadClasses.Set(route->useRoadClasses());
        return;
    }
    // The parent's class picks the constructor: the root hangs under the object filter, deeper
    // ones under the criterion just copied. The operator is handed over here because it is not set
    // afterwards.
    auto* copy = domain::AnnounceCreated(objectFilterParent != nullptr
                                             ? new presentation::Criterion(*objectFilterParent, source.op())
                                             : new presentation::Criterion(*criterionParent, source.op()));
    copy->property.Set(source.property());
    // Worked on as a local copy, so that swapping the object pointer leaves the source criterion
    // unchanged.
    domain::Variant value = source.value();
    if (Object* const* object = std::get_if<Object*>(&value)) {
        // An object that was not imported leaves the criterion without one.
        value = domain::Variant(domain::Variant::Base(GetMapping(*object)));
    }
    copy->value.Set(value);
    // Depth first and in the source's order: for an "and" over a and an "or" of b and c, the
    // copies are made as and, a, or, b, c.
    for (const presentation::Criterion* child : source.GetCriteria()) {
        CopyCriterion(*copy, *child);
    }
}

}  // namespace mw::importexport
