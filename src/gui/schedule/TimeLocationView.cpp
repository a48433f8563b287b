/*
 * Shows a project's tasks with stations across and time downwards, together with their labels,
 * dependencies and recorded progress. UpdateScene builds everything in a fixed order: planned
 * items, sum rectangles, dependency lines, then actual items, since a line needs the items at both
 * its ends. UpdateChanged instead replaces just the items of changed tasks, and declines with
 * false, before it touches the scene, whenever the result could differ from a rebuild. Both share
 * m_taskItems, which maps a task to its items, and two calendar caches that live for one build.
 * The filter has to be updated before the visibility tests are asked.
 */
#include "gui/schedule/TimeLocationView.h"

#include <algorithm>
#include <string>

#include <QCoreApplication>
#include <QDateTime>
#include <QGraphicsScene>
#include <QLocale>
#include <QStringList>

#include "date/Calendar.h"
#include "domain/locations/Location.h"
#include "domain/locations/MaterialGraph.h"
#include "domain/project/Project.h"
#include "domain/tasks/Chunk.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/DependencyGraphicsItem.h"
#include "gui/graphics/HaulTarget.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/graphics/MovableLabelItem.h"
#include "gui/graphics/ViewHelpers.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/schedule/CalendarWorkSpans.h"
#include "gui/schedule/TimeLocationActualTask.h"
#include "gui/schedule/TimeLocationTask.h"
#include "gui/schedule/TimeLocationTaskInputHandler.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "serialization/StateObject.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

/// A task's label; a haul dragged onto it ends on the task.
class TaskLabelItem : public MovableLabelItem, public HaulTarget {
public:
    TaskLabelItem(GraphicalView& view, TimeLocationTask& taskItem, const QString& text, bool hinting,
                  const QString& propertyName, const QStringList& toolTipProperties)
        : MovableLabelItem(view, &taskItem, text, hinting, &taskItem.GetTask(), propertyName, toolTipProperties, 0.5,
                           false),
          m_taskItem(&taskItem)
    {
    }

    QPointF GetHaulEndPoint() const override { return m_taskItem->GetHaulEndPoint(); }

private:
    // Not owned. The label must be deleted before its task item, an order that UpdateChanged keeps
    // when it replaces both.
    TimeLocationTask* m_taskItem;
};

}  // namespace

TimeLocationView::TimeLocationView(DocumentViewManager& manager)
    : GraphicalView(manager, presentation::TimeLocationViewSettings::GetStaticClassId(),
                    SceneFeature | LegendFeature)
{
    m_locationAxis = new LocationAxis(*this);
    SetHorizontalAxis(m_locationAxis);
    m_calendarAxis = new CalendarAxis(*this);
    SetVerticalAxis(m_calendarAxis);
    // Every item shown changes its geometry on each zoom, and a rebuild replaces them all: a
    // spatial index would be torn down and built anew each time.
    GetScene().setItemIndexMethod(QGraphicsScene::NoIndex);
}

TimeLocationView::~TimeLocationView()
{
    // Closing comes first, while the axes and caches of this class still exist; the caches are
    // emptied after it.
    Close();
    m_calendarCache.clear();
    m_workSpanCache.clear();
}

// Call this only when GetViewSettings() gives a result, since the pointer is dereferenced
// unchecked. UpdateChanged tests that before it comes here.
const presentation::TimeLocationViewSettings& TimeLocationView::Settings() const
{
    return dynamic_cast<const presentation::TimeLocationViewSettings&>(*GetViewSettings());
}

const presentation::ViewSettings* TimeLocationView::GetViewSettings() const
{
    // Null without a project or without settings in it; callers have to expect that.
    const domain::Project* project = GetProject();
    const presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->timeLocationViewSettings() : nullptr;
}

presentation::ViewSettings* TimeLocationView::GetViewSettings()
{
    domain::Project* project = GetProject();
    presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->timeLocationViewSettings() : nullptr;
}

bool TimeLocationView::InsertObject(const ClassIdType& classId)
{
    // Inserting a task does not create one at once: it installs the handler that lets the user
    // draw it. Other classes are left to the base view.
    if (classId == domain::Task::GetStaticClassId()) {
        SetInputHandler(new TimeLocationTaskInputHandler(*this));
        return true;
    }
    return GraphicalView::InsertObject(classId);
}

bool TimeLocationView::IsModeAvailable(InputMode mode) const
{
    return mode == InputMode::Split || GraphicalView::IsModeAvailable(mode);
}

