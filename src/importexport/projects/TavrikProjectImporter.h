#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/describe/enum.hpp>

#include "date/Date.h"
#include "serialization/Types.h"

namespace mw::domain {
class Calendar;
class Object;
class Project;
class Task;
}  // namespace mw::domain

namespace mw::presentation {
class Criterion;
class ObjectFilter;
}  // namespace mw::presentation

namespace mw::importexport {

/// What an import does with the quantity tasks of the source.
enum class TaskImportPolicy : int {
    /// Tasks are copied like every other object.
    NORMAL = 0,
    /// The sources' quantities rewrite those of the target's tasks (UpdateAmounts).
    UPDATE_QUANTITIES = 1,
    /// The sources' quantities become actuals of the target's tasks (ImportActuals).
    IMPORT_AS_ACTUALS = 2,
};
BOOST_DESCRIBE_ENUM(TaskImportPolicy, NORMAL, UPDATE_QUANTITIES, IMPORT_AS_ACTUALS)

/// A dynamic bool property of a source project whose tasks came from a file that carries
/// only their schedule (Microsoft Project XML): dates, calendar, constraints, milestone,
/// WBS, notes, outline and links. A task of the target that such a task matches keeps
/// everything else (location, material, quantities, resources, colour). Such a file's
/// calendars carry no ids: each maps to the target calendar of its name (the null calendar
/// under the name the export gives it) that works as it does, and a calendar of the target
/// that one matches keeps its hour counts, which the file does not carry.
inline constexpr const char* kScheduleOnlySource = "import/scheduleOnly";
/// A dynamic bool property of a source project filled from quantity workbooks, whose
/// locations and materials carry nothing but a name (and a unit): a location or material of
/// the target that one of them maps onto keeps all its own (centerline, outline, unit,
/// links, colour); only the tasks of the workbooks bring what they hold.
inline constexpr const char* kQuantitiesOnlySource = "import/quantitiesOnly";
/// The name under which the Microsoft Project XML export writes a project's null calendar.
inline constexpr const char* kScheduleOnlyNullCalendarName = "24h";

/// Copies objects of other projects of this program (the sources) into a target project.
/// Every registered source object maps to nothing (left out), to null (a new target object)
/// or to an existing target object of its class; construction makes the default mapping,
/// callers edit it and the excluded classes, then run Import once inside their transaction.
///
/// Does not take ownership: both projects, and every object the importer was given, must
/// outlive it. The run changes no source object.
class TavrikProjectImporter {
public:
    using ClassIdType = serialization::ClassIdType;

    /// Registers every supported, visible object of the documents of the sources and maps
    /// them by default: the target object with the same object id; else, for objects that
    /// are neither tasks nor autonamed, the last target object of the class with the same
    /// name; else null.
    TavrikProjectImporter(domain::Project& project, const std::vector<const domain::Object*>& sources);
    TavrikProjectImporter(domain::Project& project, const domain::Object& source);
    TavrikProjectImporter(const TavrikProjectImporter&) = delete;
    TavrikProjectImporter& operator=(const TavrikProjectImporter&) = delete;
    ~TavrikProjectImporter();

    /// Locations, materials, intersections, images, calendars, haul resources, resources,
    /// reports, tasks, filters, mass curves and charts, and what derives from them.
    static bool IsSupportedType(const domain::Object& object);

    void Register(const domain::Object& object);
    /// `target` null: a new object; else an existing target object of the source's class.
    void SetMapping(const domain::Object& source, domain::Object* target);
    /// The object is then left out.
    void RemoveMapping(const domain::Object& source);
    /// The entry of the object: empty when it is left out, else its target (null: new).
    std::optional<domain::Object*> FindMapping(const domain::Object& source) const;
    /// The target object that the run made of `source`, or null (also before the run).
    domain::Object* GetMapping(const domain::Object* source) const;

    void SetCopyEnabled(const ClassIdType& classId, bool enabled);
    bool IsCopyEnabled(const ClassIdType& classId) const;
    void ClearDontCopy();
    /// Whether the run would import the object: its class is not excluded, and each of its
    /// prerequisites has an entry, a class not excluded and can be imported itself.
    bool CanImport(const domain::Object& object) const;

    /// The objects that must be imported before `object`: a task's location, material and
    /// parent task (none of them invisible), an intersection's two locations.
    static std::unordered_set<const domain::Object*> GetPrerequisites(const domain::Object& object);

