#pragma once

#include <QGraphicsObject>

#include "serialization/Types.h"
#include "signals/Signal.h"

namespace mw::presentation {
class Map;
}

namespace mw::gui {

class SceneWidget;

/// The base of background map layers: fixed in scene coordinates over the map's area in
/// the project's coordinate system, drawn by the layer's asynchronous renderer. Never
/// movable; selectable unless locked. GUI thread only.
class MapGraphicsItem : public QGraphicsObject, public signals::Observer {
public:
    /// The scene widget is not owned.
    MapGraphicsItem(const presentation::Map& map, SceneWidget* sceneWidget, QGraphicsItem* parent);
    ~MapGraphicsItem() override;

    virtual double GetWidth() const;
    virtual double GetHeight() const;
    /// Draws the map's current rendering into the painter's clip.
    virtual void Draw(const serialization::ObjectIdType& mapId, QPainter& painter, bool grayscale, double scale,
                      bool wait) = 0;

    const serialization::ObjectIdType& GetMapId() const { return m_mapId; }
    SceneWidget* GetSceneWidget() const { return m_sceneWidget; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    serialization::ObjectIdType m_mapId{};
    double m_opacity = 1.0;
    SceneWidget* m_sceneWidget = nullptr;
};

}  // namespace mw::gui
