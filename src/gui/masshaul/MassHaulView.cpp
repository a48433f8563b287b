/*
 * Builds and refreshes a scene with location stations across and amounts above and below a centre
 * line at y = 0. UpdateScene drops the lookups of the last build, then adds tasks, markers, hauls
 * and the centre line. Markers take two passes: AddSpecial gives each a lane, and AddSpecialItems
 * sizes them once all lanes are known. m_items finds an item by object and side. After a change,
 * UpdateChanged compares the filter contents and task inputs kept from the last build, and
 * refreshes looks in place when they still match.
 */
#include "gui/masshaul/MassHaulView.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QLocale>
#include <QMenu>
#include <QStringList>

#include <boost/icl/split_interval_map.hpp>

#include "domain/core/Object.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/masshaul/ChangedTasks.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/masshaul/MassHaulCenterLine.h"
#include "gui/masshaul/MassHaulHaul.h"
#include "gui/masshaul/MassHaulItem.h"
#include "gui/masshaul/MassHaulRect.h"
#include "gui/masshaul/MassHaulTask.h"
#include "gui/masshaul/MassHaulTaskInputHandler.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/services/Help.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/Settings.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

using SceneInterval = boost::icl::interval<double>;

/// Marker widths: 100 stations, but never more than this share of the axis.
constexpr double kMarkerStations = 100.0;
constexpr double kMaximumMarkerWidth = 0.02;
/// The height of each marker band.
constexpr double kBandHeight = 0.1;

}  // namespace

MassHaulView::MassHaulView(DocumentViewManager& manager)
    : GraphicalView(manager, presentation::MassHaulViewSettings::GetStaticClassId(), SceneFeature | LegendFeature)
{
    SetHelpTopic(*this, HelpTopic::MassHaulReference);
    m_locationAxis = new LocationAxis(*this);
    SetHorizontalAxis(m_locationAxis);
    // A rebuild replaces every item and a zoom moves them all: a spatial index would be
    // built for the old items only to be torn down with them.
    GetScene().setItemIndexMethod(QGraphicsScene::NoIndex);
}

MassHaulView::~MassHaulView()
{
    // Closed while this class's members and overrides still exist; in the base destructor they
    // would already be gone.
    Close();
    m_destinationLanes.clear();
    m_sourceLanes.clear();
    m_items.clear();
}

// Dereferences the settings unchecked, so call it only after GetViewSettings has given a non-null
// result, as ShowsTaskLabels and UpdateScene do.
const presentation::MassHaulViewSettings& MassHaulView::Settings() const
{
    return dynamic_cast<const presentation::MassHaulViewSettings&>(*GetViewSettings());
}

// Null without a project or without settings in it.
const presentation::ViewSettings* MassHaulView::GetViewSettings() const
{
    const domain::Project* project = GetProject();
    const presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->massHaulViewSettings() : nullptr;
}

presentation::ViewSettings* MassHaulView::GetViewSettings()
{
    domain::Project* project = GetProject();
    presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->massHaulViewSettings() : nullptr;
}

bool MassHaulView::ShowsTaskLabels() const
{
    return GetViewSettings() != nullptr && Settings().showTaskLabels();
}

bool MassHaulView::InsertObject(const ClassIdType& classId)
{
    // A task is not inserted at once: the view enters the drawing mode, and the task comes from
    // the user's click or drag. The other classes go to the base.
    if (classId == domain::Task::GetStaticClassId()) {
        SetInputHandler(new MassHaulTaskInputHandler(*this));
        return true;
    }
    return GraphicalView::InsertObject(classId);
}

bool MassHaulView::IsModeAvailable(InputMode mode) const
{
    return mode == InputMode::Split || GraphicalView::IsModeAvailable(mode);
}

bool MassHaulView::IsObjectShown(const domain::Object& object) const
{
    // A task needs a location that lies on the axis, because without one it has no x. It must then
    // still pass the base check, like other objects.
    if (const auto* task = dynamic_cast<const domain::Task*>(&object)) {
        const domain::Location* location = task->location();
        if (location == nullptr || m_locationAxis == nullptr || !m_locationAxis->ContainsLocation(*location)) {
            return false;
        }
    }
    return DocumentView::IsObjectShown(object);
}