date::Date TimeLocationView::GetDateAtCoordinate(double coordinate) const
{
    // Gives an invalid date when there is no axis or when its value is no date and time, so
    // callers should test the result.
    if (m_calendarAxis == nullptr) {
        return date::Date();
    }
    const QVariant value = m_calendarAxis->ToValue(coordinate);
    const QDateTime dateTime = value.toDateTime();
    return dateTime.isValid() ? ToDate(dateTime) : date::Date();
}

std::vector<LegendItem> TimeLocationView::GetLegendItems() const
{
    return MakeDependencyLegendItems();
}

QRectF TimeLocationView::GetContentsRect() const
{
    // Across, the locations take up the unit interval, widened by the margin on both sides: a
    // margin of 0.05 gives -0.05 to 1.05. The vertical extent comes from the project's dates.
    const double margin = m_locationAxis->GetContentsMargin();
    return MakeProjectTimeRect(*m_calendarAxis, -margin, 1.0 + margin);
}

QString TimeLocationView::MakePositionIndicatorText(const QPointF& scenePoint) const
{
    QStringList parts;
    // Several locations can lie at one coordinate. Each gives its own "name: station" part, the
    // date comes last, and "; " joins them.
    for (const auto& [location, station] : m_locationAxis->GetStationsAtCoordinate(scenePoint.x())) {
        parts << QStringLiteral("%1: %2").arg(QString::fromStdString(location->GetName()),
                                              ToString(station, QLocale(), -1, false));
    }
    parts << ToString(m_calendarAxis->ToValue(scenePoint.y()).toDateTime(), QString());
    return parts.join(QStringLiteral("; "));
}

// Tells whether the task has a place on the location axis. The location needs a parent and a
// grandparent, so the top two levels of the tree do not count. Unless loose, both stations must be
// known and the start truly below the end: 100 to 100 has no extent to draw.
bool TimeLocationView::IsTaskLaidOut(const domain::Task& task, bool loose) const
{
    const domain::Location* location = task.location();
    if (location == nullptr || location->parent() == nullptr || location->parent()->parent() == nullptr) {
        return false;
    }
    if (!loose) {
        const std::optional<double> start = task.GetStartStation();
        const std::optional<double> end = task.GetEndStation();
        if (!start || !end || utils::IsGreaterOrEqual(*start, *end)) {
            return false;
        }
    }
    return m_locationAxis->ContainsLocation(*location);
}

// Tells whether an ordinary task gets a planned item. With loose set, just the IsObjectShown test
// is skipped, which is how the children of a sum task are judged; the station test at the end
// stays strict either way. The filter is read as it stands, so it must have been updated before.
bool TimeLocationView::IsTaskShown(const domain::Task& task, bool loose) const
{
    const presentation::Filter* filter = GetFilter();
    if (filter == nullptr || filter->GetTasks().count(const_cast<domain::Task*>(&task)) == 0) {
        return false;
    }
    if (task.location() == nullptr || !m_locationAxis->ContainsLocation(*task.location())) {
        return false;
    }
    if (!loose && !IsObjectShown(task)) {
        return false;
    }
    // Sum tasks get their rectangles through CollectSumTaskChildren instead.
    if (task.IsSumTask()) {
        return false;
    }
    // One valid value among start, finish and duration is enough to pass.
    if (!task.startTime().IsValid() && !task.finishTime().IsValid() && !task.duration().IsValid()) {
        return false;
    }
    return IsTaskLaidOut(task, false);
}

// Tells whether a task gets an item for its recorded progress. The planned stations may be empty
// or unknown, hence the loose layout test, because the recorded chunks bring their own.
bool TimeLocationView::IsActualTaskShown(const domain::Task& task) const
{
    const presentation::Filter* filter = GetFilter();
    if (filter == nullptr || filter->GetTasks().count(const_cast<domain::Task*>(&task)) == 0) {
        return false;
    }
    bool drawable = false;
    // At least one chunk must have both dates and some extent. TimeLocationTaskLine skips chunks
    // without valid dates and asserts that its path is not empty.
    for (const domain::Chunk& chunk : domain::GetTaskChunks(task, true)) {
        if (chunk.workStart.IsValid() && chunk.workFinish.IsValid() && !utils::AreEqual(chunk.cellStart, chunk.cellEnd)) {
            drawable = true;
            break;
        }
    }
    // The order of the tests counts: the location is checked for null before it is dereferenced.
    return drawable && task.IsMustHaul() && task.location() != nullptr &&
           m_locationAxis->ContainsLocation(*task.location()) && IsObjectShown(task) && !task.IsSumTask() &&
           task.actualStartTime().IsValid() && task.actualFinishTime().IsValid() && IsTaskLaidOut(task, true) &&
           !task.GetActuals().empty();
}

