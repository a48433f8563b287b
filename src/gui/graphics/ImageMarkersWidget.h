#pragma once

#include <memory>

#include <QFile>
#include <QPointF>
#include <QWidget>

#include "signals/Signal.h"

class QAction;
class QGraphicsScene;

namespace mw::presentation {
class Image;
}

namespace mw::gui {

class AxisSceneWidget;
class SceneWidget;

/// The page of an image's file and reference markers: the picture in its own coordinates,
/// where the planner pans and places the red and the blue marker, and the view coordinates
/// the two markers stand for. Marker placements are steps of their own; the coordinates are
/// set inside the dialog's transaction. GUI thread only.
class ImageMarkersWidget : public QWidget, public signals::Observer {
    Q_OBJECT

public:
    /// The image outlives the page.
    ImageMarkersWidget(presentation::Image& image, QWidget* parent);
    ~ImageMarkersWidget() override;

    /// Rebuilds the picture, its mirroring and the scene rect from the image.
    void Refresh();
    void OnOpen();
    void ExportImage();

    /// Asks for a PDF or raster picture and returns it opened for reading; a file without a
    /// name, not open, when the user cancels. A chosen file that cannot be opened fails the
    /// internal check "false".
    static std::unique_ptr<QFile> OpenImage(QWidget* parent);

    SceneWidget& GetMarkerSceneWidget() const;
    QAction* GetPanAction() const { return m_panAction; }
    QAction* GetRedAction() const { return m_redAction; }
    QAction* GetBlueAction() const { return m_blueAction; }
    /// The markers where the page shows them, in picture coordinates.
    QPointF GetRedMarker() const;
    QPointF GetBlueMarker() const;

private:
    presentation::Image& m_image;
    QGraphicsScene* m_scene = nullptr;
    AxisSceneWidget* m_sceneWidget = nullptr;
    QAction* m_panAction = nullptr;
    QAction* m_redAction = nullptr;
    QAction* m_blueAction = nullptr;
};

}  // namespace mw::gui