// The side is part of the key because one object can have an item on each side, as a two-way
// intersection does. Gives null when there is none.
const MassHaulItem* MassHaulView::GetItem(const domain::Object* object, bool source) const
{
    const auto it = m_items.find({object, source});
    return it != m_items.end() ? it->second : nullptr;
}

void MassHaulView::SetItem(const domain::Object* object, bool source, MassHaulItem* item)
{
    // A later item for the same object and side replaces the earlier one in this lookup, but does
    // not remove it from the scene.
    m_items[{object, source}] = item;
}

double MassHaulView::GetAmount(double height, double width) const
{
    // The scale is amount per unit of scene area: a rectangle 0.5 high and 0.1 wide stands for
    // 0.05 times the scale.
    return height * width * m_amountScale;
}

QRectF MassHaulView::GetContentsRect() const
{
    // Stations fill x from 0 to 1 and the margin is added at both ends; y runs from -1 to 1 with
    // no margin.
    const double margin = m_locationAxis->GetContentsMargin();
    return QRectF(QPointF(-margin, -1.0), QPointF(1.0 + margin, 1.0));
}

QString MassHaulView::MakePositionIndicatorText(const QPointF& scenePoint) const
{
    QStringList parts;
    // One x can belong to several locations, so the text may read "A: 120; B: 45", with stations
    // shown without decimals.
    for (const auto& [location, station] : m_locationAxis->GetStationsAtCoordinate(scenePoint.x())) {
        parts << QStringLiteral("%1: %2").arg(QString::fromStdString(location->GetName()),
                                              ToString(station, QLocale(), 0, false));
    }
    return parts.join(QStringLiteral("; "));
}

std::vector<LegendItem> MassHaulView::GetLegendItems() const
{
    std::vector<LegendItem> items;
    const QBrush hatched(Qt::black, Qt::DiagCrossPattern);
    const QBrush solid(Qt::black, Qt::SolidPattern);
    // Display modes other than these two get no fill entries, only the materials.
    if (m_displayMode == presentation::ViewSettings::PLAN) {
        items.push_back({hatched, tr("Unhauled amount")});
        items.push_back({solid, tr("Hauled amount")});
    } else if (m_displayMode == presentation::ViewSettings::PLAN_AND_ACTUALS) {
        items.push_back({hatched, tr("Planned amount")});
        items.push_back({solid, tr("Actual amount")});
    }
    std::unordered_set<const domain::Object*> materials;
    // Runs after each update of a view in sight: no copy of the shown objects.
    ForEachShownObject([&materials](const domain::Object& object) {
        if (const auto* task = dynamic_cast<const domain::Task*>(&object)) {
            if (const domain::Material* material = task->GetMaterial()) {
                materials.insert(material);
            }
        }
    });
    // The set keeps each material once however many tasks use it, but its order is arbitrary, so
    // the entries are sorted before they are shown.
    std::vector<const domain::Object*> sorted(materials.begin(), materials.end());
    Collator().Sort(sorted);
    for (const domain::Object* material : sorted) {
        items.push_back({QBrush(GetObjectColor(*material, 1.0, false)), QString::fromStdString(material->GetName())});
    }
    return items;
}

void MassHaulView::AddContextMenuActions(QMenu& menu, gui::Table* table)
{
    const domain::Intersection* intersection = FindFirstOfClass<domain::Intersection>(GetSelection());
    auto* active = dynamic_cast<domain::Location*>(GetActiveLocation());
    // Needs both a selected intersection and an active location, since the opposite end is defined
    // only relative to the active one.
    if (intersection != nullptr && active != nullptr) {
        QAction* action = menu.addAction(tr("Go to opposite location"));
        menu.setDefaultAction(action);
        menu.addSeparator();
        ConnectCommand(action, this, [this, intersection, active] {
            RunBehindBarrier([&] {
                SetActiveLocation(&const_cast<domain::Intersection*>(intersection)->GetOtherLocation(*active));
            });
        });
    }
    GraphicalView::AddContextMenuActions(menu, table);
}