TimeLocationView::TaskList TimeLocationView::CollectFilteredTasks() const
{
    TaskList tasks;
    const presentation::Filter* filter = GetFilter();
    const domain::Project* project = GetProject();
    if (filter == nullptr || project == nullptr) {
        return tasks;
    }
    // IsTaskShown and the other tests read the filter's set without refreshing it, so this update
    // has to come before them.
    filter->Update(false);
    // The filter's set has no order of its own: the plan's keeps overlapping items stacked
    // alike on screen, in print and in exports, whatever the addresses of the tasks.
    const presentation::Filter::TaskSet& passing = filter->GetTasks();
    tasks.reserve(passing.size());
    for (const domain::Task* task : project->GetTasks(true)) {
        if (passing.count(const_cast<domain::Task*>(task)) != 0) {
            tasks.push_back(task);
        }
    }
    return tasks;
}

TimeLocationView::TaskList TimeLocationView::CollectPlannedTasks(const TaskList& filtered) const
{
    TaskList tasks;
    for (const domain::Task* task : filtered) {
        if (IsTaskShown(*task, false)) {
            tasks.push_back(task);
        }
    }
    return tasks;
}

TimeLocationView::TaskList TimeLocationView::CollectActualTasks(const TaskList& filtered) const
{
    TaskList tasks;
    for (const domain::Task* task : filtered) {
        if (IsActualTaskShown(*task)) {
            tasks.push_back(task);
        }
    }
    return tasks;
}

// An empty text means that no label item is made. Both the build and the checks in UpdateChanged
// ask here, which keeps their answers the same.
QString TimeLocationView::MakeLabelText(const domain::Task& task) const
{
    if (!m_showLabels) {
        return QString();
    }
    if (!m_labelTemplateKey) {
        return MakeObjectLabel(task, *this);
    }
    // With the key made once per rebuild instead of once per task.
    return MakeObjectLabel(task, *this, *m_labelTemplateKey);
}

// Tasks with the same calendar share one copy, which lives on in the items that hold it after the
// cache is emptied. A null calendar is a valid key too and stands for a default-constructed one.
std::shared_ptr<const date::Calendar> TimeLocationView::GetSharedCalendar(const date::Calendar* calendar)
{
    auto it = m_calendarCache.find(calendar);
    if (it == m_calendarCache.end()) {
        auto copy = calendar != nullptr ? std::make_shared<const date::Calendar>(*calendar)
                                        : std::make_shared<const date::Calendar>();
        it = m_calendarCache.emplace(calendar, std::move(copy)).first;
    }
    return it->second;
}

// Keyed by the address of the shared copy, not of the project's calendar. Both caches have to be
// emptied together, as a later copy could come to lie at an old address.
std::shared_ptr<const CalendarWorkSpans> TimeLocationView::GetWorkSpans(
    const std::shared_ptr<const date::Calendar>& calendar) const
{
    auto it = m_workSpanCache.find(calendar.get());
    if (it == m_workSpanCache.end()) {
        it = m_workSpanCache.emplace(calendar.get(), std::make_shared<const CalendarWorkSpans>(calendar)).first;
    }
    return it->second;
}

void TimeLocationView::UpdateContents()
{
    // The scene is cleared below: the items it held are gone.
    m_taskItems.clear();
    GraphicalView::UpdateContents();
}

