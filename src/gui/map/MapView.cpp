/*
 * Builds and paints the map scene and starts the tools that add objects to it. A rebuild runs in a
 * fixed order: UpdateContents clears two lookup tables, the base class rebuild has MakeObjectItem
 * create the location items and record the stations of their tasks, and then the intersections and
 * task boxes are added. The tables hold plain pointers to domain objects and are valid for one
 * rebuild. GetMapFilter supplies the tasks and intersections for all of this.
 */
#include "gui/map/MapView.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsScene>
#include <QLocale>
#include <QPainter>
#include <QStringList>
#include <QTextDocument>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/Axis.h"
#include "gui/graphics/CoordinateAxis.h"
#include "gui/graphics/GraphicsItem.h"
#include "gui/graphics/MapGraphicsItem.h"
#include "gui/graphics/TileMapGraphicsItem.h"
#include "gui/map/MapInputHandlers.h"
#include "gui/map/MapViewItems.h"
#include "gui/map/MapViewLocation.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {

namespace {

/// The margin of coordinate axes, for a view whose axes are not installed.
constexpr double kCoordinateAxisMargin = 0.1;

double GetMargin(const Axis* axis)
{
    return axis != nullptr ? axis->GetContentsMargin() : kCoordinateAxisMargin;
}

}  // namespace

MapView::MapView(DocumentViewManager& manager)
    : GraphicalView(manager, presentation::MapViewSettings::GetStaticClassId(), SceneFeature)
{
    SetHorizontalAxis(new CoordinateAxis(*this));
    SetVerticalAxis(new CoordinateAxis(*this));
    SceneWidget& sceneWidget = GetSceneWidget();
    // Qt's y axis grows downwards while the northing grows upwards, hence the flip. The fixed
    // aspect ratio keeps distances comparable in both directions.
    sceneWidget.SetVerticallyFlipped(true);
    sceneWidget.SetKeepAspectRatio(true);
}

MapView::~MapView()
{
    m_locationTasks.clear();
    m_taskStations.clear();
}

const presentation::ViewSettings* MapView::GetViewSettings() const
{
    const presentation::Settings* settings = GetSettings();
    return settings != nullptr ? settings->mapViewSettings() : nullptr;
}

presentation::ViewSettings* MapView::GetViewSettings()
{
    presentation::Settings* settings = GetSettings();
    return settings != nullptr ? settings->mapViewSettings() : nullptr;
}

const presentation::Filter* MapView::GetMapFilter() const
{
    const presentation::ViewSettings* settings = GetViewSettings();
    if (settings != nullptr && settings->activeFilter() != nullptr) {
        return settings->activeFilter();
    }
    return GetDefaultFilter();
}

