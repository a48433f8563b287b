#include "gui/schedule/GanttView.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QPointer>

#include "domain/locations/MaterialGraph.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/DependencyGraphicsItem.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/ViewHelpers.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/schedule/GanttTaskInputHandler.h"
#include "gui/schedule/GanttViewTask.h"
#include "gui/services/Help.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"
#include "utils/Exception.h"

namespace mw::gui {

GanttView::GanttView(DocumentViewManager& manager)
    : ObjectGridView(manager, presentation::GanttViewSettings::GetStaticClassId(),
                     SceneFeature | GridFeature | LegendFeature)
{
    SetHelpTopic(*this, HelpTopic::ViewsGanttView);
    m_calendarAxis = new CalendarAxis(*this);
    SetHorizontalAxis(m_calendarAxis);
    // The column header and the calendar axis stand side by side, so the rows and the bars
    // start at the same height.
    // The grid goes first when the view closes, so the header is watched.
    const auto matchHeader = [this, header = QPointer<QHeaderView>(GetGrid()->horizontalHeader())] {
        if (header) {
            header->setFixedHeight(m_calendarAxis->height());
        }
    };
    connect(m_calendarAxis, &Axis::Resized, this, [matchHeader] { RunBehindBarrier(matchHeader); });
    matchHeader();
}

GanttView::~GanttView()
{
    Close();
}

bool GanttView::InsertObject(const ClassIdType& classId)
{
    if (classId == domain::Task::GetStaticClassId()) {
        SetInputHandler(new GanttTaskInputHandler(*this));
        return true;
    }
    return GraphicalView::InsertObject(classId);
}

void GanttView::OnObjectsPasted(const ObjectSet& clones)
{
    const std::string key = MakeSettingsKey(QStringLiteral("row")).toStdString();
    for (domain::Object* clone : clones) {
        clone->RemoveDynamicProperty(key);
    }
}

const presentation::ViewSettings* GanttView::GetViewSettings() const
{
    const domain::Project* project = GetProject();
    const presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->ganttViewSettings() : nullptr;
}

presentation::ViewSettings* GanttView::GetViewSettings()
{
    domain::Project* project = GetProject();
    presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->ganttViewSettings() : nullptr;
}

bool GanttView::CanSetActiveLocation() const
{
    return true;
}

bool GanttView::CanSetActiveFilter() const
{
    return true;
}

date::Date GanttView::GetDateAtCoordinate(double coordinate) const
{
    return ToDate(GetHorizontalAxis()->ToValue(coordinate).toDateTime());
}

double GanttView::GetDateCoordinate(const date::Date& date) const
{
    ASSERT(date.IsValid());
    return m_calendarAxis->ToCoordinate(QVariant(ToQDateTime(date, false)));
}

QString GanttView::MakePositionIndicatorText(const QPointF& scenePoint) const
{
    const date::Date date = GetDateAtCoordinate(scenePoint.x());
    return date.IsValid() ? ToString(date, QString(), false) : QString();
}

std::vector<LegendItem> GanttView::GetLegendItems() const
{
    return MakeDependencyLegendItems();
}

QRectF GanttView::GetContentsRect() const
{
    const QRectF rows = GraphicalView::GetContentsRect();
    return MakeProjectTimeRect(*m_calendarAxis, rows.top(), rows.bottom());
}

domain::Task* GanttView::GetRowTask(int row) const
{
    return dynamic_cast<domain::Task*>(GetObjectOfRow(row));
}

namespace {

using Mode = presentation::ViewSettings::DisplayMode;

/// The GanttViewTask flags of the settings.
int MakeBarFlags(const presentation::GanttViewSettings& settings)
{
    const Mode mode = settings.displayMode();
    int flags = 0;
    if (mode != Mode::ACTUALS) {
        flags |= GanttViewTask::PlanFlag;
    }
    if (mode != Mode::PLAN) {
        flags |= GanttViewTask::ActualFlag;
    }
    if (settings.showBaseline()) {
        flags |= GanttViewTask::BaselineFlag;
    }
    return flags;
}

/// The bars of a run of consecutive rows. The scene's index holds the run instead of its
/// bars: each bar's rect spans the whole date axis, which makes the index's update for a
/// bar that moves with its row cost as much as a rebuild of its entry. Draws nothing; its
/// rect is the union of its bars', so that the scene finds the bars as before.
class GanttBarRun : public QGraphicsItem {
public:
    GanttBarRun()
    {
        setFlag(ItemHasNoContents);
        setFlag(ItemContainsChildrenInShape);
        // Presses, menus and tooltips go to the bars and to what lies under the run.
        setAcceptedMouseButtons(Qt::NoButton);
    }

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    /// Takes the union of the bars' rects again, after bars came, went or moved.
    void Fit()
    {
        QRectF rect;
        for (const QGraphicsItem* bar : childItems()) {
            rect |= bar->boundingRect();
        }
        if (rect != m_rect) {
            prepareGeometryChange();
            m_rect = rect;
        }
    }

private:
    QRectF m_rect;
};

/// Bars per run: a frame draws every bar of the runs it touches.
constexpr int kRunBars = 16;

/// The run that holds a bar; null for a bar of its own.
GanttBarRun* GetRun(const QGraphicsItem& bar)
{
    return dynamic_cast<GanttBarRun*>(bar.parentItem());
}

/// Holds the scene rect at `grown` widened by the scene rects of the items and their
/// descendants: the rect the scene would grow to after a change of just those items. A scene
/// without a rect of its own walks and sorts all its items after each change to grow it,
/// which on a road-scale plan costs more than an update in place. Nothing draws or hit-tests
/// by the rect; the scene's index is laid out over it.
void HoldGrownRect(QGraphicsScene& scene, QRectF grown, const std::vector<const QGraphicsItem*>& items)
{
    for (const QGraphicsItem* item : items) {
        grown |= item->sceneBoundingRect();
        if (!item->childItems().isEmpty()) {
            grown |= item->mapRectToScene(item->childrenBoundingRect());
        }
    }
    scene.setSceneRect(grown);
}

/// Whether a shown row of the task has a bar in the mode.
bool HasBar(const domain::Task& task, Mode mode)
{
    const bool planned = task.startTime().IsValid() || task.finishTime().IsValid() || task.duration().IsValid();
    const bool actual = task.actualStartTime().IsValid() || task.actualFinishTime().IsValid();
    return (mode != Mode::ACTUALS && planned) || (mode != Mode::PLAN && actual);
}

}  // namespace

GanttViewTask* GanttView::AddBar(QGraphicsItem& run, domain::Task& task, int row, int top, int flags,
                                 const ObjectLabelKey& label)
{
    auto* item = new GanttViewTask(*this, task, top, GetGrid()->rowHeight(row), QString::number(GetRowId(row)),
                                   MakeObjectLabel(task, *this, label), nullptr, flags);
    // The runs stay where they are made: a bar lies where its own geometry puts it, and a
    // transform change reads its kept device rect while it is off screen.
    item->SetParkingAllowed(true);
    // A run in the scene brings the bar into it; one outside brings its bars when it is added.
    item->setParentItem(&run);
    AddObjectItem(item, &task);
    return item;
}

bool GanttView::UpdateChanged(const serialization::DiffStats& changes)
{
    const auto* settings = dynamic_cast<const presentation::GanttViewSettings*>(GetViewSettings());
    // Material pairs follow the quantities of many tasks at once; the axis shades the non-work
    // time of the view's calendar.
    if (settings == nullptr || settings->showMaterialDependencies() ||
        (settings->calendar() != nullptr && changes.changed.contains(settings->calendar()->GetObjectId())) ||
        !ObjectGridView::UpdateChanged(changes)) {
        return false;
    }
    if (GetSplice().first != -1) {
        // Rows came, went or moved: the bars are drawn again for the rows as they stand.
        RedrawScene();
        return true;
    }
    if (GetChangedRows().empty() && GetChangedLinks().empty()) {
        return true;
    }
    // The axis shows the project's dates, which follow the tasks.
    const domain::Project& project = *GetProject();
    if (project.startTime() != m_builtStart || project.GetFinishTime() != m_builtFinish) {
        return false;
    }
    const Mode mode = settings->displayMode();
    const Table& grid = *GetGrid();
    const std::vector<int>& changedRows = GetChangedRows();
    const std::vector<int>& growths = GetChangedRowGrowths();
    struct Bar {
        domain::Task* task;
        int row;
        GanttViewTask* item;
        /// The row's top now: rows above it may have grown or shrunk.
        int top;
    };
    std::vector<Bar> bars;
    int shift = 0;
    for (std::size_t i = 0; i < changedRows.size(); shift += growths[i], ++i) {
        const int row = changedRows[i];
        domain::Task* task = GetRowTask(row);
        if (task == nullptr) {
            continue;
        }
        auto* item = dynamic_cast<GanttViewTask*>(GetTaskItem(task));
        if ((item != nullptr) != (!grid.isRowHidden(row) && HasBar(*task, mode))) {
            return false;
        }
        if (item != nullptr) {
            bars.push_back({task, row, item, item->GetRowTop() + shift});
        }
    }
    // The bars of the other rows below a row whose height changed, with their new tops. The
    // rows are those of the last rebuild: the grid takes no change that adds or moves one.
    std::vector<std::pair<GanttViewTask*, int>> moved;
    const auto grown = std::find_if(growths.begin(), growths.end(), [](int growth) { return growth != 0; });
    if (grown != growths.end()) {
        auto next = static_cast<std::size_t>(grown - growths.begin());
        const int rowCount = grid.GetRowCount();
        shift = 0;
        for (int row = changedRows[next]; row < rowCount; ++row) {
            if (next < changedRows.size() && changedRows[next] == row) {
                shift += growths[next++];
                continue;
            }
            domain::Object* object = GetBuiltObjectOfRow(row);
            if (shift == 0 || object == nullptr) {
                continue;
            }
            if (auto* item = dynamic_cast<GanttViewTask*>(GetTaskItem(object))) {
                moved.emplace_back(item, item->GetRowTop() + shift);
            }
        }
    }
    // The lines of the changed bars and links are drawn again between the new bars.
    std::vector<const domain::Dependency*> links;
    const auto addLink = [this, &links](const domain::Dependency* link) {
        if (GetObjectItem(link) != nullptr) {
            links.push_back(link);
        }
    };
    for (const domain::Dependency* link : GetChangedLinks()) {
        const bool drawn = mode != Mode::ACTUALS && GetObjectItem(link->predecessor()) != nullptr &&
                           GetObjectItem(link->successor()) != nullptr && IsObjectShown(*link);
        if (drawn != (GetObjectItem(link) != nullptr)) {
            return false;
        }
        addLink(link);
    }
    for (const Bar& bar : bars) {
        for (const domain::Dependency* link : bar.task->predecessors()) {
            addLink(link);
        }
        for (const domain::Dependency* link : bar.task->successors()) {
            addLink(link);
        }
    }
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());

