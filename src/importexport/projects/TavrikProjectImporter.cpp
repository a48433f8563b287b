/*
 * Copies objects of one or more source documents into a target project. The constructor registers
 * the supported source objects and proposes a target for each: an existing object, or null for a
 * new one. The mappings can then be changed and classes switched off. Import settles the targets
 * in a fixed order, copies properties under the normal policy, adds the task links, and under the
 * two quantity policies hands the tasks' quantities to UpdateAmounts or ImportActuals. m_mapping
 * holds what is planned and m_imported what a run has settled, so GetMapping finds nothing for an
 * object before its turn.
 */
#include "importexport/projects/TavrikProjectImporter.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "date/WorkWeekGenerator.h"
#include "domain/PropertyValueOr.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/DependencyKeys.h"
#include "domain/tasks/Task.h"
#include "importexport/projects/ActualsImporter.h"
#include "importexport/projects/AmountUpdater.h"
#include "importexport/projects/HaulTruckImportSettings.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/Image.h"
#include "presentation/reports/Report.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Progress.h"

namespace mw::importexport {

namespace {

using domain::Object;

presentation::Settings& GetSettings(domain::Project& project)
{
    presentation::Settings* settings = presentation::FindSettings(project);
    // The project must already have its presentation settings; none are created here.
    ASSERT(settings);
    return *settings;
}

/// The visible domain objects of a state manager, in the order of its object table.
template <class F>
void ForEachVisibleObject(const serialization::StateManager& manager, F&& visit)
{
    for (const auto& entry : manager.GetObjectManager().GetObjects()) {
        const auto* object = dynamic_cast<const Object*>(entry.second);
        if (object != nullptr && !object->IsInvisible()) {
            visit(*object);
        }
    }
}

/// The name index key: class id bytes, then the name.
std::string MakeNameKey(const serialization::ClassIdType& classId, const std::string& name)
{
    // The class id keeps a location and a material of the same name apart in the one index.
    std::string key(classId.begin(), classId.end());
    key += name;
    return key;
}

// A null flag means that nothing can cancel the run. The exception passes through Import, which
// undoes none of its own changes.
void CheckCancel(const std::atomic<bool>* cancel)
{
    if (cancel != nullptr && cancel->load()) {
        MW_THROW(utils::UserCancelledException());
    }
}

}  // namespace

TavrikProjectImporter::TavrikProjectImporter(domain::Project& project, const std::vector<const Object*>& sources)
    : m_project(project)
{
    std::unordered_set<const serialization::StateManager*> documents;
    for (const Object* source : sources) {
        // Sources may lie in the same document; its objects are then registered once, whichever
        // source comes first.
        if (!documents.insert(&source->GetManager()).second) {
            continue;
        }
        ForEachVisibleObject(source->GetManager(), [this](const Object& object) {
            if (IsSupportedType(object)) {
                Register(object);
            }
        });
    }
    // The account and site are taken from a single source; with several, both texts stay empty and
    // CopyAccountAndSite has nothing to copy.
    if (sources.size() == 1) {
        if (const HaulTruckImportSettings* settings = HaulTruckImportSettings::Find(*sources.front())) {
            m_accountId = settings->accountId();
            m_siteId = settings->siteId();
        }
    }
    // Runs after all sources are registered, since it replaces the null mapping that Register gave
    // each object.
    InitializeMappings();
}

TavrikProjectImporter::TavrikProjectImporter(domain::Project& project, const Object& source)
    : TavrikProjectImporter(project, std::vector<const Object*>{&source})
{
}

TavrikProjectImporter::~TavrikProjectImporter() = default;

// Each class accepted here needs a branch in Create, whose final ASSERT fails for an object that
// none of them takes.
bool TavrikProjectImporter::IsSupportedType(const Object& object)
{
    return dynamic_cast<const domain::Location*>(&object) != nullptr ||
           dynamic_cast<const domain::Material*>(&object) != nullptr ||
           dynamic_cast<const domain::Intersection*>(&object) != nullptr ||
           dynamic_cast<const presentation::Image*>(&object) != nullptr ||
           dynamic_cast<const domain::Calendar*>(&object) != nullptr ||
           dynamic_cast<const domain::HaulResource*>(&object) != nullptr ||
           dynamic_cast<const domain::Resource*>(&object) != nullptr ||
           dynamic_cast<const presentation::Report*>(&object) != nullptr ||
           dynamic_cast<const domain::Task*>(&object) != nullptr ||
           dynamic_cast<const presentation::Filter*>(&object) != nullptr ||
           dynamic_cast<const presentation::MassCurve*>(&object) != nullptr ||
           dynamic_cast<const presentation::Chart*>(&object) != nullptr;
}

// Tries the matches from the surest to the weakest: the same id and class, then, for a
// schedule-only file, a calendar of the same name and work time, then the same class and name.
// What none of them finds is mapped to null and becomes a new object.
void TavrikProjectImporter::InitializeMappings()
{
    std::unordered_map<std::string, Object*> names;
    for (const auto& entry : m_project.GetManager().GetObjectManager().GetObjects()) {
        auto* object = dynamic_cast<Object*>(entry.second);
        // Objects with a generated name stay out of the index, so a source is not matched with one
        // by a name that nobody gave it.
        if (object == nullptr || !IsSupportedType(*object) || object->autoname()) {
            continue;
        }
        std::string name = object->GetName();
        if (!name.empty()) {
            // Of several objects with one class and name, the last in the table's order stays in
            // the index.
            names[MakeNameKey(object->GetClassId(), name)] = object;
        }
    }
    serialization::ObjectManager& targets = m_project.GetManager().GetObjectManager();
    // The target's calendars under the names an export gives them, for a schedule-only file,
    // which names its calendars but keeps no ids of theirs; made at the first such calendar.
    std::optional<std::vector<std::pair<std::string, domain::Calendar*>>> calendars;
    const auto findSameCalendar = [this, &calendars](const domain::Calendar& source) -> domain::Calendar* {
        if (!calendars) {
            calendars.emplace();
            const domain::Calendar* nullCalendar = m_project.nullCalendar();
            for (domain::Calendar* calendar : m_project.GetCalendars()) {
                calendars->emplace_back(
                    calendar == nullCalendar ? std::string(kScheduleOnlyNullCalendarName) : calendar->GetName(),
                    calendar);
            }
        }
        const std::string name = source.GetName();
        for (const auto& [targetName, calendar] : *calendars) {
            // Both have to agree. A calendar of the same name but other work time is no match
            // here, though it can still be found by name further down unless its name is
            // generated.
            if (targetName == name && calendar->HasSameWorkTime(source)) {
                return calendar;
            }
        }
        return nullptr;
    };
    for (const Object* source : m_objects) {
        // A target object with the source's id but of another class is no match: the source
        // then becomes a new object, which the run gives a fresh id.
        auto* byId = dynamic_cast<Object*>(targets.GetObject(source->GetObjectId()));
        if (byId != nullptr && byId->GetClassId() == source->GetClassId()) {
            SetMapping(*source, byId);
            continue;
        }
        // Also a calendar whose name is generated, and the null calendar: the file's calendar
        // of that name and work time is the one the export wrote of it.
        if (const auto* calendar = dynamic_cast<const domain::Calendar*>(source);
            calendar != nullptr && domain::GetPropertyValueOr(source->GetProject(), kScheduleOnlySource, false)) {
            if (domain::Calendar* same = findSameCalendar(*calendar)) {
                SetMapping(*source, same);
                continue;
            }
        }
        // Tasks are matched by id alone: one without such a match becomes a new task even if the
        // target has a task of the same name.
        if (source->autoname() || dynamic_cast<const domain::Task*>(source) != nullptr) {
            SetMapping(*source, nullptr);
            continue;
        }
        const std::string name = source->GetName();
        const auto found = name.empty() ? names.end() : names.find(MakeNameKey(source->GetClassId(), name));
        SetMapping(*source, found != names.end() ? found->second : nullptr);
    }
}

void TavrikProjectImporter::Register(const Object& object)
{
    ASSERT(IsSupportedType(object));
    // The object has to be in m_objects first, as SetMapping asserts it. The null mapping also
    // matters by itself: an object without any entry is left out of the import.
    m_objects.insert(&object);
    SetMapping(object, nullptr);
}

// The answers cached by CanImport depend on the mappings and on the switched-off classes, so
// whatever changes either has to call this, or CanImport goes on giving old answers.
void TavrikProjectImporter::ForgetImportable() const
{
    // Empty already after the first of many changes: clearing costs the whole bucket array.
    if (!m_canImport.empty()) {
        m_canImport.clear();
    }
}

void TavrikProjectImporter::SetMapping(const Object& a, Object* b)
{
    ASSERT(!b || a.GetClassId() == b->GetClassId());
    ASSERT(m_objects.find(&a) != m_objects.end());
    m_mapping[&a] = b;
    ForgetImportable();
}

// Differs from mapping to null, which asks for a new object: without an entry the object is left
// out, and with it whatever has it as a prerequisite.
void TavrikProjectImporter::RemoveMapping(const Object& a)
{
    ASSERT(m_objects.find(&a) != m_objects.end());
    m_mapping.erase(&a);
    ForgetImportable();
}

// Three answers: no value for an object that is left out, a null pointer for one that becomes a
// new object, and otherwise the planned target.
std::optional<Object*> TavrikProjectImporter::FindMapping(const Object& source) const
{
    const auto it = m_mapping.find(&source);
    if (it == m_mapping.end()) {
        return std::nullopt;
    }
    return it->second;
}

Object* TavrikProjectImporter::GetMapping(const Object* source) const
{
    if (source == nullptr) {
        return nullptr;
    }
    // Reads the settled targets, not the planned ones. A null result can mean that the source was
    // left out, that its turn has not come, or that it is a task whose quantities alone are used.
    const auto it = m_imported.find(source);
    return it != m_imported.end() ? it->second : nullptr;
}

void TavrikProjectImporter::SetCopyEnabled(const ClassIdType& classId, bool enabled)
{
    if (enabled) {
        m_dontCopy.erase(classId);
    } else {
        m_dontCopy.insert(classId);
    }
    ForgetImportable();
}

bool TavrikProjectImporter::IsCopyEnabled(const ClassIdType& classId) const
{
    return m_dontCopy.find(classId) == m_dontCopy.end();
}

void TavrikProjectImporter::ClearDontCopy()
{
    m_dontCopy.clear();
    ForgetImportable();
}

// Foretells what ImportObject would do about the prerequisites: each has to be of an enabled
// class, have a mapping and be importable in turn. With materials switched off, a task that has a
// visible material is refused, and so are the tasks below it. The object's own mapping is not
// looked at here.
bool TavrikProjectImporter::CanImport(const Object& object) const
{
    if (!IsCopyEnabled(object.GetClassId())) {
        return false;
    }
    // Tasks share their parents, locations and materials: each answer is worked out once.
    if (const auto known = m_canImport.find(&object); known != m_canImport.end()) {
        return known->second;
    }
    bool result = true;
    for (const Object* prerequisite : GetPrerequisites(object)) {
        if (!IsCopyEnabled(prerequisite->GetClassId()) || m_mapping.find(prerequisite) == m_mapping.end() ||
            !CanImport(*prerequisite)) {
            result = false;
            break;
        }
    }
    // Stored after the recursion, which may itself add entries to the cache; that is why no
    // iterator from the lookup above is kept.
    m_canImport.emplace(&object, result);
    return result;
}

std::unordered_set<const Object*> TavrikProjectImporter::GetPrerequisites(const Object& object)
{
    std::unordered_set<const Object*> prerequisites;
    const auto add = [&prerequisites](const Object* prerequisite) {
        // The constructor registers no invisible objects, so as prerequisites they would have no
        // mapping and would block every object that refers to them.
        if (prerequisite != nullptr && !prerequisite->IsInvisible()) {
            prerequisites.insert(prerequisite);
        }
    };
    if (const auto* task = dynamic_cast<const domain::Task*>(&object)) {
        add(task->location());
        add(task->GetMaterial());
        add(task->GetTaskParent());
    } else if (const auto* intersection = dynamic_cast<const domain::Intersection*>(&object)) {
        add(intersection->GetLocationFrom());
        add(intersection->locationTo());
    }
    return prerequisites;
}

void TavrikProjectImporter::Import(const std::atomic<bool>* cancel)
{
    Import([cancel] { CheckCancel(cancel); });
}

// The poll is called before each object in both passes and stops the run by throwing.
void TavrikProjectImporter::Import(const std::function<void()>& poll)
{
    utils::ProgressScope outer(2);
    std::vector<const Object*> order(m_objects.begin(), m_objects.end());
    // This order decides which objects are created first, except that ImportObject moves a
    // prerequisite ahead of the object that needs it.
    std::stable_sort(order.begin(), order.end(), Object::Less());
    m_leftOut.clear();
    m_created.clear();
    m_quantityTasks.clear();
    m_quantitiesHandedOver = false;
    m_calendarSources.clear();
    // Summary tasks and statuses are rolled up once for the whole copy rather than once per
    // new child; the batch closes before the quantity policies, which destroy tasks.
    std::optional<domain::RollUpBatch> batch(std::in_place, m_project);
    {
        utils::ProgressScope inner(order.size());
        for (const Object* object : order) {
            poll();
            ImportObject(*object);
            inner.Advance();
        }
    }
    outer.Advance();
    // Properties wait for a pass of their own: by now each imported source has its target, so a
    // reference to an object late in the order can be translated too.
    if (m_taskImportPolicy == TaskImportPolicy::NORMAL) {
        utils::ProgressScope inner(order.size());
        // In the run's order rather than the table's, so that the result does not depend
        // on where objects lie in memory.
        for (const Object* source : order) {
            poll();
            inner.Advance();
            if (Object* target = GetMapping(source)) {
                CopyAllProperties(*source, *target);
            }
        }
    }
    // Follows the first pass because a link needs the targets of both its tasks. It runs under
    // every policy, while tasks without a target are passed over.
    ImportDependencies(order);
    batch->Flush();
    batch.reset();
    if (m_taskImportPolicy == TaskImportPolicy::UPDATE_QUANTITIES) {
        UpdateExistingQuantities();
    } else if (m_taskImportPolicy == TaskImportPolicy::IMPORT_AS_ACTUALS) {
        ImportQuantitiesAsActuals();
    }
    CopyAccountAndSite();
}

// Settles the target of one object after those of its prerequisites, and returns false when it is
// left out. An object may be reached first as a prerequisite and again in the run's own order;
// m_imported and m_leftOut remember either outcome, so it is handled once. If a task's material is
// left out, the task is too, and then its child tasks.
bool TavrikProjectImporter::ImportObject(const Object& source)
{
    if (m_imported.find(&source) != m_imported.end()) {
        return true;
    }
    if (m_leftOut.find(&source) != m_leftOut.end()) {
        return false;
    }
    const auto entry = m_mapping.find(&source);
    if (!IsCopyEnabled(source.GetClassId()) || entry == m_mapping.end()) {
        m_leftOut.insert(&source);
        return false;
    }
    for (const Object* prerequisite : GetPrerequisites(source)) {
        if (!ImportObject(*prerequisite)) {
            m_leftOut.insert(&source);
            return false;
        }
    }
    Object* target = entry->second;
    const auto* task = dynamic_cast<const domain::Task*>(&source);
    if (task != nullptr && m_taskImportPolicy != TaskImportPolicy::NORMAL) {
        // Its quantities go to the target's tasks of its location and material, whatever it
        // is mapped onto: the page shows no task targets under these policies, and a copy of
        // the open plan maps every task onto itself. A new one stands for no target object
        // (GetMapping gives null).
        m_quantityTasks.push_back(task);
        // A task with a target goes on and is entered with it, so that ImportDependencies can
        // still link it.
        if (target == nullptr) {
            m_imported.emplace(&source, nullptr);
            return true;
        }
    }
    if (target == nullptr) {
        target = Create(source);
        m_created.insert(target);
        const serialization::ObjectManager& objects = m_project.GetManager().GetObjectManager();
        // The new object takes the source's id if it is free, which lets a later import of the
        // same file find it by id. If another object holds the id, the new one keeps the id it was
        // created with.
        if (objects.GetObject(source.GetObjectId()) == nullptr) {
            target->SetObjectId(source.GetObjectId());
        }
        if (!source.autoname()) {
            target->name.Set(source.GetName());
        }
    }
    m_imported.emplace(&source, target);
    return true;
}

// Makes the new object with what its constructor needs; under the normal policy CopyAllProperties
// fills in the rest. The targets of the prerequisites must be settled before the call.
// dynamic_cast also accepts derived classes, so a class derived from another one in this chain has
// to be tested ahead of it.
Object* TavrikProjectImporter::Create(const Object& source)
{
    Object* result = nullptr;
    if (dynamic_cast<const domain::Location*>(&source) != nullptr) {
        result = domain::AnnounceCreated(new domain::Location(m_project));
    } else if (dynamic_cast<const domain::Material*>(&source) != nullptr) {
        result = domain::AnnounceCreated(new domain::Material(m_project));
    } else if (const auto* intersection = dynamic_cast<const domain::Intersection*>(&source)) {
        auto* from = Mapped<domain::Location>(intersection->GetLocationFrom());
        auto* to = Mapped<domain::Location>(intersection->locationTo());
        // Both ends are prerequisites of the intersection, so ImportObject has settled them before
        // it comes here.
        ASSERT(from && to);
        result = domain::AnnounceCreated(new domain::Intersection(*from, intersection->stationFrom(), *to,
                                                                  intersection->stationTo(), intersection->length(),
                                                                  intersection->twoWay()));
    } else if (const auto* image = dynamic_cast<const presentation::Image*>(&source)) {
        const presentation::Image::Data data = image->data();
        presentation::MapViewSettings* mapView = GetSettings(m_project).mapViewSettings();
        ASSERT(mapView);
        result = domain::AnnounceCreated(new presentation::Image(data.data(), data.size(), *mapView));
    } else if (dynamic_cast<const domain::Calendar*>(&source) != nullptr) {
        domain::Calendar* calendar = domain::CreateCalendar(m_project);
        calendar->ResetGenerators(date::WorkWeekGenerator::MakeDefault());
        result = calendar;
    } else if (dynamic_cast<const domain::HaulResource*>(&source) != nullptr) {
        result = domain::AnnounceCreated(new domain::HaulResource(m_project));
    } else if (dynamic_cast<const domain::Resource*>(&source) != nullptr) {
        result = domain::AnnounceCreated(new domain::Resource(m_project, domain::ResourceUnitsMap{}));
    } else if (dynamic_cast<const presentation::Report*>(&source) != nullptr) {
        result = domain::AnnounceCreated(new presentation::Report(GetSettings(m_project)));
    } else if (dynamic_cast<const presentation::Filter*>(&source) != nullptr) {
        result = domain::AnnounceCreated(new presentation::Filter(GetSettings(m_project)));
    } else if (const auto* task = dynamic_cast<const domain::Task*>(&source)) {
        auto* parent = Mapped<domain::Task>(task->GetTaskParent());
        // Without a target for its parent, the task goes directly under the root task.
        // ImportObject gets here with a task under the normal policy alone, as the other policies
        // create none in this way.
        domain::Task& under = parent != nullptr ? *parent : *m_project.rootTask();
        result =
            domain::AnnounceCreated(new domain::Task(under, Mapped<const domain::Material>(task->GetMaterial()),
                                                     Mapped<domain::Location>(task->location()), task->GetIntervals()));
    } else if (dynamic_cast<const presentation::MassCurve*>(&source) != nullptr) {
        result = domain::AnnounceCreated(new presentation::MassCurve(GetSettings(m_project)));
    } else if (dynamic_cast<const presentation::Chart*>(&source) != nullptr) {
        result = domain::AnnounceCreated(new presentation::Chart(GetSettings(m_project)));
    }
    ASSERT(result);
    return result;
}

void TavrikProjectImporter::ImportDependencies(const std::vector<const Object*>& order)
{
    // The links the target tasks have already, so that importing a file again adds none
    // twice: one pass over each target's successors, not one per imported link.
    domain::DependencyKeys existing;
    for (const Object* object : order) {
        const auto* source = dynamic_cast<const domain::Task*>(object);
        auto* target = source != nullptr ? Mapped<domain::Task>(source) : nullptr;
        if (target == nullptr) {
            continue;
        }
        // A task made in this run has no successors from before it, so there is nothing to
        // collect.
        if (m_created.find(target) == m_created.end()) {
            existing.AddSuccessorsOf(*target);
        }
        for (const domain::Dependency* dependency : source->successors()) {
            auto* successor = Mapped<domain::Task>(dependency->successor());
            if (successor == nullptr) {
                continue;
            }
            // The two ends and the type identify a link. One that differs just in its delay counts
            // as present, and the target's link keeps its own values.
            if (existing.Contains(*target, *successor, dependency->type())) {
                continue;
            }
            try {
                auto* copy = domain::AnnounceCreated(new domain::Dependency(*target, *successor, dependency->type(),
                                                                            dependency->delay(), dependency->min(),
                                                                            dependency->hard()));
                // If the source's calendar has no target, the link keeps what its constructor gave
                // it.
                if (auto* calendar = Mapped<domain::Calendar>(dependency->GetCalendar())) {
                    copy->calendar.Set(calendar);
                }
            } catch (const std::exception&) {
                // A link that the target refuses (a cycle, the root task) is not made.
            }
        }
    }
}

namespace {

/// The quantities of the source tasks per mapped (location, material).
LocationMaterialQuantities CollectQuantities(const std::vector<const domain::Task*>& tasks,
                                             const std::function<domain::Object*(const domain::Object*)>& mapping)
{
    LocationMaterialQuantities quantities;
    for (const domain::Task* task : tasks) {
        auto* location = dynamic_cast<domain::Location*>(mapping(task->location()));
        auto* material = dynamic_cast<const domain::Material*>(mapping(task->GetMaterial()));
        // Quantities of a task whose location or material has no target cannot be placed and are
        // dropped.
        if (location != nullptr && material != nullptr) {
            // Source tasks that lead to the same target pair add up in one entry, also when two
            // different source materials are mapped onto one target material.
            quantities[{location, material}] += task->GetIntervals();
        }
    }
    return quantities;
}

}  // namespace

void TavrikProjectImporter::UpdateExistingQuantities()
{
    const LocationMaterialQuantities quantities =
        CollectQuantities(m_quantityTasks, [this](const Object* object) { return GetMapping(object); });
    // Stays false when no source task had both a location and a material with a target. It is set
    // before the call, which may create, change and destroy tasks.
    m_quantitiesHandedOver = !quantities.empty();
    UpdateAmounts(m_project, quantities);
}

void TavrikProjectImporter::ImportQuantitiesAsActuals()
{
    const LocationMaterialQuantities quantities =
        CollectQuantities(m_quantityTasks, [this](const Object* object) { return GetMapping(object); });
    // Records whether any quantities were found for the actuals, even if ImportActuals then skips
    // a share that sums to nothing.
    m_quantitiesHandedOver = !quantities.empty();
    ImportActuals(m_project, quantities, m_actualsStart, m_actualsFinish);
}

void TavrikProjectImporter::CopyAccountAndSite()
{
    const HaulTruckImportSettings* existing = HaulTruckImportSettings::Find(m_project);
    // A target that has an account keeps both its account and its site, even if that site is
    // empty, so the site of one account is not combined with another account.
    if (existing != nullptr && !existing->accountId().empty()) {
        return;
    }
    if (!m_accountId.empty()) {
        // Get creates the settings when there are none, so it is called just with a text to store;
        // a source without account and site adds no settings object to the target.
        HaulTruckImportSettings::Get(m_project)->accountId.Set(m_accountId);
    }
    if (!m_siteId.empty()) {
        HaulTruckImportSettings::Get(m_project)->siteId.Set(m_siteId);
    }
}

}  // namespace mw::importexport
