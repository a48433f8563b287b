/*
 * Drives the import of a legacy file: reads a snapshot, creates the project with its settings and
 * folders, passes each record to the handler for its class if there is one, then runs the passes
 * that need all records. GetOrCreateObject ties the handlers together: it makes an object on first
 * mention, under the record's own id, so a later handler finds the same one. Members such as
 * m_actuals, m_workSiteTimings and m_deferredActions carry data from the handlers to the passes.
 * The handlers also share the helpers here for names, styles and fonts.
 */
#include "importexport/legacy/MarlowenInputArchive.h"

#include <any>
#include <stdexcept>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "importexport/legacy/LegacyValues.h"
#include "presentation/views/Settings.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Exception.h"
#include "utils/Progress.h"

namespace mw::importexport {


// Fills the given state manager and leaves the transaction to the caller; the other overload opens
// and commits one.
void MarlowenInputArchive::Import(serialization::StateManager& stateManager, const std::atomic<bool>* cancel)
{
    utils::ProgressScope scope(3);
    Open();
    scope.Advance();
    m_stateManager = &stateManager;
    m_snapshot = ReadSnapshot(0);
    scope.Advance();

    m_project = new domain::Project(stateManager);
    m_project->NotifyCreated();
    const auto makeFolder = [this](const char* name) {
        auto* folder = new domain::Task(*m_project);
        folder->NotifyCreated();
        folder->name.Set(name);
        // Folders have no record to bring a calendar, so they take the project's default one at
        // the end of the record pass, unless they have become summary tasks by then.
        m_tasksOnDefaultCalendar.insert(folder);
        return folder;
    };
    // All folders exist before the first record is handled; RemoveEmptyFolders drops those that
    // got no children.
    m_notes = makeFolder("Notes");
    m_images = makeFolder("Images");
    m_intersections = makeFolder("Intersections");
    m_milestones = makeFolder("Milestones");
    m_usageBreaks = makeFolder("Usage breaks");
    m_settings = new presentation::Settings(*m_project);
    m_settings->NotifyCreated();

    // Class codes, in the order in which a record's class is compared with them.
    static constexpr std::pair<std::uint32_t, Handler> kHandlers[] = {
        {29, &MarlowenInputArchive::RestoreProject},
        {23, &MarlowenInputArchive::RestoreCenterlineLocation},
        {148, &MarlowenInputArchive::RestoreLocation},
        {150, &MarlowenInputArchive::RestoreShape},
        {100, &MarlowenInputArchive::RestoreCalendar},
        {25, &MarlowenInputArchive::RestoreUsageBreak},
        {48, &MarlowenInputArchive::RestoreMaterial},
        {46, &MarlowenInputArchive::RestorePlainMaterial},
        {52, &MarlowenInputArchive::RestorePlainMaterial},
        {26, &MarlowenInputArchive::RestoreIntersection},
        {89, &MarlowenInputArchive::RestoreIntersection},
        {5, &MarlowenInputArchive::RestoreExcavation},
        {2, &MarlowenInputArchive::RestoreFill},
        {3, &MarlowenInputArchive::RestoreStockpile},
        {4, &MarlowenInputArchive::RestoreBorrowPit},
        {14, &MarlowenInputArchive::RestoreTransfer},
        {7, &MarlowenInputArchive::RestoreOtherWork},
        {8, &MarlowenInputArchive::RestoreDump},
        {10, &MarlowenInputArchive::RestoreFacility},
        {9, &MarlowenInputArchive::RestoreSummaryTask},
        {28, &MarlowenInputArchive::RestoreDependency},
        {147, &MarlowenInputArchive::RestoreImage},
        {132, &MarlowenInputArchive::RestoreNote},
        {93, &MarlowenInputArchive::RestoreMilestoneFilter},
        {82, &MarlowenInputArchive::RestoreFilter},
        {86, &MarlowenInputArchive::RestoreWorkSiteActual},
        {135, &MarlowenInputArchive::RestoreTaskActual},
        {41, &MarlowenInputArchive::RestoreHaulResource},
        {44, &MarlowenInputArchive::RestoreResourceGroup},
        {50, &MarlowenInputArchive::RestoreMaterialLink},
        {141, &MarlowenInputArchive::RestoreLocationLayouts},
        {145, &MarlowenInputArchive::RestoreMassCurve},
        {38, &MarlowenInputArchive::RestoreResource},
    };
    m_handlers.clear();
    for (const auto& [code, handler] : kHandlers) {
        m_handlers.emplace_back(MakeClassId(code), handler);
    }

    {
        // Summary tasks and statuses are worked out once for all the records, not per change.
        const domain::RollUpBatch batch(*m_project);
        utils::ProgressScope records(m_snapshot->GetObjects().size());
        // The visiting order follows the hashing of ids that are new in every import, so no
        // handler may rely on it: what needs every record waits for the passes below.
        for (const auto& [objectId, object] : m_snapshot->GetObjects()) {
            // Checked before each record, so a cancel stops the import between two records; the
            // exception also skips Commit in the other overload.
            if (cancel != nullptr && cancel->load()) {
                MW_THROW(utils::UserCancelledException());
            }
            const std::unique_ptr<Memento> memento = MakeMemento(objectId);
            // A class without a handler is passed over here. Its records can still be read through
            // MakeMemento by the handlers that refer to them.
            if (const Handler handler = FindHandler(object.GetClassId())) {
                (this->*handler)(*memento);
            }
            records.Advance();
        }
        // A summary task's calendar follows its children.
        for (domain::Task* task : m_tasksOnDefaultCalendar) {
            if (!task->IsSumTask()) {
                task->calendar.Set(m_project->defaultCalendar.Get());
            }
        }
    }

    // These passes depend on the records and partly on each other: CreateMilestones fills the
    // milestone folder and so precedes RemoveEmptyFolders, and SetWorkDayDelays needs the
    // calendars that the record pass and the loop above have set.
    CreateMilestones();
    SetMaterialDrawOrder();
    AddActuals();
    SetHaulCapacities();
    SetMapViewDrawOrder();
    SetWorkSiteTimings();
    SetGanttViewState();
    RemoveEmptyFolders();
    SetMassCurveUnits();
    SetWorkDayDelays();
    // The deferred actions copy final times from task to task, so they run last.
    for (const auto& action : m_deferredActions) {
        action();
    }
}

std::unique_ptr<serialization::StateManager> MarlowenInputArchive::Import(const std::atomic<bool>* cancel)
{
    auto stateManager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 1);
    // Declared after the state manager, so that it ends first. Commit is reached only if the
    // import throws nothing.
    serialization::Transaction transaction(stateManager->GetTransactionManager());
    Import(*stateManager, cancel);
    transaction.Commit("Open document");
    return stateManager;
}