    // Input handlers may hold the items that go.
    const InputMode inputMode = GetMode();
    SetInputHandler(nullptr);
    QGraphicsScene& scene = GetScene();
    // The rect as it stands, held or grown since the rebuild, and the items that change it.
    const QRectF sceneRect = scene.sceneRect();
    std::vector<const QGraphicsItem*> changed;
    changed.reserve(moved.size() + bars.size() + links.size());
    // Each new item takes its old one's place in the stacking order, so that the picture is
    // the rebuild's.
    std::vector<std::pair<const domain::Dependency*, QGraphicsItem*>> oldLines;
    oldLines.reserve(links.size());
    for (const domain::Dependency* link : links) {
        oldLines.emplace_back(link, GetObjectItem(link));
    }
    // The old items leave the scene together at the end: a scene whose index has lost an item
    // takes far longer over each item added after that.
    std::vector<std::unique_ptr<QGraphicsItem>> old;
    old.reserve(bars.size() + oldLines.size());
    // The moved bars are in place before any line is drawn to them; their lines that stay are
    // drawn again once each.
    std::vector<GraphicsItem*> followers;
    std::vector<GanttBarRun*> runs;
    const auto addFollower = [this, &links, &followers](const domain::Dependency* link) {
        if (std::binary_search(links.begin(), links.end(), link)) {
            return;
        }
        if (auto* line = dynamic_cast<GraphicsItem*>(GetObjectItem(link))) {
            followers.push_back(line);
        }
    };
    for (const auto& [item, top] : moved) {
        item->MoveToRow(top);
        changed.push_back(item);
        runs.push_back(GetRun(*item));
        const domain::Task& task = item->GetTask();
        for (const domain::Dependency* link : task.predecessors()) {
            addFollower(link);
        }
        for (const domain::Dependency* link : task.successors()) {
            addFollower(link);
        }
    }
    std::sort(followers.begin(), followers.end());
    followers.erase(std::unique(followers.begin(), followers.end()), followers.end());
    for (GraphicsItem* line : followers) {
        line->UpdateGeometry();
        changed.push_back(line);
    }
    const int flags = MakeBarFlags(*settings);
    const ObjectLabelKey label(*this);
    for (const Bar& bar : bars) {
        GanttBarRun* run = GetRun(*bar.item);
        ASSERT(run != nullptr);
        runs.push_back(run);
        GanttViewTask* item = AddBar(*run, *bar.task, bar.row, bar.top, flags, label);
        item->stackBefore(bar.item);
        changed.push_back(item);
        ForgetItem(bar.item);
        old.emplace_back(bar.item);
    }
    for (const auto& [link, item] : oldLines) {
        auto* line = new DependencyGraphicsItem(*this, *link, nullptr);
        line->SetParkingAllowed(true);
        scene.addItem(line);
        line->stackBefore(item);
        changed.push_back(line);
        ForgetItem(item);
        AddObjectItem(line, link);
        old.emplace_back(item);
    }
    // The lines go before the bars they were drawn between.
    while (!old.empty()) {
        old.pop_back();
    }
    std::sort(runs.begin(), runs.end());
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    for (GanttBarRun* run : runs) {
        run->Fit();
        changed.push_back(run);
    }
    if (inputMode != InputMode::None) {
        SetMode(inputMode);
    }
    OnSelectionChanged(GetSelection(), ObjectSet());
    HoldGrownRect(scene, sceneRect, changed);
    return true;
}