void MassHaulView::UpdateScene(QGraphicsScene& scene)
{
    if (GetViewSettings() == nullptr) {
        return;
    }
    m_displayMode = Settings().displayMode();
    // These lookups describe the previous build. Lanes left over from it would count as taken and
    // push the new markers into higher lanes.
    m_items.clear();
    m_destinationLanes.clear();
    m_sourceLanes.clear();
    m_taskInputs.clear();
    m_filterContents = FilterContents();
    if (const presentation::Filter* filter = GetFilter()) {
        // The filter is updated before its sets are read, so that the contents kept for
        // UpdateChanged are those this build draws.
        filter->Update(false);
        m_filterContents = MakeFilterContents(*filter);
    }
    SpecialVector specials;
    AddIntersectionSpecials(specials);
    AddTasks(scene, specials);
    AddSpecialItems(scene, specials);
    AddHauls(scene);
    auto* centerLine = new MassHaulCenterLine(*this);
    // Qt paints lower z values first, so the line lies beneath items left at the default of 0.
    centerLine->setZValue(-10.0);
    scene.addItem(centerLine);
}

void MassHaulView::AddIntersectionSpecials(SpecialVector& specials)
{
    const presentation::Filter* filter = GetFilter();
    if (filter == nullptr) {
        return;
    }
    // The set's order would hand out lanes differently from run to run.
    const presentation::Filter::IntersectionSet set = filter->GetIntersections();
    std::vector<const domain::Intersection*> intersections(set.begin(), set.end());
    std::sort(intersections.begin(), intersections.end(), domain::Object::Less::Compare);
    for (const domain::Intersection* intersection : intersections) {
        if (!IsObjectShown(*intersection)) {
            continue;
        }
        // The end where the intersection starts is marked on the destination side and the other
        // end on the source side; a two-way one is marked on both sides at both ends. An end whose
        // location is off the axis is skipped by itself.
        const bool twoWay = intersection->twoWay();
        if (const domain::Location* from = intersection->GetLocationFrom();
            from != nullptr && m_locationAxis->ContainsLocation(*from)) {
            const double station = intersection->stationFrom();
            AddSpecial(*intersection, *from, station, station, false, specials);
            if (twoWay) {
                AddSpecial(*intersection, *from, station, station, true, specials);
            }
        }
        if (const domain::Location* to = intersection->locationTo();
            to != nullptr && m_locationAxis->ContainsLocation(*to)) {
            const double station = intersection->stationTo();
            AddSpecial(*intersection, *to, station, station, true, specials);
            if (twoWay) {
                AddSpecial(*intersection, *to, station, station, false, specials);
            }
        }
    }
}