MarlowenInputArchive::Handler MarlowenInputArchive::FindHandler(const serialization::ClassIdType& classId) const
{
    // The first match wins, and null means that the class has no handler.
    for (const auto& [id, handler] : m_handlers) {
        if (id == classId) {
            return handler;
        }
    }
    return nullptr;
}

std::unique_ptr<serialization::Memento> MarlowenInputArchive::MakeMemento(const UuidType& objectId) const
{
    // References that may be nil have to be tested before they come here, as GetOrCreateObject
    // does by returning null first.
    ASSERT(!objectId.is_nil());
    ASSERT(m_snapshot != nullptr);
    return m_snapshot->MakeMemento(m_snapshot->GetObject(objectId));
}

std::unique_ptr<serialization::Memento> MarlowenInputArchive::MakeMemento(const Memento& record,
                                                                           const std::string& fieldId) const
{
    return MakeMemento(record.Get<UuidType>(fieldId));
}

// Returns null for a nil id, the existing object if it has the type asked for, or else a new one.
// The new object gets its id, name and description at once, while the remaining fields wait for
// its own handler. So a handler can point to a task whose record has not been visited, and that
// task's handler later fills in the same object.
template <class T>
T* MarlowenInputArchive::GetOrCreateObject(const UuidType& id)
{
    if (id.is_nil()) {
        return nullptr;
    }
    if (auto* found = dynamic_cast<T*>(m_stateManager->GetObjectManager().GetObject(id))) {
        return found;
    }
    T* object = nullptr;
    if constexpr (std::is_same_v<T, domain::Calendar>) {
        object = domain::CreateCalendar(*m_project);
    } else {
        object = new T(*m_project);
        object->NotifyCreated();
        if constexpr (std::is_same_v<T, domain::Task>) {
            // Provisional: RestoreWorkSite takes its tasks out again when it sets the calendar
            // from their record.
            m_tasksOnDefaultCalendar.insert(object);
        }
    }
    object->SetObjectId(id);
    // Has to follow SetObjectId, because the object is looked up by that id.
    RestoreNameAndDescription(*MakeMemento(id));
    return object;
}