// For a location or an intersection this merely installs the input handler and returns true before
// anything is drawn; the object comes from the later mouse input. A map layer is created at once,
// and false means there are no view settings to hold it. Other classes go to the base class.
bool MapView::InsertObject(const ClassIdType& classId)
{
    if (classId == domain::Location::GetStaticClassId()) {
        SetInputHandler(new LocationInputHandler(*this));
        return true;
    }
    if (classId == domain::Intersection::GetStaticClassId()) {
        SetInputHandler(new IntersectionInputHandler(*this));
        return true;
    }
    const bool wms = classId == presentation::WmsMap::GetStaticClassId();
    if (!wms && classId != presentation::TileMap::GetStaticClassId()) {
        return GraphicalView::InsertObject(classId);
    }
    presentation::ViewSettings* settings = GetViewSettings();
    if (settings == nullptr) {
        return false;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    presentation::Map* map = nullptr;
    if (wms) {
        map = new presentation::WmsMap(*settings);
    } else {
        map = new presentation::TileMap(*settings);
    }
    map->NotifyCreated();
    // A cancelled dialog throws the user's cancellation out of here, and the transaction
    // rolls the new map back.
    if (GetViewDialogs().objectDialog) {
        GetViewDialogs().objectDialog(*map, this);
    }
    transaction.Commit(tr("New map"));
    // Runs after the commit, so a cancelled layer is never selected. The selection must be set
    // before the zoom is requested, as the zoom refers to it.
    SetSelection(ObjectSet{map});
    RequestZoomToSelection();
    return true;
}

void MapView::UpdateContents()
{
    // Both tables must be empty before the base class rebuild: MakeObjectItem fills the task table
    // only when it finds it empty, so leftovers would keep tasks from the previous state.
    m_locationTasks.clear();
    m_taskStations.clear();
    GraphicalView::UpdateContents();
    QGraphicsScene& scene = GetScene();
    SceneWidget* sceneWidget = &GetSceneWidget();
    if (const presentation::Filter* filter = GetMapFilter()) {
        for (domain::Intersection* intersection : filter->GetIntersections()) {
            const domain::Location* from = intersection->locationFrom();
            const domain::Location* to = intersection->locationTo();
            // Both ends must be shown and have geometry, since the item asks each location for the
            // coordinate at its station as soon as it is constructed.
            if (from == nullptr || to == nullptr || !IsObjectShown(*intersection) || !IsObjectShown(*from) ||
                !IsObjectShown(*to) || !from->HasGeometry() || !to->HasGeometry()) {
                continue;
            }
            auto* item = new MapViewIntersection(intersection, sceneWidget, nullptr);
            scene.addItem(item);
            AddObjectItem(item, intersection);
        }
    }
    // Has to follow the base class rebuild, because the stations are known only once the location
    // items exist. A task recorded at the stations 0 and 120 gets two boxes.
    for (const auto& [task, stations] : m_taskStations) {
        if (!IsObjectShown(*task)) {
            continue;
        }
        for (const double station : stations) {
            auto* item = new MapViewTask(const_cast<domain::Task&>(*task), station, *this, nullptr);
            scene.addItem(item);
            AddObjectItem(item, task);
        }
    }
}

void MapView::UpdateScene(QGraphicsScene&) {}

void MapView::MakeObjectItem(QGraphicsScene& scene, domain::Object& object)
{
    // The first object of a rebuild triggers the grouping of the tasks by location, and later ones
    // reuse it. Tasks without a location gather under the null key, which the lookup below never
    // asks for.
    if (m_locationTasks.empty()) {
        if (const presentation::Filter* filter = GetMapFilter()) {
            filter->Update(false);
            for (const domain::Task* task : filter->GetTasks()) {
                m_locationTasks[task->location()].insert(task);
            }
        }
    }
    auto* location = dynamic_cast<domain::Location*>(&object);
    if (location == nullptr || location->polygon().empty()) {
        return;
    }
    // Gives the conditional below a lasting empty set to refer to, so neither branch has to copy a
    // set.
    static const std::unordered_set<const domain::Task*> none;
    const auto found = m_locationTasks.find(location);
    auto* item = new MapViewLocation(*location, found != m_locationTasks.end() ? found->second : none, *this, nullptr);
    // The location item decides at which stations a task appears. Collecting them in a set merges
    // equal stations, so the same spot does not get two boxes for one task.
    for (const auto& [task, stations] : item->GetTaskStations()) {
        m_taskStations[task].insert(stations.begin(), stations.end());
    }
    scene.addItem(item);
    AddObjectItem(item, location);
}

QString MapView::MakePositionIndicatorText(const QPointF& point) const
{
    const QLocale locale;
    return tr("Easting (X): %1").arg(ToString(point.x(), locale, -1, false)) + QLatin1Char('\t') +
           tr("Northing (Y): %1").arg(ToString(point.y(), locale, -1, false));
}

void MapView::DrawForeground(QPainter& painter, const QRect& rect)
{
    GraphicalView::DrawForeground(painter, rect);
    const QRectF viewRect = GetSceneWidget().GetViewRect();
    QStringList lines;
    for (QGraphicsItem* item : GetScene().items(Qt::DescendingOrder)) {
        const auto* tiles = dynamic_cast<const TileMapGraphicsItem*>(item);
        // Hidden layers and layers outside the visible part of the scene are not credited.
        if (tiles == nullptr || !tiles->isVisible() || !tiles->sceneBoundingRect().intersects(viewRect)) {
            continue;
        }
        const QString logo = tiles->GetAttributionLogo();
        // A logo is used only when it is an embedded PNG; other values are ignored. Like the
        // attribution text, it is escaped so that its characters cannot be read as markup.
        if (logo.startsWith(QLatin1String("data:image/png;base64,"))) {
            lines << QStringLiteral("<img src=\"%1\">").arg(logo.toHtmlEscaped());
        }
        const QString attribution = tiles->GetAttribution();
        if (!attribution.isEmpty()) {
            lines << attribution.toHtmlEscaped();
        }
    }
    // Several layers with the same attribution share one line.
    lines.removeDuplicates();
    if (lines.isEmpty()) {
        return;
    }
    QTextDocument document;
    document.setDefaultFont(painter.font());
    document.setHtml(lines.join(QLatin1String("<br>")));
    // Unwrapped first, so that the ideal width is that of the longest line; whole pixels,
    // since a fractional width wraps its own last word.
    document.setTextWidth(-1);
    // The width is capped at that of the drawing area, where longer lines wrap. An ideal width of
    // 182.3 becomes 183, but 100 if the area spans the pixels 0 to 99.
    document.setTextWidth(std::min<double>(rect.right() - rect.left() + 1, std::ceil(document.idealWidth())));
    const QSizeF size = document.size();
    painter.save();
    // Aligns the box with the bottom right corner: with a right edge of 799 and a width of 183 it
    // starts at 617. If the box is larger than the area, the maximum pins it to the left or top
    // edge, so the start of the text stays visible.
    painter.translate(std::max(rect.right() - size.width() + 1, static_cast<double>(rect.left())),
                      std::max(rect.bottom() - size.height() + 1, static_cast<double>(rect.top())));
    painter.fillRect(QRectF(QPointF(0.0, 0.0), size), Qt::white);
    document.drawContents(&painter);
    painter.restore();
}

QRectF MapView::GetContentsRect() const
{
    QRectF result;
    const QList<QGraphicsItem*> items = GetScene().items();
    for (const QGraphicsItem* item : items) {
        // Background maps are left out at first, as they may reach far beyond the project and
        // would shrink it to a speck when the view is fitted.
        if (dynamic_cast<const MapGraphicsItem*>(item) != nullptr) {
            continue;
        }
        if (const auto* graphics = dynamic_cast<const GraphicsItem*>(item)) {
            result |= graphics->GetSceneRect();
        } else {
            result |= item->boundingRect();
        }
    }
    // Without an extent in both directions the background maps are counted after all. The negated
    // comparison also catches NaN sizes.
    if (!(result.width() > 0.0 && result.height() > 0.0)) {
        for (const QGraphicsItem* item : items) {
            if (dynamic_cast<const MapGraphicsItem*>(item) != nullptr) {
                result |= item->boundingRect();
            }
        }
    }
    // With nothing to measure, a square of 2000 units around the origin stands in, so that callers
    // get a usable area.
    if (!(result.width() > 0.0 && result.height() > 0.0)) {
        return QRectF(QPointF(-1000.0, -1000.0), QPointF(1000.0, 1000.0));
    }
    const double mx = GetMargin(GetHorizontalAxis());
    const double my = GetMargin(GetVerticalAxis());
    // Half of the margin goes to each side: with a margin of 0.1, contents from 100 to 300 become
    // 90 to 310.
    return QRectF(result.left() - result.width() * mx / 2.0, result.top() - result.height() * my / 2.0,
                  result.width() * (1.0 + mx), result.height() * (1.0 + my));
}

QRectF MapView::GetViewLimitRect() const
{
    // The corner is minus half the size, so the limit is centred on the origin.
    return QRectF(-1073741823.5, -1073741823.5, 2147483647.0, 2147483647.0);
}

}  // namespace mw::gui
