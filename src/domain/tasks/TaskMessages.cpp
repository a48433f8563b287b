/*
 * Checks one task against its project, location, material, resources and dependencies, and turns
 * each problem it finds into a coded Message. MakeTaskMessages runs the checks one after another
 * and appends to the caller's vector, while GetTaskMessageText separately maps a code to its
 * English sentence. The checks do not exclude one another, so a single task can yield several
 * messages. The small helpers treat a missing quantity or an invalid date as nothing to report,
 * which keeps incomplete tasks from raising messages about values they do not have yet.
 */
#include "domain/tasks/TaskMessages.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "domain/core/Message.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "utils/Numeric.h"

namespace mw::domain {

namespace {

// An absent value counts as not positive, so callers can pass an optional straight from the task.
bool IsPositive(const std::optional<double>& value)
{
    return value && !utils::IsLessOrEqual(*value, 0.0);
}

// Equality satisfies each bound because the comparisons are strict: with START_NO_LATER_THAN on 10
// May, a start on 10 May is fine and one on 11 May is broken. An invalid constraint date, or an
// invalid start or finish where that one is needed, gives false.
bool IsConstraintBroken(const Task& task)
{
    const date::Date& constraint = task.constraintDate();
    if (!constraint.IsValid()) {
        return false;
    }
    const date::Date& start = task.startTime();
    const date::Date& finish = task.finishTime();
    switch (task.constraintType()) {
    case Task::ConstraintType::MUST_START_ON:
        return start.IsValid() && start != constraint;
    case Task::ConstraintType::MUST_FINISH_ON:
        return finish.IsValid() && finish != constraint;
    case Task::ConstraintType::START_NO_EARLIER_THAN:
        return start.IsValid() && start < constraint;
    case Task::ConstraintType::START_NO_LATER_THAN:
        return start.IsValid() && constraint < start;
    case Task::ConstraintType::FINISH_NO_EARLIER_THAN:
        return finish.IsValid() && finish < constraint;
    case Task::ConstraintType::FINISH_NO_LATER_THAN:
        return finish.IsValid() && constraint < finish;
    case Task::ConstraintType::NO_CONSTRAINT:
    case Task::ConstraintType::AS_SOON_AS_POSSIBLE:
    case Task::ConstraintType::AS_LATE_AS_POSSIBLE:
        return false;
    }
    // Reached only if the type holds a value outside the listed enumerators.
    return false;
}

// Both ends of the project span are inside it, so a task that starts exactly at the project start
// is not reported.
bool IsOutsideProject(const Project& project, const date::Date& time)
{
    return time.IsValid() && (time < project.startTime() || project.GetFinishTime() < time);
}

}  // namespace

// Returns a string literal, so the caller must not free it. An unknown code gives an empty string
// rather than null.
const char* GetTaskMessageText(int code)
{
    switch (code) {
    case START_STATION_OUTSIDE_LOCATION:
        return "Task start station is outside its location centerline coordinates";
    case END_STATION_OUTSIDE_LOCATION:
        return "Task end station is outside its location centerline coordinates";
    case CIRCULAR_SOFT_DEPENDENCY:
        return "Circular soft dependency";
    case QUANTITY_WITHOUT_MATERIAL:
        return "Task with quantities has no material";
    case RESOURCES_WITHOUT_PRODUCTION_RATE:
        return "Task with resources has no production rate";
    case START_OUTSIDE_PROJECT:
        return "Task start time is outside project time span";
    case FINISH_OUTSIDE_PROJECT:
        return "Task finish time is outside project time span";
    case EMPTY_QUANTITY_INTERVAL:
        return "Task has empty quantity interval";
    case UNHAULED_MASS:
        return "Task has unhauled mass";
    case TOO_MUCH_HAULED_MASS:
        return "Task has too much hauled mass";
    case QUANTITY_WITHOUT_LOCATION:
        return "Task with quantities has no location";
    case CONSTRAINT_BROKEN:
        return "Task constraint broken";
    default:
        return "";
    }
}

// Appends without clearing, so messages already in the vector are kept.
void MakeTaskMessages(const Task& task, std::vector<Message>& messages)
{
    const Project& project = task.GetProject();

    const Location* location = task.location();
    // The order matters: the null tests come before the parent calls, and the centerline must have
    // an entry before its ends are read. Locations with fewer than two ancestors are skipped. Both
    // stations are dereferenced below without a test, so a task that passes HasIntervals must have
    // them.
    if (location != nullptr && HasIntervals(task) && location->parent() != nullptr &&
        location->parent()->parent() != nullptr && !location->centerline().empty()) {
        // Taking the first and last keys as the limits relies on the centerline being sorted by
        // ascending station. With keys 0 to 500, a station at 500 passes and one at 501 is
        // reported.
        const double low = location->centerline().begin()->first;
        const double high = location->centerline().rbegin()->first;
        const double start = *task.GetStartStation();
        const double end = *task.GetEndStation();
        if (start < low || start > high) {
            messages.emplace_back(task, START_STATION_OUTSIDE_LOCATION);
        }
        if (end < low || end > high) {
            messages.emplace_back(task, END_STATION_OUTSIDE_LOCATION);
        }
    }

    const std::optional<double> quantity = task.GetQuantity();
    const Material* material = task.GetMaterial();
    // The project's null material is an object that stands for "none", recognised by its address.
    if (material == project.nullMaterial() && IsPositive(quantity)) {
        messages.emplace_back(task, QUANTITY_WITHOUT_MATERIAL);
    }

    const ResourceUnitsMap& units = task.resourceUnits();
    if (!units.empty()) {
        // One resource with a positive rate for this material is enough; the message needs all of
        // them to lack it.
        bool producing = false;
        for (const auto& entry : units) {
            if (entry.first->GetProductionRate(material) > 0.0) {
                producing = true;
                break;
            }
        }
        if (!producing) {
            // What lacks the rate is each resource, for the task's material: both are named.
            std::vector<const Object*> details;
            // The extra slot is for the material.
            details.reserve(units.size() + 1);
            for (const auto& entry : units) {
                details.push_back(entry.first);
            }
            // By name, so that the text does not follow the map's order.
            std::sort(details.begin(), details.end(),
                      [](const Object* a, const Object* b) { return a->GetName() < b->GetName(); });
            if (material != nullptr && material != project.nullMaterial()) {
                // Added after the sort, so the material always comes last, behind the resources.
                details.push_back(material);
            }
            messages.emplace_back(task, RESOURCES_WITHOUT_PRODUCTION_RATE, std::move(details));
        }
    }

    if (IsOutsideProject(project, task.startTime())) {
        messages.emplace_back(task, START_OUTSIDE_PROJECT);
    }
    if (IsOutsideProject(project, task.finishTime())) {
        messages.emplace_back(task, FINISH_OUTSIDE_PROJECT);
    }

    if (task.IsMustHaul()) {
        for (const auto& element : task.GetIntervals()) {
            // Each empty interval adds its own message, so a task with three of them gets three
            // identical codes.
            if (utils::AreEqual(element.second, 0.0, 1e-9, 1e-9)) {
                messages.emplace_back(task, EMPTY_QUANTITY_INTERVAL);
            }
        }
    }

    if (!utils::IsLessOrEqual(task.GetUnhauledQuantity().value_or(0.0), 0.0)) {
        messages.emplace_back(task, UNHAULED_MASS);
    }

    // A missing quantity counts as zero here, so any hauled mass exceeds it unless the facility
    // exception below applies.
    const double amount = quantity.value_or(0.0);
    const bool facility = material != nullptr && material->GetMassUsage() == MassUsage::Facility;
    // A facility material may take hauled mass only while the task's own quantity is about zero.
    // With quantity 0 and 120 hauled, a facility gives no message; with quantity 100 and 120
    // hauled it does, like any other material.
    if (!utils::IsLessOrEqual(task.GetHauledQuantity().value_or(0.0), amount) &&
        !(utils::AreEqual(amount, 0.0, 1e-9, 1e-9) && facility)) {
        messages.emplace_back(task, TOO_MUCH_HAULED_MASS);
    }

    // Sitting at the project's root location counts as having no location.
    if (IsPositive(quantity) && location == project.rootLocation()) {
        messages.emplace_back(task, QUANTITY_WITHOUT_LOCATION);
    }

    for (const Dependency* dependency : task.successors()) {
        // Hard dependencies are skipped. The message is attached to the dependency, not the task,
        // so it identifies which link is circular.
        if (!dependency->hard.Get() && !CanAddDependency(project, task, *dependency->successor.Get())) {
            messages.emplace_back(*dependency, CIRCULAR_SOFT_DEPENDENCY);
        }
    }

    if (IsConstraintBroken(task)) {
        messages.emplace_back(task, CONSTRAINT_BROKEN);
    }
}

}  // namespace mw::domain
