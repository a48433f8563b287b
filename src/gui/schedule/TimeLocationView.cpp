#include "gui/schedule/TimeLocationView.h"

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
#include "gui/views/standins/ViewFactories.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

/// A task's label; a haul dragged onto it ends on the task.
class TaskLabelItem : public MovableLabelItem, public HaulTarget {
public:
    TaskLabelItem(GraphicalView& view, TimeLocationTask& taskItem, const QString& text, bool hinting,
                  const QString& propertyName, const QStringList& toolTipProperties)
        : MovableLabelItem(view, &taskItem, text, hinting, &taskItem.GetTask(), propertyName, toolTipProperties, 0.5),
          m_taskItem(&taskItem)
    {
    }

    QPointF GetHaulEndPoint() const override { return m_taskItem->GetHaulEndPoint(); }

private:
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
    // Every item changes its geometry on each zoom and scroll, and a rebuild replaces them
    // all: a spatial index would be torn down and built anew each time.
    GetScene().setItemIndexMethod(QGraphicsScene::NoIndex);
}

TimeLocationView::~TimeLocationView()
{
    Close();
    m_calendarCache.clear();
    m_workSpanCache.clear();
}

const presentation::TimeLocationViewSettings& TimeLocationView::Settings() const
{
    return dynamic_cast<const presentation::TimeLocationViewSettings&>(*GetViewSettings());
}

const presentation::ViewSettings* TimeLocationView::GetViewSettings() const
{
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
    const double margin = m_locationAxis->GetContentsMargin();
    return MakeProjectTimeRect(*m_calendarAxis, -margin, 1.0 + margin);
}

QString TimeLocationView::MakePositionIndicatorText(const QPointF& scenePoint) const
{
    QStringList parts;
    for (const auto& [location, station] : m_locationAxis->GetStationsAtCoordinate(scenePoint.x())) {
        parts << QStringLiteral("%1: %2").arg(QString::fromStdString(location->GetName()),
                                              ToString(station, QLocale(), -1, false));
    }
    parts << ToString(m_calendarAxis->ToValue(scenePoint.y()).toDateTime(), QString());
    return parts.join(QStringLiteral("; "));
}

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
    if (task.IsSumTask()) {
        return false;
    }
    if (!task.startTime().IsValid() && !task.finishTime().IsValid() && !task.duration().IsValid()) {
        return false;
    }
    return IsTaskLaidOut(task, false);
}

bool TimeLocationView::IsActualTaskShown(const domain::Task& task) const
{
    const presentation::Filter* filter = GetFilter();
    if (filter == nullptr || filter->GetTasks().count(const_cast<domain::Task*>(&task)) == 0) {
        return false;
    }
    bool drawable = false;
    for (const domain::Chunk& chunk : domain::GetTaskChunks(task, true)) {
        if (chunk.workStart.IsValid() && chunk.workFinish.IsValid() && !utils::AreEqual(chunk.cellStart, chunk.cellEnd)) {
            drawable = true;
            break;
        }
    }
    return drawable && task.IsMustHaul() && task.location() != nullptr &&
           m_locationAxis->ContainsLocation(*task.location()) && IsObjectShown(task) && !task.IsSumTask() &&
           task.actualStartTime().IsValid() && task.actualFinishTime().IsValid() && IsTaskLaidOut(task, true) &&
           !task.GetActuals().empty();
}

TimeLocationView::TaskSet TimeLocationView::CollectPlannedTasks() const
{
    TaskSet tasks;
    if (const presentation::Filter* filter = GetFilter()) {
        filter->Update(false);
        for (const domain::Task* task : filter->GetTasks()) {
            if (IsTaskShown(*task, false)) {
                tasks.insert(task);
            }
        }
    }
    return tasks;
}

TimeLocationView::TaskSet TimeLocationView::CollectActualTasks() const
{
    TaskSet tasks;
    if (const presentation::Filter* filter = GetFilter()) {
        filter->Update(false);
        for (const domain::Task* task : filter->GetTasks()) {
            if (IsActualTaskShown(*task)) {
                tasks.insert(task);
            }
        }
    }
    return tasks;
}

QString TimeLocationView::MakeLabelText(const domain::Task& task) const
{
    return Settings().showTaskLabels() ? MakeObjectLabel(task, *this) : QString();
}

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

std::shared_ptr<const CalendarWorkSpans> TimeLocationView::GetWorkSpans(
    const std::shared_ptr<const date::Calendar>& calendar) const
{
    auto it = m_workSpanCache.find(calendar.get());
    if (it == m_workSpanCache.end()) {
        it = m_workSpanCache.emplace(calendar.get(), std::make_shared<const CalendarWorkSpans>(calendar)).first;
    }
    return it->second;
}

