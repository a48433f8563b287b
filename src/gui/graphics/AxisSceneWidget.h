#pragma once

#include <cstdint>
#include <optional>

#include <QFont>
#include <QFrame>
#include <QImage>
#include <QRect>
#include <QRectF>

#include "gui/foundation/Renderable.h"
#include "signals/Signal.h"

class QGraphicsScene;
class QScrollBar;

namespace mw::gui {

class Axis;
class SceneWidget;

/// The scene side of a graphical view: the scene widget framed by a horizontal axis above,
/// a vertical axis to its left, a corner where they meet and scroll bars below and on the
/// right, kept in step with the view rect. Owns the axes, the bars and the scene widget.
class AxisSceneWidget : public QFrame, public signals::Observer, public Renderable {
public:
    /// Creates a scene widget on the scene (not owned).
    AxisSceneWidget(QGraphicsScene* scene, QWidget* parent);
    /// Frames a scene widget made by the caller; ownership is transferred to the frame.
    AxisSceneWidget(SceneWidget* sceneWidget, QWidget* parent);
    ~AxisSceneWidget() override;

    /// Installs the axis (owned from now on) and deletes the one it replaces.
    void SetHorizontalAxis(Axis* axis);
    void SetVerticalAxis(Axis* axis);
    /// Installs the bar and deletes the one it replaces; a bar that is not driven only gets
    /// its place in the layout (its range and value are someone else's).
    void SetHorizontalScrollBar(QScrollBar* bar, bool drive);
    void SetVerticalScrollBar(QScrollBar* bar, bool drive);
    void RebuildAxes();

    Axis* GetHorizontalAxis() const { return m_horizontalAxis; }
    Axis* GetVerticalAxis() const { return m_verticalAxis; }
    QScrollBar* GetHorizontalScrollBar() const { return m_horizontalScrollBar; }
    QScrollBar* GetVerticalScrollBar() const { return m_verticalScrollBar; }
    SceneWidget& GetSceneWidget() const { return *m_sceneWidget; }
    QWidget* GetCorner() const { return m_corner; }

    void Render(QPainter& painter) override;
    void Render(QPaintDevice* device) override;
    /// Draws corner, axes and scene as they would appear for the view rect into the target
    /// rect of the painter, without scroll bars. Outside BeginPrinting and EndPrinting each
    /// call lays the frame out for the target and restores the screen's state after it.
    void Render(QPainter& painter, const QRectF& target, const QRectF& viewRect, double scale);
    /// Between the two, Render leaves the frame laid out for printing from one call to the next
    /// (scroll bars hidden, the last target's size and view rect), so pages of one size pay no
    /// layout and no return to the screen each; EndPrinting restores the screen's state as a
    /// single Render would. A scene widget that keeps its aspect ratio fits each view rect to
    /// the screen's size first, so for it every Render still starts from the screen's state.
    /// The pairs nest.
    void BeginPrinting();
    void EndPrinting();
    /// The scene widget's view rect; between BeginPrinting and EndPrinting the screen's one,
    /// which the scene widget shows again after them.
    const QRectF& GetScreenViewRect() const;

private:
    /// What printing changes and EndPrinting puts back.
    struct ScreenState {
        QRect geometry;
        QRectF viewRect;
        bool horizontalBarShown = false;
        bool verticalBarShown = false;
    };

    ScreenState LeaveScreen();
    void ReturnToScreen(const ScreenState& state);
    /// Sizes and lays out the frame for the target of the painter.
    void PlaceForTarget(const QPainter& painter, const QRectF& target);
    void RenderParts(QPainter& painter, const QRectF& target, double scale);
    void UpdateLayout();
    void UpdateScrollBars();
    void OnHorizontalScroll();
    void OnVerticalScroll();
    void OnBackgroundRequested(QPainter& painter, const QRect& rect);
    /// The background and the horizontal axis's grid from the picture kept of them, drawn
    /// anew when the grid, the rect or the painter changed; false where a kept picture would
    /// not show the same pixels (no generation, a scaled or non-raster painter, a background
    /// that is not one opaque colour) and the first time a grid shows, which the caller draws.
    bool DrawKeptGrid(QPainter& painter, const QRect& rect);

    Axis* m_horizontalAxis = nullptr;
    Axis* m_verticalAxis = nullptr;
    QScrollBar* m_horizontalScrollBar = nullptr;
    QScrollBar* m_verticalScrollBar = nullptr;
    bool m_driveHorizontal = false;
    bool m_driveVertical = false;
    SceneWidget* m_sceneWidget = nullptr;
    /// True while the frame itself writes the scroll bars.
    bool m_updating = false;
    QWidget* m_corner = nullptr;
    /// What the kept grid picture was drawn for, and the picture.
    struct KeptGrid {
        const Axis* axis = nullptr;
        std::uint64_t generation = 0;
        QRect rect;
        QImage::Format format = QImage::Format_Invalid;
        QRgb background = 0;
        int hints = 0;
        QFont font;
        bool operator==(const KeptGrid&) const = default;
    };
    KeptGrid m_keptGridKey;
    QImage m_keptGrid;
    /// What the grid was last drawn for, kept or not.
    KeptGrid m_lastGridKey;
    /// Set from the outermost BeginPrinting to its EndPrinting, unless the aspect ratio is kept.
    std::optional<ScreenState> m_printState;
    int m_printDepth = 0;
};

}  // namespace mw::gui