void TimeLocationView::UpdateScene(QGraphicsScene& scene)
{
    const presentation::TimeLocationViewSettings& settings = Settings();
    m_taskItems.clear();
    // The label keys must be ready before the first item is added, since AddPlannedLabel and
    // AddActualItem pass them on.
    MakeLabelKeys();
    if (const domain::Project* project = GetProject()) {
        // Kept for UpdateChanged, which declines as soon as the project's dates differ from those
        // this scene was built for.
        m_builtStart = project->startTime();
        m_builtFinish = project->GetFinishTime();
    }
    const TaskList filtered = CollectFilteredTasks();
    // Read once here and handed to each planned item of the rebuild.
    m_itemValues = TaskItem::ReadViewValues(*this, false);
    // The rebuild only reads the project: the automatic names of the tasks in the labels
    // share their name template and their materials' names.
    const NameReadBatch names;
    // Displaying actuals alone skips the planned items, and with them the dependency lines, whose
    // ends would not be found.
    if (settings.displayMode() != presentation::ViewSettings::ACTUALS) {
        AddTaskItems(scene, CollectPlannedTasks(filtered));
        if (settings.showSumTaskRectangles()) {
            AddSumTaskItems(scene, filtered);
        }
    }
    // Has to follow the planned items, which the lines connect, and precede the actual ones, so
    // that the lookup of a task's item finds the planned one.
    AddDependencyItems(scene);
    if (settings.displayMode() != presentation::ViewSettings::PLAN) {
        AddActualTaskItems(scene, CollectActualTasks(filtered));
    }
    // The keys are plain addresses and the copies are snapshots. Emptying the caches makes the
    // next build copy the calendars anew and so see their changes.
    m_calendarCache.clear();
    m_workSpanCache.clear();
}

void TimeLocationView::MakeLabelKeys()
{
    m_showLabels = Settings().showTaskLabels();
    const QString labelTemplateName = MakeSettingsKey(QStringLiteral("label"));
    // The template key is made again only when its name changes; the two position keys are simply
    // renewed.
    if (!m_labelTemplateKey || labelTemplateName != m_labelTemplateKey->name) {
        m_labelTemplateKey = std::make_unique<ObjectLabelKey>(*this);
    }
    m_labelKey = MakeSettingsKey(QStringLiteral("labelPosition"));
    m_actualLabelKey = MakeSettingsKey(QStringLiteral("actualLabelPosition"));
}