    /// The run; `cancel`, when given, is read before each object, and a set flag ends the run
    /// with utils::UserCancelledException (what was made so far stays in the transaction).
    void Import(const std::atomic<bool>* cancel = nullptr);
    /// The run, calling `poll` before each object: it may let events through, and ends the
    /// run by throwing (what was made so far stays in the transaction).
    void Import(const std::function<void()>& poll);

    /// Whether the last run under a quantity policy found quantities of tasks with an
    /// imported location and material to hand to the target's tasks.
    bool HandedOverQuantities() const { return m_quantitiesHandedOver; }

    /// Copies the editable simple properties by name and, per class, the references (re-
    /// pointed to the imported objects) and containers.
    void CopyAllProperties(const domain::Object& source, domain::Object& target);
    /// Whether the pair is a task or calendar of a schedule-only source over one the target had.
    bool IsScheduleOnly(const domain::Object& source, const domain::Object& target) const;
    /// Whether the pair is a location or material of a workbook source over one the target had.
    bool IsNameOnly(const domain::Object& source, const domain::Object& target) const;
    /// A new object filter under `parent` with the source's cherries and criteria, re-pointed;
    /// null for a null source.
    presentation::ObjectFilter* CopyObjectFilter(domain::Object& parent, const presentation::ObjectFilter* source);
    /// A copy of the criterion tree under `parent` (a criterion or an object filter).
    void CopyCriterion(domain::Object& parent, const presentation::Criterion& source);

    date::Date m_actualsStart;
    date::Date m_actualsFinish;
    TaskImportPolicy m_taskImportPolicy = TaskImportPolicy::NORMAL;
    /// The registered source objects.
    std::unordered_set<const domain::Object*> m_objects;

private:
    void InitializeMappings();
    /// Imports the object after its prerequisites; false when it is left out.
    bool ImportObject(const domain::Object& source);
    domain::Object* Create(const domain::Object& source);
    void ImportDependencies(const std::vector<const domain::Object*>& order);
    void UpdateExistingQuantities();
    void ImportQuantitiesAsActuals();
    void CopyAccountAndSite();
    /// The class step of T when both objects are of class T; nothing when neither is.
    template <class T>
    void CopyProperties(const domain::Object& source, domain::Object& target);
    template <class T>
    void CopyClassProperties(const T& source, T& target);
    /// The source's generators into the target, except into the null calendar, whose work time
    /// is fixed, and into a calendar of the target that a schedule-only source matched and
    /// that works as the source does already (the file names its generators its own way).
    void CopyWorkTime(const domain::Calendar& source, domain::Calendar& target);
    /// The member resources with their units and the haul resources of a resource or task.
    template <class T>
    void CopyResourceAssignments(const T& source, T& target);
    /// GetMapping of any object pointer, as a T (null when it is of another class).
    template <class T>
    T* Mapped(const void* source) const
    {
        return dynamic_cast<T*>(GetMapping(static_cast<const domain::Object*>(source)));
    }

    domain::Project& m_project;
    std::unordered_map<const domain::Object*, domain::Object*> m_mapping;
    /// The run's source objects to what they became; null for a source task whose quantities
    /// are handed over.
    std::unordered_map<const domain::Object*, domain::Object*> m_imported;
    std::unordered_set<domain::Object*> m_copied;
    /// The target objects this run created; the others stood in the target before it.
    std::unordered_set<const domain::Object*> m_created;
    /// The source calendar whose generators each target calendar took last in this run: a
    /// task copies its calendar's only when they differ, since every copy reschedules every
    /// task on that calendar.
    std::unordered_map<const domain::Object*, const domain::Object*> m_calendarSources;
    std::unordered_set<ClassIdType, serialization::ObjectIdHash> m_dontCopy;
    std::string m_accountId;
    std::string m_siteId;
    /// The run's objects that were left out, so that each is decided once.
    std::unordered_set<const domain::Object*> m_leftOut;
    /// Under the quantity policies: the source tasks whose quantities go to the target's
    /// tasks instead of being copied.
    std::vector<const domain::Task*> m_quantityTasks;
    bool m_quantitiesHandedOver = false;
    /// CanImport's answers since the mapping or the excluded classes last changed.
    mutable std::unordered_map<const domain::Object*, bool> m_canImport;
    /// Drops the answers of CanImport after a change of the mappings or the classes copied.
    void ForgetImportable() const;
};

}  // namespace mw::importexport
