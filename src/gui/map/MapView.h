#pragma once

#include <set>
#include <unordered_map>
#include <unordered_set>

#include "gui/graphics/GraphicalView.h"

namespace mw::domain {
class Location;
class Task;
}
namespace mw::presentation {
class Filter;
}

namespace mw::gui {

/// The project on a map: the scene is the plane of the project's coordinate system (x the
/// easting, y the northing, drawn upwards, never stretched). Shows the listed background
/// layers, drawn objects and locations, then the intersections between shown locations,
/// then a label box per shown task at the stations its location item names, with the
/// attribution of the visible tile maps painted over the map. GUI thread only.
class MapView : public GraphicalView {
    Q_OBJECT

public:
    explicit MapView(DocumentViewManager& manager);
    ~MapView() override;

    bool InsertObject(const ClassIdType& classId) override;
    void UpdateContents() override;
    const presentation::ViewSettings* GetViewSettings() const override;
    presentation::ViewSettings* GetViewSettings() override;
    QString MakePositionIndicatorText(const QPointF& scenePoint) const override;
    void DrawForeground(QPainter& painter, const QRect& rect) override;
    QRectF GetContentsRect() const override;
    /// Practically unbounded: the map pans and zooms anywhere.
    QRectF GetViewLimitRect() const override;
    /// The view's active filter, else the project's default one; null without a project.
    const presentation::Filter* GetMapFilter() const;

protected:
    void UpdateScene(QGraphicsScene& scene) override;
    void MakeObjectItem(QGraphicsScene& scene, domain::Object& object) override;

private:
    std::unordered_map<const domain::Location*, std::unordered_set<const domain::Task*>> m_locationTasks;
    std::unordered_map<const domain::Task*, std::set<double>> m_taskStations;
};

}  // namespace mw::gui