// Tries to bring the scene up to date without a rebuild. The first half works out what a rebuild
// would make and compares it with what is there; each return of false lies in that half, before an
// item of the scene is touched. The second half swaps old items for new ones and cannot decline
// any more. Keep new checks above the call that removes the input handler.
bool TimeLocationView::UpdateChanged(const serialization::DiffStats& changes)
{
    domain::Project* project = GetProject();
    const presentation::Filter* filter = GetFilter();
    if (project == nullptr || GetViewSettings() == nullptr || filter == nullptr || !changes.created.empty() ||
        !changes.destroyed.empty()) {
        return false;
    }
    const presentation::TimeLocationViewSettings& settings = Settings();
    // Material pairs follow the quantities of many tasks at once; the calendar axis shows the
    // project's dates, which follow the tasks.
    if (settings.showMaterialDependencies() || project->startTime() != m_builtStart ||
        project->GetFinishTime() != m_builtFinish) {
        return false;
    }
    // The changed tasks may have entered or left the filter, and the tests below read its set.
    filter->Update(false);
    MakeLabelKeys();
    std::vector<const domain::Task*> tasks;
    std::vector<const domain::Task*> changedTasks;
    std::vector<const domain::Dependency*> links;
    for (const serialization::ObjectIdType& id : changes.changed) {
        // An object that is not found fails both casts and so ends in a return of false.
        domain::Object* object = FindObject(id, project);
        if (auto* link = dynamic_cast<const domain::Dependency*>(object)) {
            links.push_back(link);
            continue;
        }
        // The view settings, a filter, a location, a calendar, the project: any of them can
        // change what the axes show or which tasks have items.
        const auto* task = dynamic_cast<const domain::Task*>(object);
        if (task == nullptr) {
            return false;
        }
        // Kept apart from the list below, which also takes in the tasks above. For a renamed task
        // C within B within A, this list gets C and the other one C, B and A.
        changedTasks.push_back(task);
        // The rectangles of the sum tasks above span their shown children.
        for (const domain::Object* above = task; above != nullptr; above = above->parent()) {
            if (const auto* sum = dynamic_cast<const domain::Task*>(above)) {
                tasks.push_back(sum);
            }
        }
    }
    // Tasks under the same sum each bring it along, so duplicates go. The second list is sorted
    // for the binary search further down. The order by address does not show in the picture, as
    // each item takes over its old one's place.
    std::sort(tasks.begin(), tasks.end());
    tasks.erase(std::unique(tasks.begin(), tasks.end()), tasks.end());
    std::sort(changedTasks.begin(), changedTasks.end());

    // What the rebuild would make for each task, next to what it made: a task whose kind of
    // item appears or goes would move the items of others in the stacking order.
    const auto mode = settings.displayMode();
    // One entry per task that has items. The pointer to the old items leads into m_taskItems, so
    // no entry may be added or erased there while the swaps are in use.
    struct Swap {
        const domain::Task* task;
        TaskItems* old;
        std::vector<const domain::Task*> children;
        bool planned;
        /// Rectangles that stay, since they come out the same; a changed task's label is
        /// still replaced.
        bool kept = false;
        bool changed = false;
    };
    std::vector<Swap> swaps;
    for (const domain::Task* task : tasks) {
        const auto it = m_taskItems.find(task);
        TaskItems* old = it != m_taskItems.end() ? &it->second : nullptr;
        Swap swap{task, old, {}, false};
        // Mirrors UpdateScene: ordinary tasks by IsTaskShown, sum tasks by their children and only
        // if their rectangles are switched on.
        if (mode != presentation::ViewSettings::ACTUALS) {
            if (!task->IsSumTask()) {
                swap.planned = IsTaskShown(*task, false);
            } else if (settings.showSumTaskRectangles()) {
                swap.children = CollectSumTaskChildren(*task);
                swap.planned = !swap.children.empty();
            }
        }
        const bool actual = mode != presentation::ViewSettings::PLAN && IsActualTaskShown(*task);
        const bool hadPlanned = old != nullptr && old->planned != nullptr;
        const bool hadActual = old != nullptr && old->actual != nullptr;
        // Each part compares what a rebuild would make with what exists: the planned item, the
        // actual item, whether the task is a sum, and whether the actual item has a label. One
        // difference is enough to decline.
        if (swap.planned != hadPlanned || actual != hadActual || (hadPlanned && old->sum != task->IsSumTask()) ||
            (hadActual && MakeLabelText(*task).isEmpty() != (old->actualLabel == nullptr))) {
            return false;
        }
        if (hadPlanned || hadActual) {
            swaps.push_back(std::move(swap));
        }
    }
    // The lines of the changed dependencies and of those at the replaced items.
    for (const domain::Dependency* link : links) {
        // The items at both ends can be looked up before the swap, because the checks above made
        // sure that no task gains or loses its items. A line that would appear or go leads to a
        // rebuild.
        const bool drawn = GetTaskItem(link->predecessor()) != nullptr && GetTaskItem(link->successor()) != nullptr &&
                           IsObjectShown(*link);
        if (drawn != (GetObjectItem(link) != nullptr)) {
            return false;
        }
    }
    // A new planned item tells whether it has a label only once it is made.
    std::vector<std::unique_ptr<TimeLocationTask>> made(swaps.size());
    for (std::size_t i = 0; i < swaps.size(); ++i) {
        Swap& swap = swaps[i];
        if (!swap.planned) {
            continue;
        }
        const domain::Task& task = *swap.task;
        made[i] = swap.old->sum ? std::make_unique<TimeLocationTask>(*this, task, swap.children)
                                : std::make_unique<TimeLocationTask>(*this, task, domain::GetTaskChunks(task, false),
                                                                     GetSharedCalendar(task.calendar()));
        // False for a sum task that is here merely because something beneath it changed.
        swap.changed = std::binary_search(changedTasks.begin(), changedTasks.end(), &task);
        // Rectangles of a renamed task, or a sum's above a task renamed or moved within it,
        // would be replaced by their like, and repainting all that they cover costs more than
        // the rest of the update.
        swap.kept = made[i]->IsSameRectanglesAs(*swap.old->planned);
        // Neither the rectangles nor the task's own values differ, so item and label both stay.
        if (swap.kept && !swap.changed) {
            made[i].reset();
            continue;
        }
        // Must give the same answer as AddPlannedLabel: rectangles of an ordinary task have no
        // label item, nor does a task with an empty text. The swap below counts on a new label
        // wherever there was an old one.
        const bool labelled = (swap.old->sum || !made[i]->IsRectangular()) && !MakeLabelText(task).isEmpty();
        if (swap.kept) {
            // The label test above still needed the new item, so it is dropped only now.
            made[i].reset();
        }
        if (labelled != (swap.old->label != nullptr)) {
            // The calendars copied while making items must not outlive this attempt, which a
            // rebuild would otherwise find as stale copies.
            m_calendarCache.clear();
            m_workSpanCache.clear();
            return false;
        }
    }
    // A dependency line refers to the items at its ends, so it has to be made anew when one of
    // them is replaced. Items that are kept keep their lines.
    for (const Swap& swap : swaps) {
        if (!swap.planned || swap.kept) {
            continue;
        }
        for (const domain::Dependency* link : swap.task->predecessors()) {
            links.push_back(link);
        }
        for (const domain::Dependency* link : swap.task->successors()) {
            links.push_back(link);
        }
    }
    // A link between two replaced tasks is collected from both of them, and once more if it
    // changed itself; it must be replaced just once.
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());

    // Input handlers may hold the items that go.
    const InputMode inputMode = GetMode();
    SetInputHandler(nullptr);
    QGraphicsScene& scene = GetScene();
    // Each new item takes its old one's place in the stacking order, so that the picture is
    // the rebuild's; the old ones go at the end, the lines first, then the labels that follow
    // their items, then the items.
    std::vector<std::unique_ptr<QGraphicsItem>> oldItems;
    std::vector<std::unique_ptr<QGraphicsItem>> oldLabels;
    // Both items must be in the scene as siblings for the stacking to work. The new one goes
    // directly beneath the old one and inherits its place when that is deleted. The old item is
    // struck from the view's records first and then owned by the given list.
    const auto replace = [this](QGraphicsItem* item, QGraphicsItem* old,
                                std::vector<std::unique_ptr<QGraphicsItem>>& gone) {
        item->stackBefore(old);
        ForgetItem(old);
        gone.emplace_back(old);
    };
    for (std::size_t i = 0; i < swaps.size(); ++i) {
        const Swap& swap = swaps[i];
        // A copy of the old pointers, because the Add functions below overwrite the entry in
        // m_taskItems that swap.old points to.
        TaskItems old = *swap.old;
        if (swap.planned && !swap.kept) {
            AddPlannedItem(scene, *swap.task, made[i].release(), *swap.old);
            replace(swap.old->planned, old.planned, oldItems);
            // Where an old label exists there is a new one too; the check for labels above
            // declined otherwise.
            if (old.label != nullptr) {
                replace(swap.old->label, old.label, oldLabels);
            }
        } else if (swap.kept) {
            // The tooltip shows the task's name and values.
            old.planned->ForgetToolTipText();
            // A kept item of a changed task still needs a new label for its new text. The sum
            // tasks above keep theirs.
            if (swap.changed && old.label != nullptr) {
                AddPlannedLabel(scene, *swap.task, *old.planned, *swap.old);
                replace(swap.old->label, old.label, oldLabels);
            }
        }
        // Actual items are not compared with their old ones but replaced whenever the task has
        // one.
        if (old.actual != nullptr) {
            AddActualItem(scene, *swap.task, *swap.old);
            replace(swap.old->actual, old.actual, oldItems);
            if (old.actualLabel != nullptr) {
                replace(swap.old->actualLabel, old.actualLabel, oldLabels);
            }
        }
    }
    std::vector<std::unique_ptr<QGraphicsItem>> oldLines;
    for (const domain::Dependency* link : links) {
        // This loop has to follow the one over the items: by now the old items are forgotten, so
        // AddDependencyItem finds the new ones as the line's ends.
        if (QGraphicsItem* old = GetObjectItem(link)) {
            replace(AddDependencyItem(scene, *link), old, oldLines);
        }
    }
    m_calendarCache.clear();
    m_workSpanCache.clear();
    oldLines.clear();
    oldLabels.clear();
    oldItems.clear();
    // The handler for the mode is made again only after the old items are deleted, so it cannot
    // pick one of them up.
    if (inputMode != InputMode::None) {
        SetMode(inputMode);
    }
    // Applies the current selection to the items that have just been made.
    ShowSelection(GetSelection(), ObjectSet());
    return true;
}