// The template's body is visible only in this file, so other files link against these
// instantiations; a further type needs its own line here.
template domain::Calendar* MarlowenInputArchive::GetOrCreateObject<domain::Calendar>(const UuidType&);
template domain::Location* MarlowenInputArchive::GetOrCreateObject<domain::Location>(const UuidType&);
template domain::Intersection* MarlowenInputArchive::GetOrCreateObject<domain::Intersection>(const UuidType&);
template domain::Task* MarlowenInputArchive::GetOrCreateObject<domain::Task>(const UuidType&);
template domain::Material* MarlowenInputArchive::GetOrCreateObject<domain::Material>(const UuidType&);
template domain::Resource* MarlowenInputArchive::GetOrCreateObject<domain::Resource>(const UuidType&);
template domain::HaulResource* MarlowenInputArchive::GetOrCreateObject<domain::HaulResource>(const UuidType&);

void MarlowenInputArchive::RestoreNameAndDescription(const Memento& record)
{
    auto* object = dynamic_cast<domain::Object*>(
        m_stateManager->GetObjectManager().GetObject(record.GetObject().GetObjectId()));
    // Every caller makes the object first; a record without one has nothing to name.
    ASSERT(object != nullptr);
    object->autoname.Set(false);
    object->name.Set(record.Get<std::string>("100"));
    const auto description = record.Get<std::string>("101");
    if (!description.empty()) {
        object->SetProperty("custom/Description", description);
    }
}

void MarlowenInputArchive::RestoreGraphicStyle(domain::Object& target, const Memento& style)
{
    target.SetProperty("color", MakeLegacyColor(style.Get<std::uint32_t>("200")));
    target.SetProperty("lineWidth", style.Get<int>("215"));
    // Runs before the copies below, which read the font properties it sets.
    RestoreFont(target, *MakeMemento(style, "217"));
    if (dynamic_cast<domain::Task*>(&target) == nullptr) {
        return;
    }
    const auto copy = [&target](const char* to, const char* from) {
        target.SetProperty(to, target.GetPropertyValue(from));
    };
    // RestoreFont sets the family only when the record names one; it sets the other font
    // properties in every case, so they are copied without a test.
    if (target.FindProperty("fontFamily") != nullptr) {
        copy("GanttView/name/fontFamily", "fontFamily");
    }
    copy("GanttView/name/fontSize", "fontSize");
    copy("GanttView/name/bold", "fontBold");
    copy("GanttView/name/italic", "fontItalic");
    copy("GanttView/name/underline", "fontUnderline");
    copy("GanttView/name/foregroundColor", "fontColor");
}

void MarlowenInputArchive::RestoreFont(domain::Object& target, const Memento& font)
{
    const auto family = font.Get<std::string>("205");
    if (!family.empty()) {
        target.SetProperty("fontFamily", family);
    }
    target.SetProperty("fontSize", font.Get<int>("200"));
    target.SetProperty("fontBold", font.Get<bool>("201"));
    target.SetProperty("fontItalic", font.Get<bool>("202"));
    target.SetProperty("fontUnderline", font.Get<bool>("203"));
    target.SetProperty("fontStrikeout", font.Get<bool>("204"));
    target.SetProperty("fontColor", MakeLegacyColor(font.Get<std::uint32_t>("206")));
}

void MarlowenInputArchive::RestoreLocation(const Memento& record)
{
    RestoreLocationAttributes(*GetOrCreateObject<domain::Location>(record.GetObject().GetObjectId()), record);
}

void MarlowenInputArchive::DeferTaskTimes(domain::Task& task, const date::Date& start, const date::Date& finish)
{
    // Has to happen during the record pass to count, since the set is read at its end.
    m_tasksOnDefaultCalendar.insert(&task);
    // The dates are copied but the task is held by reference, so the task must still exist when
    // the deferred actions run.
    m_deferredActions.emplace_back([&task, start, finish] {
        task.startTime.Set(start);
        task.finishTime.Set(finish);
    });
}

void MarlowenInputArchive::SetWorkSiteTimings()
{
    // The batch of the record pass has ended, so a new one keeps summary tasks from being worked
    // out again for each time set here.
    const domain::RollUpBatch batch(*m_project);
    for (const WorkSiteTiming& timing : m_workSiteTimings) {
        timing.task->startTime.Set(timing.start);
        timing.task->finishTime.Set(timing.finish);
    }
}

void MarlowenInputArchive::RemoveEmptyFolders()
{
    for (domain::Task* folder : {m_notes, m_images, m_intersections, m_milestones, m_usageBreaks}) {
        // Must follow the passes that add children to the folders. The members are not reset, so
        // the pointer to a removed folder must not be used afterwards.
        if (folder->children.Get().empty()) {
            folder->Destroy();
        }
    }
}

}  // namespace mw::importexport
