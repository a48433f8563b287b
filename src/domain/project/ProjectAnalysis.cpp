/*
 * Works out which of a project's objects its tasks use, and turns the state of the project into
 * messages. The used set starts from the tasks' materials and locations, spreads to cut materials
 * and connected locations, then takes in calendars, resources, intersections and usage breaks;
 * later steps look up what earlier ones inserted, so their order matters. UsedObjectSet keeps that
 * set beside a record of what the tasks used when it was built, which lets Update skip a rebuild.
 * CollectMessages checks the tasks and their hauls first and the rest of the project afterwards,
 * appending to the caller's vector.
 */
#include <algorithm>
#include <climits>
#include <set>
#include <tuple>

#include "domain/core/Message.h"
#include "domain/locations/Haul.h"
#include "domain/locations/HaulChecker.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/project/ProjectAnalysis.h"
#include "domain/project/UsedObjectSet.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskMessages.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"
#include "utils/Progress.h"

namespace mw::domain {

namespace {

// Message codes of the project analysis (the task's own are MakeTaskMessages').
constexpr int kSuitabilitiesFromAndToItself = 1010;
constexpr int kIntersectionZeroLength = 1011;
constexpr int kStockpilingCoefficient = 1014;
constexpr int kResourceConstraintExceeded = 1017;
// A haul status is added to this base: status 3 is reported as 1020, and the accepted statuses 1
// to 15 fill 1018 to 1032, just clear of the resource code above.
constexpr int kHaulStatusBase = 1017;
constexpr int kUnusedObject = 2000;
constexpr int kNoCoordinates = 2001;
constexpr int kUnreachableLocations = 2002;

bool Contains(const std::unordered_set<const Object*>& set, const Object* object)
{
    return set.find(object) != set.end();
}

/// The set of MakeUsedObjectSet; records what each task uses in `uses` when that is set.
std::unordered_set<const Object*> CollectUsedObjects(const Project& project, UsedObjectSet::TaskUses* uses);

}  // namespace

std::unordered_set<const Object*> MakeUsedObjectSet(const Project& project)
{
    return CollectUsedObjects(project, nullptr);
}

namespace {

// Builds the set in passes over one snapshot of the tasks. The objects are held by address only,
// so the result describes the project as it stands now and must be rebuilt or dropped once objects
// go away.
std::unordered_set<const Object*> CollectUsedObjects(const Project& project, UsedObjectSet::TaskUses* uses)
{
    std::unordered_set<const Object*> usedObjects;
    std::vector<const Location*> workList;
    const std::vector<Task*> tasks = project.GetTasks(true);
    if (uses != nullptr) {
        uses->Reserve(tasks.size());
    }

    // Neighbouring tasks mostly share their material and location: a repeat of the last one
    // needs no look-up in the set.
    const Object* lastMaterial = nullptr;
    const Location* lastLocation = nullptr;
    for (const Task* task : tasks) {
        const Material* material = task->GetMaterial();
        if (uses != nullptr) {
            uses->Add(*task, material);
        }
        if (material != lastMaterial || lastMaterial == nullptr) {
            usedObjects.insert(material);
            lastMaterial = material;
        }
        const Location* location = task->location.Get();
        if (location != lastLocation || lastLocation == nullptr) {
            lastLocation = location;
            // Only the first sighting of a location inserts it, so it enters the work list once
            // however many tasks share it.
            if (usedObjects.insert(location).second) {
                workList.push_back(location);
            }
        }
    }

    // A cut material needs no task of its own to count as used. It is added when at least one of
    // its destinations is used and at least one of its refining sources has both materials of the
    // pair in use. This reads the task materials inserted above, so it has to follow the first
    // pass.
    for (const Material* material : project.GetMaterials()) {
        if (material->massUsage.Get() != MassUsage::Cut || Contains(usedObjects, material)) {
            continue;
        }
        bool destinationUsed = false;
        for (const auto& [destination, coefficient] : material->destinations.Get()) {
            if (Contains(usedObjects, destination)) {
                destinationUsed = true;
                break;
            }
        }
        if (!destinationUsed) {
            continue;
        }
        for (const auto& [pair, coefficient] : material->refiningSources.Get()) {
            if (Contains(usedObjects, pair.first) && Contains(usedObjects, pair.second)) {
                usedObjects.insert(material);
                break;
            }
        }
    }

    // Locations connected through intersections, either way.
    const std::vector<Intersection*> intersections = project.GetIntersections();
    std::unordered_map<const Location*, std::vector<const Location*>> neighbours;
    for (const Intersection* intersection : intersections) {
        const Location* from = intersection->locationFrom.Get();
        const Location* to = intersection->locationTo.Get();
        // An intersection from a location to itself connects nothing new and is left out.
        if (from != to) {
            neighbours[from].push_back(to);
            neighbours[to].push_back(from);
        }
    }
    // Flood fill from the tasks' locations. With a task only on A and intersections A to B and C
    // to B, B is reached from A and C from B, so all three end up used. A location is inserted
    // when it is pushed, which keeps it from being queued twice and lets the loop end on cycles.
    while (!workList.empty()) {
        const Location* location = workList.back();
        workList.pop_back();
        ASSERT_MSG(usedObjects.find(location) != usedObjects.end(),
                   "usedObjects.find(location) != usedObjects.end()");
        const auto found = neighbours.find(location);
        if (found == neighbours.end()) {
            continue;
        }
        for (const Location* neighbour : found->second) {
            if (!Contains(usedObjects, neighbour)) {
                workList.push_back(neighbour);
                usedObjects.insert(neighbour);
            }
        }
    }

    // Every task's location is in the set from the first pass.
    const Object* lastCalendar = nullptr;
    for (const Task* task : tasks) {
        const Object* calendar = task->calendar.Get();
        if (calendar != lastCalendar || lastCalendar == nullptr) {
            usedObjects.insert(calendar);
            lastCalendar = calendar;
        }
        for (const auto& [resource, units] : task->resourceUnits.Get()) {
            usedObjects.insert(resource);
        }
    }

    for (const Intersection* intersection : intersections) {
        // Testing one end is enough: after the flood fill, two connected locations are either both
        // in the set or both outside it. Run before the fill, this would miss intersections whose
        // start is reached only through a neighbour.
        if (Contains(usedObjects, intersection->locationFrom.Get())) {
            usedObjects.insert(intersection);
        }
    }
    for (const UsageBreak* usageBreak : project.GetUsageBreaks()) {
        if (Contains(usedObjects, usageBreak->location.Get())) {
            usedObjects.insert(usageBreak);
        }
    }
    return usedObjects;
}

}  // namespace

void UsedObjectSet::TaskUses::Reserve(std::size_t tasks)
{
    // Both containers are emptied together because the uses hold index ranges into m_resources;
    // old ranges over new resources would point at the wrong entries.
    m_uses.clear();
    m_resources.clear();
    m_uses.reserve(tasks);
}

// Records one task's uses. The resources of all tasks lie in one shared vector, and a task keeps
// the half-open range of its own: a first task with two resources gets 0 to 2, the next with one
// gets 2 to 3. Indexes stay valid when the vector grows, where iterators would not.
void UsedObjectSet::TaskUses::Add(const Task& task, const Material* material)
{
    Use use{task.parent(), material, task.location.Get(), task.calendar.Get(), m_resources.size(), 0};
    for (const auto& [resource, units] : task.resourceUnits.Get()) {
        m_resources.push_back(resource);
    }
    use.resourceEnd = m_resources.size();
    m_uses.emplace(&task, use);
}

// Tells whether the task still uses what was recorded for it. Only the resources are compared, not
// their units, since the used set doesn't depend on the amounts. A task without a record, such as
// one added since the last Make, counts as changed.
bool UsedObjectSet::TaskUses::IsSame(const Task& task) const
{
    const auto found = m_uses.find(&task);
    if (found == m_uses.end()) {
        return false;
    }
    const Use& use = found->second;
    const ResourceUnitsMap& units = task.resourceUnits.Get();
    if (use.parent != task.parent() || use.material != task.GetMaterial() || use.location != task.location.Get() ||
        use.calendar != task.calendar.Get() || units.size() != use.resourceEnd - use.resourceBegin) {
        return false;
    }
    const auto begin = m_resources.begin() + static_cast<std::ptrdiff_t>(use.resourceBegin);
    const auto end = m_resources.begin() + static_cast<std::ptrdiff_t>(use.resourceEnd);
    // The sizes are already known to match, so finding each current resource in the recorded range
    // shows the same selection, whatever the order.
    return std::all_of(units.begin(), units.end(),
                       [&](const auto& entry) { return std::find(begin, end, entry.first) != end; });
}

void UsedObjectSet::Make(const Project& project)
{
    // The build resets m_taskUses through Reserve before filling it, so set and record always come
    // from the same pass.
    m_used = CollectUsedObjects(project, &m_taskUses);
}

// Rebuilds the set if one of the changed objects could affect it, and returns whether it did. An
// empty list counts as no change and leaves the set as it is, so Make has to run before the first
// Update.
bool UsedObjectSet::Update(const Project& project, const std::vector<const Object*>& changed)
{
    // The set reads the tasks' uses and the materials, intersections and usage breaks; the
    // project lists them.
    const bool kept = std::all_of(changed.begin(), changed.end(), [&](const Object* object) {
        // A null entry doesn't say what changed, so it forces a rebuild.
        if (object == nullptr) {
            return false;
        }
        if (const auto* task = dynamic_cast<const Task*>(object)) {
            return m_taskUses.IsSame(*task);
        }
        return !object->IsKindOf(Material::GetStaticClassId()) && !object->IsKindOf(Intersection::GetStaticClassId()) &&
               !object->IsKindOf(UsageBreak::GetStaticClassId()) && dynamic_cast<const Project*>(object) == nullptr;
    });
    if (kept) {
        return false;
    }
    Make(project);
    return true;
}

void UsedObjectSet::Clear()
{
    m_used.clear();
    m_taskUses.Reserve(0);
}

// Only the six classes named here can be reported as unused; an object of another class counts as
// used without a look-up.
bool IsUsedObject(const Object* object, const std::unordered_set<const Object*>& usedObjects)
{
    const bool tracked = object->IsKindOf(Calendar::GetStaticClassId()) ||
                         object->IsKindOf(Location::GetStaticClassId()) ||
                         object->IsKindOf(Material::GetStaticClassId()) ||
                         object->IsKindOf(Resource::GetStaticClassId()) ||
                         object->IsKindOf(Intersection::GetStaticClassId()) ||
                         object->IsKindOf(UsageBreak::GetStaticClassId());
    return !tracked || Contains(usedObjects, object);
}

std::vector<Message> MakeMessages(const Project& project)
{
    return MakeMessages(project, {});
}

std::vector<Message> MakeMessages(const Project& project, const std::function<void()>& betweenTasks)
{
    std::vector<Message> messages;
    CollectMessages(project, messages, betweenTasks);
    return messages;
}

void Project::CollectMessages(std::vector<Message>& messages) const
{
    // The qualifier is needed: inside the member function the plain name would find only the
    // member itself, which takes a single argument.
    domain::CollectMessages(*this, messages, {});
}

// Appends to `messages` without clearing it. If `betweenTasks` throws, the exception passes
// straight through and the messages found so far stay in the caller's vector.
void CollectMessages(const Project& project, std::vector<Message>& messages, const std::function<void()>& betweenTasks)
{
    const std::vector<Task*> tasks = project.GetTasks(true);
    // One step per task for its own and its hauls' checks (most of the time), one for the rest.
    utils::ProgressScope progress(tasks.size() + 1);

    // The checker builds its router on demand; the analysis itself changes nothing.
    HaulChecker checker(const_cast<Project&>(project));
    // A repeated finding between the same two tasks is reported once.
    std::set<std::tuple<const Task*, const Task*, int>> reported;
    for (const Task* task : tasks) {
        MakeTaskMessages(*task, messages);
        for (const Haul* haul : task->incomingHauls.Get()) {
            for (const auto haulStatus : checker.CheckHaul(*haul)) {
                const int number = static_cast<int>(haulStatus);
                // Other numbers give no message. A 0 let through would come out as 1017 and read
                // as an exceeded resource limit.
                if (number < 1 || number > 15) {
                    continue;
                }
                const int code = kHaulStatusBase + number;
                // The message carries the first haul found with this status between the two tasks;
                // a different status between them is still reported.
                if (reported.emplace(haul->GetSource(), haul->destination.Get(), code).second) {
                    messages.emplace_back(*haul, code);
                }
            }
        }
        progress.Advance();
        if (betweenTasks) {
            betweenTasks();
        }
    }

    for (const Task* task : tasks) {
        for (const auto& [resource, units] : task->resourceUnits.Get()) {
            const auto& maxUnits = resource->maxUnits.Get();
            // A resource without a maximum is compared with INT_MAX, in practice no limit. Using
            // exactly the maximum is allowed: with a limit of 2, 2 units pass and 2.5 are
            // reported, once for each resource exceeded.
            const double limit = maxUnits ? static_cast<double>(*maxUnits) : static_cast<double>(INT_MAX);
            if (units > limit) {
                messages.emplace_back(*task, kResourceConstraintExceeded);
            }
        }
    }

    const std::unordered_set<const Object*> usedObjects = MakeUsedObjectSet(project);
    for (const auto& entry : project.GetManager().GetObjectManager().GetObjects()) {
        const auto* object = dynamic_cast<const Object*>(entry.second);
        // The object manager can hold entries that aren't domain objects; the cast gives null for
        // those and they are passed over.
        if (object != nullptr && !object->IsInvisible() && !IsUsedObject(object, usedObjects)) {
            messages.emplace_back(*object, kUnusedObject);
        }
    }

    const std::vector<Location*> topLevel = project.GetLocations(false);
    for (const Location* location : topLevel) {
        if (location->centerline.Get().empty() && location->polygon.Get().empty()) {
            messages.emplace_back(*location, kNoCoordinates);
        }
    }
    // A single top-level location has nothing to be connected to. From two on, one location
    // without intersections is enough for the message, which is attached to the project and given
    // once, hence the break.
    if (topLevel.size() >= 2) {
        for (const Location* location : topLevel) {
            if (location->GetIntersections(true, true).empty()) {
                messages.emplace_back(project, kUnreachableLocations);
                break;
            }
        }
    }

    for (const Material* material : project.GetMaterials()) {
        if (!material->sources.Get().empty() && !material->destinations.Get().empty()) {
            messages.emplace_back(*material, kSuitabilitiesFromAndToItself);
        }
        if (material->massUsage.Get() == MassUsage::Facility) {
            for (const auto& [source, refined] : material->sources.Get()) {
                const double coefficient = material->GetRefiningCoeff(*source, *source);
                // The tolerance keeps rounding noise from being reported: 1.0000000001 passes as
                // 1, while 1.2 gives a message. The check runs per source, so one material can get
                // several.
                if (coefficient > 1.0 && !utils::AreEqual(coefficient, 1.0, 1e-9, 1e-9)) {
                    messages.emplace_back(*material, kStockpilingCoefficient);
                }
            }
        }
    }

    for (const Intersection* intersection : project.GetIntersections()) {
        if (utils::AreEqual(intersection->length.Get(), 0.0, 1e-9, 1e-9)) {
            messages.emplace_back(*intersection, kIntersectionZeroLength);
        }
    }
}

}  // namespace mw::domain