// Finds the x range of a marker, gives it the lowest lane free over that range on its side, and
// records it. Nothing is drawn yet, as the height depends on markers still to come. Lanes go out
// in call order, so the order of the calls decides the layout.
void MassHaulView::AddSpecial(const domain::Object& object, const domain::Location& location, double fromStation,
                              double toStation, bool source, SpecialVector& specials)
{
    double from = 0.0;
    double to = 0.0;
    if (utils::AreEqual(fromStation, toStation, 1e-9, 1e-9)) {
        std::pair<double, double> piece;
        // The two lookups differ only in their third argument; the marker is dropped only when
        // neither finds a coordinate.
        std::optional<double> u = m_locationAxis->GetCoordinate(location, fromStation, false, &piece, false);
        if (!u) {
            u = m_locationAxis->GetCoordinate(location, fromStation, true, &piece, false);
        }
        if (!u) {
            return;
        }
        // Turns 100 stations into scene width. With a span of 10000 that is 0.01; with 2000 it
        // would be 0.05 and is capped at 0.02. A span of zero takes the cap directly, which avoids
        // the division.
        const double span = m_locationAxis->GetLocationSpan(location);
        const double width = utils::AreEqual(span, 0.0, 1e-9, 1e-9)
                                 ? kMaximumMarkerWidth
                                 : std::min(kMarkerStations / span, kMaximumMarkerWidth);
        const auto [m, o] = piece;
        // With a piece from 0 to 1 and a width of 0.02, a station at 0.995 gives 0.98 to 1 and one
        // at 0.005 gives 0 to 0.02. A piece no wider than the marker is filled completely.
        if (o - m > width) {
            // Centred on the station, pushed back inside its piece.
            from = (o < *u + width / 2.0) ? o - width : *u - width / 2.0;
            if (m > from) {
                from = m;
                to = m + width;
            } else {
                to = std::min(o, *u + width / 2.0);
            }
        } else {
            from = m;
            to = o;
        }
    } else {
        const std::optional<double> x0 = m_locationAxis->GetCoordinate(location, fromStation, false, nullptr, false);
        const std::optional<double> x1 = m_locationAxis->GetCoordinate(location, toStation, true, nullptr, false);
        if (!x0 || !x1) {
            return;
        }
        from = *x0;
        to = *x1;
    }
    LaneMap& lanes = source ? m_sourceLanes : m_destinationLanes;
    // Open on the right, so markers that merely touch do not overlap and can share a lane.
    const auto range = SceneInterval::right_open(from, to);
    std::set<int> taken;
    const auto [first, last] = lanes.equal_range(range);
    // The range may cross several segments with different lanes, so the lanes of all of them are
    // collected. With 0 and 2 taken, the new marker gets 1.
    for (auto it = first; it != last; ++it) {
        taken.insert(it->second.begin(), it->second.end());
    }
    int lane = 0;
    while (taken.count(lane) != 0) {
        ++lane;
    }
    // Adds the lane to the sets already there and splits segments where the range begins or ends
    // inside them.
    lanes += std::make_pair(range, std::set<int>{lane});
    // `to` comes before `from` in this initializer; both are doubles, so a swap would compile
    // unnoticed.
    specials.push_back(Special{source, lane, to, from, &location, &object});
}

void MassHaulView::AddSpecialItems(QGraphicsScene& scene, const SpecialVector& specials)
{
    // Touching clusters stay apart: a joining map would merge their counts.
    boost::icl::split_interval_map<double, int> counts;
    // The first pass groups overlapping markers of both sides into clusters and keeps the number
    // of lanes each needs. Markers at 0.10 to 0.12 in lane 0 and 0.11 to 0.13 in lane 1 end as one
    // cluster from 0.10 to 0.13 with two lanes.
    for (const Special& special : specials) {
        double a = special.from;
        double c = special.to;
        // Widens the range to the whole clusters its ends fall into, so that a cluster keeps a
        // single count over its full length.
        if (const auto it = counts.find(a); it != counts.end()) {
            a = it->first.lower();
        }
        if (const auto it = counts.find(c); it != counts.end()) {
            c = it->first.upper();
        }
        const auto range = SceneInterval::right_open(a, c);
        int lanes = special.lane + 1;
        const auto [first, last] = counts.equal_range(range);
        for (auto it = first; it != last; ++it) {
            lanes = std::max(lanes, it->second);
        }
        // Inserting does not overwrite segments that are already present, so the old ones have to
        // go first.
        counts.erase(range);
        counts.insert(std::make_pair(range, lanes));
    }
    // A second pass, because a later marker can still raise the count of a cluster and so change
    // the height of the earlier ones.
    for (const Special& special : specials) {
        const auto it = counts.find(special.from);
        const int lanes = it != counts.end() ? it->second : special.lane + 1;
        const double height = kBandHeight / lanes;
        // Lane 0 lies at the outer edge and higher lanes move towards the centre line. With two
        // lanes the height is 0.05: the source side has tops at 0.95 and 0.90, the other side at
        // -1.0 and -0.95.
        const double top = special.source ? 1.0 - (special.lane + 1) * height : special.lane * height - 1.0;
        const QRectF rect(special.from, top, special.to - special.from, height);
        auto* item = new MassHaulRect(*this, *special.object, special.location, rect, special.source);
        scene.addItem(item);
        AddObjectItem(item, special.object);
        SetItem(special.object, special.source, item);
    }
}