// Puts a finished item into the scene, which takes ownership, and records it for the task. The
// entry's planned item, sum flag and label are overwritten, so a caller replacing items must have
// saved the old pointers.
void TimeLocationView::AddPlannedItem(QGraphicsScene& scene, const domain::Task& task, TimeLocationTask* item,
                                      TaskItems& items)
{
    const bool sum = task.IsSumTask();
    // The view's items lie where their own geometry puts them, and the view lays them out
    // from its axes' scales alone.
    item->SetParkingAllowed(true);
    item->SetScrollInvariant(true);
    scene.addItem(item);
    if (sum) {
        // Keeps the rectangles of sum tasks behind the items of their children, which are added
        // before them.
        item->setZValue(-10.0);
    }
    AddObjectItem(item, &task);
    items.planned = item;
    items.sum = sum;
    // One connection per task item instead of one per label and per dependency line.
    connect(item, &TaskItem::Moved, this, [this, item] { FollowTaskItem(*item); });
    AddPlannedLabel(scene, task, *item, items);
}

// Moves along what hangs on a task item: its label and the lines of its dependencies. Material
// lines are not registered under an object and so are not reached from here.
void TimeLocationView::FollowTaskItem(TimeLocationTask& item)
{
    const domain::Task& task = item.GetTask();
    const auto it = m_taskItems.find(&task);
    // Compares the item as well as the task, so an item that is not the recorded planned one
    // leaves the label alone.
    if (it != m_taskItems.end() && it->second.planned == &item && it->second.label != nullptr) {
        // The cast holds because AddPlannedLabel is the one place that sets this pointer to an
        // item, and it makes a TaskLabelItem.
        static_cast<TaskLabelItem*>(it->second.label)->UpdateGeometry();
    }
    const auto follow = [this, &item](const domain::Dependency* link) {
        auto* line = dynamic_cast<DependencyGraphicsItem*>(GetObjectItem(link));
        // The line registered for the link may be joined to other items than this one, in which
        // case it does not have to follow.
        if (line != nullptr && (line->GetPredecessor() == &item || line->GetSuccessor() == &item)) {
            line->UpdateGeometry();
        }
    };
    for (const domain::Dependency* link : task.predecessors()) {
        follow(link);
    }
    for (const domain::Dependency* link : task.successors()) {
        follow(link);
    }
}