void GanttView::UpdateScene(QGraphicsScene& scene)
{
    const auto* settings = dynamic_cast<const presentation::GanttViewSettings*>(GetViewSettings());
    if (settings == nullptr) {
        return;
    }
    const Mode mode = settings->displayMode();
    const int flags = MakeBarFlags(*settings);
    const ObjectLabelKey label(*this);
    m_builtStart = GetProject()->startTime();
    m_builtFinish = GetProject()->GetFinishTime();

    Table& grid = *GetGrid();
    int y = 0;
    const ClassIdType& taskClass = domain::Task::GetStaticClassId();
    // Each run enters the scene with its bars, and takes their rects once they are there.
    std::unique_ptr<GanttBarRun> run;
    int runBars = 0;
    // The scene's rect is held from the rebuild on: holding it at the first update in place
    // would make the scene's index lay out all its items again.
    std::vector<const QGraphicsItem*> built;
    const auto addRun = [&scene, &run, &built] {
        GanttBarRun* added = run.release();
        scene.addItem(added);
        added->Fit();
        built.push_back(added);
    };
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        // The rows were just built from tasks alone: their objects need no lookup or cast.
        domain::Object* object = GetBuiltObjectOfRow(row);
        domain::Task* task =
            object != nullptr && object->GetClassId() == taskClass ? static_cast<domain::Task*>(object) : nullptr;
        if (task != nullptr && !grid.isRowHidden(row) && HasBar(*task, mode)) {
            if (run != nullptr && runBars == kRunBars) {
                addRun();
            }
            if (run == nullptr) {
                run = std::make_unique<GanttBarRun>();
                runBars = 0;
            }
            AddBar(*run, *task, row, y, flags, label);
            ++runBars;
        }
        y += grid.isRowHidden(row) ? 0 : grid.rowHeight(row);
    }
    if (run != nullptr) {
        addRun();
    }

    if (mode == Mode::ACTUALS) {
        HoldGrownRect(scene, QRectF(), built);
        return;
    }
    const domain::Project& project = *GetProject();
    for (const domain::Dependency* dependency : project.GetConstTaskDependencies(false)) {
        if (GetObjectItem(dependency->predecessor()) == nullptr || GetObjectItem(dependency->successor()) == nullptr ||
            !IsObjectShown(*dependency)) {
            continue;
        }
        auto* line = new DependencyGraphicsItem(*this, *dependency, nullptr);
        line->SetParkingAllowed(true);
        scene.addItem(line);
        AddObjectItem(line, dependency);
        built.push_back(line);
    }
    if (settings->showMaterialDependencies()) {
        for (const domain::MaterialDependency& pair : domain::MakeMaterialDependencies(project)) {
            TaskItem* predecessor = GetTaskItem(pair.predecessor);
            TaskItem* successor = GetTaskItem(pair.successor);
            if (predecessor == nullptr || successor == nullptr) {
                continue;
            }
            auto* line = new DependencyGraphicsItem(*this, predecessor, successor,
                                                    static_cast<int>(domain::DependencyType::FinishStart),
                                                    static_cast<int>(domain::DependencyHardness::Material), nullptr,
                                                    nullptr);
            scene.addItem(line);
            built.push_back(line);
        }
    }
    HoldGrownRect(scene, QRectF(), built);
}

}  // namespace mw::gui