void TimeLocationView::UpdateScene(QGraphicsScene& scene)
{
    const presentation::TimeLocationViewSettings& settings = Settings();
    const TaskSet planned = CollectPlannedTasks();
    if (settings.displayMode() != presentation::ViewSettings::ACTUALS) {
        AddTaskItems(scene, planned);
        if (settings.showSumTaskRectangles()) {
            AddSumTaskItems(scene);
        }
    }
    AddDependencyItems(scene);
    const TaskSet actual = CollectActualTasks();
    if (settings.displayMode() != presentation::ViewSettings::PLAN) {
        AddActualTaskItems(scene, actual);
    }
    m_calendarCache.clear();
    m_workSpanCache.clear();
}

void TimeLocationView::AddTaskItems(QGraphicsScene& scene, const TaskSet& tasks)
{
    const QStringList toolTip = {QStringLiteral("startTime"), QStringLiteral("finishTime"), QStringLiteral("duration"),
                                 QStringLiteral("material"), QStringLiteral("quantity_u")};
    const QString key = MakeSettingsKey(QStringLiteral("labelPosition"));
    for (const domain::Task* task : tasks) {
        auto* item = new TimeLocationTask(*this, *task, domain::GetTaskChunks(*task, false),
                                          GetSharedCalendar(task->calendar()));
        scene.addItem(item);
        AddObjectItem(item, task);
        // A line of rectangles draws its label inside them, and an open-ended item has none.
        if (item->IsRectangular()) {
            continue;
        }
        const QString text = MakeLabelText(*task);
        if (!text.isEmpty()) {
            auto* label = new TaskLabelItem(*this, *item, text, false, key, toolTip);
            scene.addItem(label);
            AddObjectItem(label, task);
        }
    }
}

void TimeLocationView::AddSumTaskItems(QGraphicsScene& scene)
{
    const presentation::Filter* filter = GetFilter();
    if (filter == nullptr) {
        return;
    }
    filter->Update(false);
    std::unordered_map<const domain::Task*, std::vector<const domain::Task*>> sumTasks;
    for (const domain::Task* sum : filter->GetTasks()) {
        if (!IsObjectShown(*sum) || !sum->IsSumTask() || !sum->startTime().IsValid() || !sum->finishTime().IsValid()) {
            continue;
        }
        for (const domain::Task* child : sum->GetTasks(true)) {
            if (IsTaskShown(*child, true)) {
                sumTasks[sum].push_back(child);
            }
        }
    }
    const QStringList toolTip = {QStringLiteral("startTime"), QStringLiteral("finishTime"), QStringLiteral("duration")};
    const QString key = MakeSettingsKey(QStringLiteral("labelPosition"));
    for (const auto& [sum, children] : sumTasks) {
        auto* item = new TimeLocationTask(*this, *sum, children);
        scene.addItem(item);
        item->setZValue(-10.0);
        AddObjectItem(item, sum);
        const QString text = MakeLabelText(*sum);
        if (!text.isEmpty()) {
            auto* label = new TaskLabelItem(*this, *item, text, item->IsRectangular(),
                                            key, toolTip);
            scene.addItem(label);
            AddObjectItem(label, sum);
        }
    }
}

void TimeLocationView::AddDependencyItems(QGraphicsScene& scene)
{
    const domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    for (const domain::Dependency* dependency : project->GetConstTaskDependencies(false)) {
        if (GetTaskItem(dependency->predecessor()) == nullptr || GetTaskItem(dependency->successor()) == nullptr ||
            !IsObjectShown(*dependency)) {
            continue;
        }
        auto* item = new DependencyGraphicsItem(*this, *dependency, nullptr);
        scene.addItem(item);
        AddObjectItem(item, dependency);
    }
    if (!Settings().showMaterialDependencies()) {
        return;
    }
    for (const domain::MaterialDependency& link : domain::MakeMaterialDependencies(*project)) {
        TaskItem* predecessor = GetTaskItem(link.predecessor);
        TaskItem* successor = GetTaskItem(link.successor);
        if (predecessor == nullptr || successor == nullptr) {
            continue;
        }
        scene.addItem(new DependencyGraphicsItem(*this, predecessor, successor,
                                                 static_cast<int>(domain::DependencyType::FinishStart),
                                                 static_cast<int>(domain::DependencyHardness::Material), nullptr,
                                                 nullptr));
    }
}

void TimeLocationView::AddActualTaskItems(QGraphicsScene& scene, const TaskSet& tasks)
{
    const QString key = MakeSettingsKey(QStringLiteral("actualLabelPosition"));
    for (const domain::Task* task : tasks) {
        auto* item = new TimeLocationActualTask(*this, *task, domain::GetTaskChunks(*task, true),
                                                GetSharedCalendar(task->calendar()));
        scene.addItem(item);
        AddObjectItem(item, task);
        const QString text = MakeLabelText(*task);
        if (!text.isEmpty()) {
            auto* label = new MovableLabelItem(*this, item, text, false, task, key,
                                               TimeLocationActualTask::MakeActualToolTipProperties(), 0.5);
            scene.addItem(label);
            AddObjectItem(label, task);
        }
    }
}

void RegisterTimeLocationView()
{
    SetGenericViewFactory(presentation::TimeLocationViewSettings::GetStaticClassId(),
                          [](DocumentViewManager& manager) -> DocumentView* { return new TimeLocationView(manager); });
}

}  // namespace mw::gui