void TimeLocationView::AddPlannedLabel(QGraphicsScene& scene, const domain::Task& task, TimeLocationTask& item,
                                       TaskItems& items)
{
    const bool sum = task.IsSumTask();
    // Cleared before the early returns, so that a task without a label does not keep a pointer to
    // an old one.
    items.label = nullptr;
    // A line of rectangles draws its label inside them, and an open-ended item has none.
    if (!sum && item.IsRectangular()) {
        return;
    }
    const QString text = MakeLabelText(task);
    if (text.isEmpty()) {
        return;
    }
    static const QStringList taskToolTip = {QStringLiteral("startTime"), QStringLiteral("finishTime"),
                                            QStringLiteral("duration"), QStringLiteral("material"),
                                            QStringLiteral("quantity_u")};
    static const QStringList sumToolTip = {QStringLiteral("startTime"), QStringLiteral("finishTime"),
                                           QStringLiteral("duration")};
    auto* label = new TaskLabelItem(*this, item, text, sum && item.IsRectangular(),
                                    m_labelKey, sum ? sumToolTip : taskToolTip);
    label->SetScrollInvariant(true);
    scene.addItem(label);
    AddObjectItem(label, &task);
    items.label = label;
}

void TimeLocationView::AddTaskItems(QGraphicsScene& scene, const TaskList& tasks)
{
    for (const domain::Task* task : tasks) {
        auto* item = new TimeLocationTask(*this, *task, domain::GetTaskChunks(*task, false),
                                          GetSharedCalendar(task->calendar()), m_itemValues);
        // Indexing creates the task's entry; AddActualTaskItems later finds the same one and adds
        // to it.
        AddPlannedItem(scene, *task, item, m_taskItems[task]);
    }
}

// Gives the tasks that a sum's rectangles span. An empty result means that the sum gets no item:
// it may have failed the filter, be hidden, have an invalid date or have no child to show.
std::vector<const domain::Task*> TimeLocationView::CollectSumTaskChildren(const domain::Task& sum) const
{
    std::vector<const domain::Task*> children;
    const presentation::Filter* filter = GetFilter();
    if (filter == nullptr || filter->GetTasks().count(const_cast<domain::Task*>(&sum)) == 0 || !IsObjectShown(sum) ||
        !sum.IsSumTask() || !sum.startTime().IsValid() || !sum.finishTime().IsValid()) {
        return children;
    }
    for (const domain::Task* child : sum.GetTasks(true)) {
        // The loose test lets a child count even when it is not shown itself. Sum tasks among the
        // children are dropped, since IsTaskShown refuses them.
        if (IsTaskShown(*child, true)) {
            children.push_back(child);
        }
    }
    return children;
}

void TimeLocationView::AddSumTaskItems(QGraphicsScene& scene, const TaskList& filtered)
{
    for (const domain::Task* sum : filtered) {
        if (!sum->IsSumTask()) {
            continue;
        }
        const std::vector<const domain::Task*> children = CollectSumTaskChildren(*sum);
        if (!children.empty()) {
            AddPlannedItem(scene, *sum, new TimeLocationTask(*this, *sum, children, m_itemValues), m_taskItems[sum]);
        }
    }
}