namespace {

// Gives equal sets the same sequence, so that two snapshots can be compared element by element.
// std::less orders unrelated pointers, which the plain operator does not guarantee.
template <class Set>
std::vector<const void*> SortPointers(const Set& set)
{
    std::vector<const void*> sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end(), std::less<const void*>());
    return sorted;
}

}  // namespace

MassHaulView::FilterContents MassHaulView::MakeFilterContents(const presentation::Filter& filter)
{
    // The tasks are left out because UpdateChanged checks those against m_taskInputs.
    return FilterContents{SortPointers(filter.GetLocations()), SortPointers(filter.GetMaterials()),
                          SortPointers(filter.GetHauls()), SortPointers(filter.GetIntersections())};
}

void MassHaulView::RefreshLooks(const std::vector<const domain::Task*>& tasks)
{
    const std::unordered_set<const domain::Object*> changed(tasks.begin(), tasks.end());
    const NameReadBatch batch;
    // Unchanged objects are refreshed too, with the flag false, because a look can also depend on
    // the view and on other objects.
    for (const auto& [key, item] : m_items) {
        item->RefreshLook(*this, changed.contains(key.first));
    }
    // Hauls are reached through the kept filter contents, and only their tool tip is cleared. The
    // pointers are stored as void, so the cast is valid only while that list is filled from haul
    // pointers.
    for (const void* haul : m_filterContents.hauls) {
        if (auto* arc = dynamic_cast<MassHaulHaul*>(GetObjectItem(static_cast<const domain::Haul*>(haul)))) {
            arc->setToolTip(QString());
        }
    }
}

// True means the scene is up to date, false that it needs a rebuild. No item is touched until
// every check has passed, so a false result never leaves the scene half refreshed.
bool MassHaulView::UpdateChanged(const serialization::DiffStats& changes)
{
    if (ChangesOnlyOtherViews(changes)) {
        return true;
    }
    // Created or destroyed objects may need items added or removed, which a refresh of looks
    // cannot do.
    if (!changes.created.empty() || !changes.destroyed.empty() || GetViewSettings() == nullptr) {
        return false;
    }
    const auto changedTasks = FindChangedTasks(changes, GetViewSettings(),
                                               [this](const serialization::ObjectIdType& id) { return FindObject(id); });
    if (!changedTasks) {
        return false;
    }
    const std::vector<const domain::Task*>& tasks = *changedTasks;
    // Names made from other objects' fields can move any object in or out of the filter.
    if (const presentation::Filter* filter = GetFilter()) {
        filter->Update(false);
        const presentation::Filter::TaskSet& passed = filter->GetTasks();
        // Equal sizes and every passed task already known together mean the same set of tasks. The
        // size check catches a task that dropped out, the search one that replaced another.
        if (passed.size() != m_taskInputs.size() || !(MakeFilterContents(*filter) == m_filterContents) ||
            !std::all_of(passed.begin(), passed.end(),
                         [this](const domain::Task* task) { return m_taskInputs.count(task) != 0; })) {
            return false;
        }
    } else if (!m_taskInputs.empty()) {
        // Without a filter no tasks are expected, so inputs left from the last build mean the
        // scene is out of date.
        return false;
    }
    for (const domain::Task* task : tasks) {
        const auto it = m_taskInputs.find(task);
        // A changed task without kept inputs is passed over. For the others, inputs that differ
        // from those of the last build call for a rebuild, as RefreshLooks leaves place and
        // amounts alone.
        if (it != m_taskInputs.end() && !(MakeTaskInputs(*task) == it->second)) {
            return false;
        }
    }
    RefreshLooks(tasks);
    return true;
}

}  // namespace mw::gui