// Looks up the items at both ends itself. Callers must make sure that they exist; UpdateChanged
// calls it just for links that already have a line.
QGraphicsItem* TimeLocationView::AddDependencyItem(QGraphicsScene& scene, const domain::Dependency& dependency)
{
    return AddDependencyItem(scene, dependency, GetTaskItem(dependency.GetPredecessor()),
                             GetTaskItem(dependency.successor()));
}

// The item is registered under its dependency, which is how FollowTaskItem and UpdateChanged find
// it again.
QGraphicsItem* TimeLocationView::AddDependencyItem(QGraphicsScene& scene, const domain::Dependency& dependency,
                                                   TaskItem* predecessor, TaskItem* successor)
{
    // The view refreshes the line when one of its task items moves (FollowTaskItem).
    auto* item = new DependencyGraphicsItem(*this, predecessor, successor, static_cast<int>(dependency.type()),
                                            dependency.hard() ? 2 : 0, &dependency, nullptr, false);
    item->SetParkingAllowed(true);
    item->SetScrollInvariant(true);
    scene.addItem(item);
    AddObjectItem(item, &dependency);
    return item;
}

void TimeLocationView::AddDependencyItems(QGraphicsScene& scene)
{
    const domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    // Only the planned items are made so far: a task's task item is its planned item.
    const auto planned = [this](const domain::Task* task) -> TimeLocationTask* {
        const auto it = m_taskItems.find(task);
        return it != m_taskItems.end() ? it->second.planned : nullptr;
    };
    for (const domain::Dependency* dependency : project->GetConstTaskDependencies(false)) {
        TimeLocationTask* predecessor = planned(dependency->predecessor());
        TimeLocationTask* successor = planned(dependency->successor());
        // Both tasks have items, so both passed the view's filter, which is all that the
        // filter asks of a dependency: what is left of IsObjectShown is the view's own hiding.
        if (predecessor == nullptr || successor == nullptr || !View::IsObjectShown(*dependency)) {
            continue;
        }
        AddDependencyItem(scene, *dependency, predecessor, successor);
    }
    if (!Settings().showMaterialDependencies()) {
        return;
    }
    // These pairs are worked out from the project and have no dependency object behind them. Their
    // lines are therefore not registered, and UpdateChanged, unable to find them, declines while
    // they are shown.
    for (const domain::MaterialDependency& link : domain::MakeMaterialDependencies(*project)) {
        TaskItem* predecessor = GetTaskItem(link.predecessor);
        TaskItem* successor = GetTaskItem(link.successor);
        if (predecessor == nullptr || successor == nullptr) {
            continue;
        }
        auto* line = new DependencyGraphicsItem(*this, predecessor, successor,
                                                static_cast<int>(domain::DependencyType::FinishStart),
                                                static_cast<int>(domain::DependencyHardness::Material), nullptr,
                                                nullptr);
        line->SetScrollInvariant(true);
        scene.addItem(line);
    }
}

// Adds the item for recorded progress and its label next to the planned ones, registered under the
// same task. As in AddPlannedItem, the entry's pointers are overwritten and the scene takes
// ownership.
void TimeLocationView::AddActualItem(QGraphicsScene& scene, const domain::Task& task, TaskItems& items)
{
    auto* item = new TimeLocationActualTask(*this, task, domain::GetTaskChunks(task, true),
                                            GetSharedCalendar(task.calendar()));
    item->SetParkingAllowed(true);
    item->SetScrollInvariant(true);
    scene.addItem(item);
    AddObjectItem(item, &task);
    items.actual = item;
    // Reset first, so that an empty text leaves no pointer to a replaced label.
    items.actualLabel = nullptr;
    const QString text = MakeLabelText(task);
    if (!text.isEmpty()) {
        auto* label = new MovableLabelItem(*this, item, text, false, &task,
                                           m_actualLabelKey, TimeLocationActualTask::MakeActualToolTipProperties(), 0.5);
        label->SetScrollInvariant(true);
        scene.addItem(label);
        AddObjectItem(label, &task);
        items.actualLabel = label;
    }
}

void TimeLocationView::AddActualTaskItems(QGraphicsScene& scene, const TaskList& tasks)
{
    for (const domain::Task* task : tasks) {
        // A task shown with its progress alone gets a fresh entry here, without a planned item.
        AddActualItem(scene, *task, m_taskItems[task]);
    }
}

}  // namespace mw::gui
