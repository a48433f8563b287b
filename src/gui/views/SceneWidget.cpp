/*
 * Shows a part of a QGraphicsScene in a plain QWidget. The shown part is m_viewRect in scene
 * coordinates, and m_transform, derived from it and the widget's size, maps scene points to widget
 * pixels. Zooming, panning and resizing go through SetViewRect, which applies the size limits and
 * then has UpdateTransform rebuild the mapping, repaint and signal. Input runs the other way:
 * widget positions go through the inverse mapping and reach the scene as scene events, whose
 * acceptance is handed back. Painting stacks background, items, foreground and selection, and
 * OutlineStamps speeds up selection outlines that repeat within one paint.
 */
#include "gui/views/SceneWidget.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneEvent>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineF>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QWheelEvent>

#include "gui/foundation/Drawing.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/DebugOptions.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// One notch of a standard mouse wheel, in eighths of a degree.
constexpr int kWheelStep = 120;
// One zoom step divides the sides of the view rectangle by this when zooming in and multiplies
// them by it when zooming out, so a step in and a step out cancel unless a limit takes hold.
constexpr double kWheelZoomFactor = 1.3;
// Share of the view rectangle's side that one full notch pans; a delta of 60 is half a notch and
// pans by 5 percent.
constexpr double kWheelPanFraction = 0.1;

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double value)
{
    return static_cast<int>(std::round(value));
}

QPoint RoundHalfAway(const QPointF& point)
{
    return QPoint(RoundHalfAway(point.x()), RoundHalfAway(point.y()));
}

QRectF CenteredOn(const QPointF& centre, double width, double height)
{
    return QRectF(centre.x() - width / 2.0, centre.y() - height / 2.0, width, height);
}

/// A selection outline as the plain drawing paints it: the translucent fill, then a white
/// line and a dashed black one along the same path.
void DrawOutline(QPainter& painter, const QPainterPath& outline, const QPen& fillPen, const QColor& fill,
                 const QPen& dashed)
{
    painter.setPen(fillPen);
    painter.setBrush(fill);
    painter.drawPath(outline);
    // Only the fill is drawn with the opacity the painter came with; the lines are opaque. The
    // painter is left at 1.0, which OutlineStamps::Draw has to reproduce when it draws nothing.
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::white);
    painter.drawPath(outline);
    painter.setPen(dashed);
    painter.drawPath(outline);
}

/// Selection outlines that recur in one paint, drawn once into an image and then copied.
///
/// On an aliased 32-bit raster without scaling, a path moved by whole device pixels covers the
/// same pixels moved by as many, and every pixel of an outline is either the fill blended over
/// what lies below or an opaque line colour; an image of the outline over transparency blended
/// over the target therefore gives the target the pixels of the plain drawing. Outlines are
/// compared in device pixels relative to their image's corner, where moving them is exact;
/// only outlines whose image lies wholly inside the painter's clip are copied, so that no
/// clipping changes either drawing. An outline that cannot touch the clip is not drawn.
class OutlineStamps {
public:
    // Decides once per paint whether copying can match the plain drawing. Each early return leaves
    // m_usable false, and Draw then hands all outlines back to the caller.
    OutlineStamps(QPainter& painter, bool usable)
    {
        QPaintEngine* engine = painter.paintEngine();
        // The clip gathered below knows only the image's edges and the system clip, and the stamps
        // are made at full opacity, so a painter with a clip or opacity of its own is left to the
        // plain drawing.
        if (!usable || engine == nullptr || painter.hasClipping() || painter.opacity() != 1.0) {
            return;
        }
        QPaintDevice* device = engine->paintDevice();
        if (device == nullptr || device->devType() != QInternal::Image) {
            return;
        }
        const auto* image = static_cast<const QImage*>(device);
        if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) ||
            image->devicePixelRatio() != 1.0) {
            return;
        }
        const QTransform transform = painter.deviceTransform();
        // Compared exactly: the rasterizer's arithmetic must be a plain whole-pixel move.
        if (transform.m11() != 1.0 || transform.m12() != 0.0 || transform.m13() != 0.0 || transform.m21() != 0.0 ||
            transform.m22() != 1.0 || transform.m23() != 0.0 || transform.m33() != 1.0 ||
            transform.dx() != std::floor(transform.dx()) ||
            transform.dy() != std::floor(transform.dy()) || std::abs(transform.dx()) > kMaxOffset ||
            std::abs(transform.dy()) > kMaxOffset) {
            return;
        }
        m_offset = QPoint(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
        // Kept in device pixels, like the areas tested against it. An empty system clip means that
        // none is set, not that nothing may be painted.
        QRegion clip(image->rect());
        const QRegion system = engine->systemClip();
        if (!system.isEmpty()) {
            clip &= system;
        }
        m_clip.assign(clip.begin(), clip.end());
        m_clipBounds = clip.boundingRect();
        m_usable = true;
    }

    /// Draws the outline if it can stand for the plain drawing; false leaves it to the caller.
    bool Draw(QPainter& painter, const QPainterPath& outline, const QColor& fill, const QPen& dashed)
    {
        if (!m_usable || outline.isEmpty()) {
            return false;
        }
        // From here on the path is in device pixels, the space of m_clip and of the stamp keys.
        const QPainterPath onDevice = outline.translated(m_offset.x(), m_offset.y());
        const QRectF bounds = onDevice.controlPointRect();
        // Written as a negated "all below" so that a NaN coordinate, for which every comparison is
        // false, also falls back to the plain drawing. The bound also keeps the conversions to int
        // below in range.
        if (!(std::abs(bounds.left()) < kMaxOffset && std::abs(bounds.right()) < kMaxOffset &&
              std::abs(bounds.top()) < kMaxOffset && std::abs(bounds.bottom()) < kMaxOffset)) {
            return false;
        }
        // Rounded outwards and then widened: control points from 10.4 to 20.2 give left 7 and
        // right 24. Both ends belong to the QRect, so that area is 18 pixels wide.
        const int left = static_cast<int>(std::floor(bounds.left())) - kMargin;
        const int top = static_cast<int>(std::floor(bounds.top())) - kMargin;
        const int right = static_cast<int>(std::ceil(bounds.right())) + kMargin;
        const int bottom = static_cast<int>(std::ceil(bounds.bottom())) + kMargin;
        const QRect area(QPoint(left, top), QPoint(right, bottom));
        // Nothing of the outline can show, so it counts as drawn; returning false would only make
        // the caller draw it in vain.
        if (!area.intersects(m_clipBounds)) {
            // As the plain drawing would leave the painter.
            painter.setOpacity(1.0);
            return true;
        }
        // Multiplied in 64 bits, because sides of up to about two million pixels would overflow an
        // int. An area of 300 by 200 is small enough, one of 300 by 300 is not.
        if (static_cast<long long>(area.width()) * area.height() > kMaxArea || !InsideClip(area)) {
            return false;
        }
        Stamp* stamp = Find(onDevice, area);
        // The first sighting only records the key and leaves the drawing to the caller, so an
        // outline that occurs once never costs an image. When the list is full, new outlines are
        // drawn plainly while known ones are still copied.
        if (stamp == nullptr) {
            if (m_stamps.size() < kMaxStamps) {
                m_stamps.push_back(MakeKey(onDevice, area));
            }
            return false;
        }
        if (stamp->image.isNull()) {
            // Seen a second time: worth an image.
            stamp->image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
            stamp->image.fill(Qt::transparent);
            // Lives only in this block: the painter on the image must have ended before the image
            // is drawn from below. It takes over the render hints so that the path is rasterized
            // as on the target.
            QPainter imagePainter(&stamp->image);
            imagePainter.setRenderHints(painter.renderHints());
            DrawOutline(imagePainter, onDevice.translated(-left, -top), QPen(Qt::NoPen), fill, dashed);
        }
        // The painter's transform adds m_offset again, so it is taken off the device position
        // first.
        painter.drawImage(area.topLeft() - m_offset, stamp->image);
        return true;
    }

private:
    // Fill rule, size and elements form the key; the image stays null until the same key turns up
    // a second time.
    struct Stamp {
        Qt::FillRule fillRule = Qt::OddEvenFill;
        QSize size;
        /// The path's elements relative to the image's corner: type, x, y.
        std::vector<double> elements;
        QImage image;
    };

    /// Beyond this, device coordinates lose the fractions that the rasterizer sees.
    static constexpr double kMaxOffset = 1 << 20;
    /// Device pixels around an outline's control points that its lines may reach.
    static constexpr int kMargin = 3;
    // Together with kMaxStamps this bounds the memory of one paint: 256 images of 65536 pixels at
    // 4 bytes each are 64 MiB at most. The count also bounds the linear search in Find.
    static constexpr long long kMaxArea = 256 * 256;
    static constexpr std::size_t kMaxStamps = 256;

    // One rectangle of the clip must hold the whole area. An area covered only by two adjoining
    // rectangles together is refused, which costs speed but not correctness.
    bool InsideClip(const QRect& area) const
    {
        for (const QRect& rect : m_clip) {
            if (rect.contains(area)) {
                return true;
            }
        }
        return false;
    }

    // The relative coordinates are exact: each lies between the image's corner (at or above
    // zero) and its absolute value, on the absolute value's grid.

    static Stamp MakeKey(const QPainterPath& path, const QRect& area)
    {
        Stamp stamp;
        stamp.fillRule = path.fillRule();
        stamp.size = area.size();
        stamp.elements.reserve(static_cast<std::size_t>(path.elementCount()) * 3);
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element& element = path.elementAt(i);
            stamp.elements.push_back(static_cast<double>(element.type));
            stamp.elements.push_back(element.x - area.left());
            stamp.elements.push_back(element.y - area.top());
        }
        return stamp;
    }

    // Compares exactly, without tolerance, since a path shifted by a fraction of a pixel may cover
    // other pixels. The size check comes first and also keeps the walk over the elements within
    // the stamp's vector.
    static bool Matches(const Stamp& stamp, const QPainterPath& path, const QRect& area)
    {
        if (stamp.size != area.size() || stamp.fillRule != path.fillRule() ||
            stamp.elements.size() != static_cast<std::size_t>(path.elementCount()) * 3) {
            return false;
        }
        const double* value = stamp.elements.data();
        for (int i = 0; i < path.elementCount(); ++i, value += 3) {
            const QPainterPath::Element& element = path.elementAt(i);
            if (value[0] != static_cast<double>(element.type) || value[1] != element.x - area.left() ||
                value[2] != element.y - area.top()) {
                return false;
            }
        }
        return true;
    }

    // The pointer returned stays good only until m_stamps grows; Draw appends a key only when
    // nothing was found.
    Stamp* Find(const QPainterPath& path, const QRect& area)
    {
        // Selections often repeat the last outline: it is tried first.
        if (m_last < m_stamps.size() && Matches(m_stamps[m_last], path, area)) {
            return &m_stamps[m_last];
        }
        for (std::size_t i = 0; i < m_stamps.size(); ++i) {
            if (i != m_last && Matches(m_stamps[i], path, area)) {
                m_last = i;
                return &m_stamps[i];
            }
        }
        return nullptr;
    }

    bool m_usable = false;
    QPoint m_offset;
    std::vector<QRect> m_clip;
    QRect m_clipBounds;
    std::vector<Stamp> m_stamps;
    std::size_t m_last = 0;
};

}  // namespace

// QGraphicsScene cannot be copied, so m_scene refers to the caller's scene, which must stay alive
// while the widget uses it. Mouse tracking delivers moves without a pressed button, which the
// cursor and the scene's hover handling depend on.
SceneWidget::SceneWidget(QGraphicsScene& scene, QWidget* parent) : QWidget(parent), m_scene(scene)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_MouseTracking, true);
    setMouseTracking(true);
    connect(&m_scene, &QGraphicsScene::changed, this, &SceneWidget::OnSceneChanged);
}

// The single place where m_viewRect is assigned. The request is grown to the minimum size, then
// fitted to the widget's proportions, then held within the maximum rectangle, so each later rule
// works on the result of the earlier ones. An invalid or empty rectangle is ignored, which also
// keeps the divisions below away from zero.
void SceneWidget::SetViewRect(const QRectF& rect)
{
    if (!rect.isValid()) {
        return;
    }
    QRectF result = rect;
    const double minimumWidth = m_minimumSize.width();
    const double minimumHeight = m_minimumSize.height();
    // Both blocks start from the request, so the second replaces the first when both sides are too
    // small. With a minimum of 10 by 10, a request of 5 by 4 first becomes 10 by 10 and then 12.5
    // by 10, which has the request's proportions. An axis that cannot be zoomed must not arrive
    // below its minimum.
    if (rect.width() < minimumWidth) {
        ASSERT(m_horizontallyZoomable);
        const double height = m_verticallyZoomable
                                  ? std::max(minimumHeight, rect.height() * minimumWidth / rect.width())
                                  : rect.height();
        result = CenteredOn(rect.center(), minimumWidth, height);
    }
    if (rect.height() < minimumHeight) {
        ASSERT(m_verticallyZoomable);
        const double width = m_horizontallyZoomable
                                 ? std::max(minimumWidth, rect.width() * minimumHeight / rect.height())
                                 : rect.width();
        result = CenteredOn(rect.center(), width, minimumHeight);
    }
    MW_ASSERT_TEXT(result.width() >= m_minimumSize.width() && result.height() >= m_minimumSize.height());
    // The result depends on the widget's current size, which is why resizeEvent sends the
    // rectangle through here again.
    if (m_keepAspectRatio) {
        result = AdjustToAspectRatio(result, width(), height());
    }
    if (m_maximumRect.isValid()) {
        result = ConstrainRect(result, m_maximumRect, m_keepAspectRatio);
    }
    // Compared after all adjustments: a request that the limits turn back into the current
    // rectangle causes no repaint and no signals.
    if (result == m_viewRect) {
        return;
    }
    m_viewRect = result;
    UpdateTransform();
}

// The first scene rectangle also becomes the view; later ones leave the view alone. ZoomChanged is
// emitted even then, because GetZoom measures the view against the scene rectangle.
void SceneWidget::SetSceneRect(const QRectF& rect)
{
    if (rect.isNull() || rect == m_sceneRect) {
        return;
    }
    // Stored before the call to SetViewRect, whose signals may make a listener ask for GetZoom.
    m_sceneRect = rect;
    if (m_viewRect.isNull()) {
        SetViewRect(rect);
    }
    Q_EMIT ZoomChanged();
}

// An axis that cannot be zoomed keeps its present position and extent.
void SceneWidget::ZoomToRect(const QRectF& rect)
{
    if (!rect.isValid()) {
        return;
    }
    QRectF result = m_viewRect;
    if (m_horizontallyZoomable) {
        // QRectF::setX moves the left edge and leaves the right one, so the width has to be set
        // afterwards. A view from 0 to 100 asked for x 20 and width 30 goes through 20 to 100 and
        // ends as 20 to 50.
        result.setX(rect.x());
        result.setWidth(rect.width());
    }
    if (m_verticallyZoomable) {
        result.setY(rect.y());
        result.setHeight(rect.height());
    }
    SetViewRect(result);
}

void SceneWidget::ZoomToItems(const std::unordered_set<QGraphicsItem*>& items)
{
    if (items.empty()) {
        return;
    }
    // Uniting with the null rectangle yields the other one, so the origin does not creep into the
    // bounds. Bounds without width or height are invalid, and ZoomToRect then leaves the view as
    // it is.
    QRectF bounds;
    for (const QGraphicsItem* item : items) {
        bounds = bounds.united(item->sceneBoundingRect());
    }
    ZoomToRect(bounds);
}

// The delta moves the view rectangle, so the content appears to move the opposite way. A fixed
// axis gets 0, and the limits in SetViewRect can shorten the move.
void SceneWidget::Pan(const QPointF& sceneDelta)
{
    SetViewRect(m_viewRect.translated(m_horizontallyPannable ? sceneDelta.x() : 0.0,
                                      m_verticallyPannable ? sceneDelta.y() : 0.0));
}

void SceneWidget::Zoom(bool zoomIn, double factor)
{
    ZoomAt(MapToScene(rect().center()), zoomIn, factor, true, true);
}

void SceneWidget::ZoomAt(const QPointF& scenePoint, bool zoomIn, double factor, bool horizontal, bool vertical)
{
    // Factors here act on the view rectangle, not on the picture: a smaller rectangle shows the
    // scene larger, so zooming in takes the reciprocal.
    const double applied = zoomIn ? 1.0 / factor : factor;
    ZoomAbout(scenePoint, horizontal && m_horizontallyZoomable ? applied : 1.0,
              vertical && m_verticallyZoomable ? applied : 1.0);
}

void SceneWidget::ZoomAbout(const QPointF& anchor, double horizontalFactor, double verticalFactor)
{
    const double left = (m_viewRect.left() - anchor.x()) * horizontalFactor + anchor.x();
    const double right = (m_viewRect.right() - anchor.x()) * horizontalFactor + anchor.x();
    const double top = (m_viewRect.top() - anchor.y()) * verticalFactor + anchor.y();
    const double bottom = (m_viewRect.bottom() - anchor.y()) * verticalFactor + anchor.y();
    SetViewRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
}

// How many times the scene rectangle is larger than the view. With both axes zoomable the
// diagonals are compared, as the proportions may differ: a scene of 400 by 300 and a view of 200
// by 150 give 500 / 250 = 2. Without valid rectangles or a zoomable axis the answer is 1.
double SceneWidget::GetZoom() const
{
    if (!m_sceneRect.isValid() || !m_viewRect.isValid()) {
        return 1.0;
    }
    if (m_horizontallyZoomable && m_verticallyZoomable) {
        return std::hypot(m_sceneRect.width(), m_sceneRect.height()) /
               std::hypot(m_viewRect.width(), m_viewRect.height());
    }
    if (m_horizontallyZoomable) {
        return m_sceneRect.width() / m_viewRect.width();
    }
    if (m_verticallyZoomable) {
        return m_sceneRect.height() / m_viewRect.height();
    }
    return 1.0;
}

void SceneWidget::SetZoom(const QPointF& sceneAnchor, double zoom)
{
    // The negated comparison turns away NaN as well as zero and negative values.
    if (!(zoom > 0.0)) {
        return;
    }
    // Going from zoom 2 to zoom 4 gives 0.5, which halves the view rectangle.
    const double factor = GetZoom() / zoom;
    ZoomAbout(sceneAnchor, m_horizontallyZoomable ? factor : 1.0, m_verticallyZoomable ? factor : 1.0);
}

void SceneWidget::SetKeepAspectRatio(bool keep)
{
    if (keep == m_keepAspectRatio) {
        return;
    }
    m_keepAspectRatio = keep;
    // Sends the current rectangle through the rules again, so that the proportions are fitted at
    // once rather than at the next zoom.
    SetViewRect(m_viewRect);
}

void SceneWidget::SetHorizontallyFlipped(bool flipped)
{
    if (flipped == m_horizontallyFlipped) {
        return;
    }
    m_horizontallyFlipped = flipped;
    // A flip leaves m_viewRect unchanged, and SetViewRect would return early, so the mapping is
    // rebuilt directly.
    UpdateTransform();
}

void SceneWidget::SetVerticallyFlipped(bool flipped)
{
    if (flipped == m_verticallyFlipped) {
        return;
    }
    m_verticallyFlipped = flipped;
    UpdateTransform();
}

// QTransform puts each new step in front of the earlier ones, so a point meets them from the last
// call to the first: mirror, shift, scale. With the view from 10 to 110, a widget 200 wide and a
// horizontal flip, scene x 10 goes to -10, then 100, then 200, the right edge.
void SceneWidget::UpdateTransform()
{
    if (!m_viewRect.isValid()) {
        return;
    }
    const double x = m_viewRect.x();
    const double y = m_viewRect.y();
    const double w = m_viewRect.width();
    const double h = m_viewRect.height();
    m_transform.reset();
    m_transform.scale(width() / w, height() / h);
    m_transform.translate(m_horizontallyFlipped ? x + w : -x, m_verticallyFlipped ? y + h : -y);
    m_transform.scale(m_horizontallyFlipped ? -1.0 : 1.0, m_verticallyFlipped ? -1.0 : 1.0);
    update();
    // Under a hold only the signals wait; the mapping and the repaint are already up to date.
    if (m_transformationHolds > 0) {
        m_transformationPending = true;
        return;
    }
    Q_EMIT TransformationChanged();
    Q_EMIT ZoomChanged();
}

// Holds nest, and each needs its own ReleaseTransformationChanged. However many changes fall in
// between, the last release emits each of the two signals once, or not at all when nothing
// changed.
void SceneWidget::HoldTransformationChanged()
{
    ++m_transformationHolds;
}

void SceneWidget::ReleaseTransformationChanged()
{
    MW_ASSERT_TEXT(m_transformationHolds > 0);
    if (--m_transformationHolds == 0 && m_transformationPending) {
        // Cleared before the signals go out, so that a slot which holds and releases in turn does
        // not announce the same change again.
        m_transformationPending = false;
        Q_EMIT TransformationChanged();
        Q_EMIT ZoomChanged();
    }
}

QPoint SceneWidget::MapFromScene(const QPointF& point) const
{
    return RoundHalfAway(m_transform.map(point));
}

QPolygon SceneWidget::MapFromScene(const QRectF& rect) const
{
    return m_transform.map(QPolygonF(rect)).toPolygon();
}

QPolygon SceneWidget::MapFromScene(const QPolygonF& polygon) const
{
    return m_transform.map(polygon).toPolygon();
}

QPainterPath SceneWidget::MapFromScene(const QPainterPath& path) const
{
    return m_transform.map(path);
}

QPointF SceneWidget::MapToScene(const QPoint& point) const
{
    // A widget of zero width or height gives a mapping without an inverse; QTransform::inverted
    // then returns the identity.
    return m_transform.inverted().map(QPointF(point));
}

QRectF SceneWidget::MapToScene(const QRect& rect) const
{
    return m_transform.inverted().mapRect(QRectF(rect));
}

QPolygonF SceneWidget::MapToScene(const QPolygon& polygon) const
{
    return m_transform.inverted().map(QPolygonF(polygon));
}

QPainterPath SceneWidget::MapToScene(const QPainterPath& path) const
{
    return m_transform.inverted().map(path);
}

QGraphicsItem* SceneWidget::ItemAt(const QPoint& widgetPos) const
{
    // An item that draws nothing only holds others: the pointer is at what lies under it.
    for (QGraphicsItem* item :
         m_scene.items(MapToScene(widgetPos), Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
        if (!item->flags().testFlag(QGraphicsItem::ItemHasNoContents)) {
            return item;
        }
    }
    return nullptr;
}

// Unlike ItemAt, this keeps the items that draw nothing themselves.
QList<QGraphicsItem*> SceneWidget::ItemsAt(const QPoint& widgetPos) const
{
    return m_scene.items(MapToScene(widgetPos), Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform());
}

QList<QGraphicsItem*> SceneWidget::ItemsIn(const QRect& widgetRect) const
{
    return m_scene.items(MapToScene(widgetRect), Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform());
}

QList<QGraphicsItem*> SceneWidget::GetSelectedItems() const
{
    return m_scene.selectedItems();
}

// Gives the item the focus only when no other item of the scene holds it, so selecting does not
// take the focus away.
void SceneWidget::SetItemSelected(QGraphicsItem& item, bool selected)
{
    if (m_scene.focusItem() == nullptr) {
        item.setFocus(Qt::OtherFocusReason);
    }
    item.setSelected(selected);
}

void SceneWidget::SetOverrideCursor(const std::optional<QCursor>& cursor)
{
    m_overrideCursor = cursor;
    // Applied at once from the pointer's present position; with an empty value the cursor of the
    // item under it returns without waiting for a move.
    UpdateCursor(MapToScene(mapFromGlobal(QCursor::pos())));
}

// The override wins, then the topmost item that has a cursor of its own, then the arrow. Items
// without one are looked through.
void SceneWidget::UpdateCursor(const QPointF& scenePos)
{
    if (m_overrideCursor) {
        setCursor(*m_overrideCursor);
        return;
    }
    for (const QGraphicsItem* item :
         m_scene.items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
        if (item->hasCursor()) {
            setCursor(item->cursor());
            return;
        }
    }
    setCursor(Qt::ArrowCursor);
}

// Rebuilds the widget event as a scene event with positions in item, scene and screen coordinates,
// and copies the scene's verdict back to the widget event. The item position is not set here, as
// the receiving item is not known yet.
bool SceneWidget::SendMouseEvent(QMouseEvent* event, int type)
{
    QGraphicsSceneMouseEvent sceneEvent(static_cast<QEvent::Type>(type));
    // Starts out refused, so that a true result means something in the scene took the event.
    sceneEvent.setAccepted(false);
    sceneEvent.setWidget(this);
    sceneEvent.setScenePos(MapToScene(event->position().toPoint()));
    sceneEvent.setScreenPos(RoundHalfAway(event->globalPosition()));
    const Qt::MouseButton button = event->button();
    if (button != Qt::NoButton) {
        sceneEvent.setButtonDownPos(button, sceneEvent.pos());
        sceneEvent.setButtonDownScenePos(button, sceneEvent.scenePos());
        sceneEvent.setButtonDownScreenPos(button, sceneEvent.screenPos());
    }
    sceneEvent.setLastPos(m_lastItemPos);
    sceneEvent.setLastScenePos(m_lastScenePos);
    sceneEvent.setLastScreenPos(m_lastScreenPos);
    sceneEvent.setButtons(event->buttons());
    sceneEvent.setButton(button);
    sceneEvent.setModifiers(event->modifiers());
    sceneEvent.setSource(event->source());
    sceneEvent.setFlags(event->flags());
    // Remembered before sending, so that an event arriving while a handler is still running takes
    // this one as its predecessor. SendMouseMove also reads the scene position from here.
    m_lastButton = sceneEvent.button();
    m_lastItemPos = sceneEvent.pos();
    m_lastScenePos = sceneEvent.scenePos();
    m_lastScreenPos = sceneEvent.screenPos();
    m_lastModifiers = sceneEvent.modifiers();
    QCoreApplication::sendEvent(&m_scene, &sceneEvent);
    event->setAccepted(sceneEvent.isAccepted());
    return sceneEvent.isAccepted();
}

bool SceneWidget::SendMousePress(QMouseEvent* event)
{
    if (event == nullptr || event->button() != Qt::LeftButton) {
        return false;
    }
    return SendMouseEvent(event, QEvent::GraphicsSceneMousePress);
}

bool SceneWidget::SendMouseRelease(QMouseEvent* event)
{
    if (event == nullptr || event->button() != Qt::LeftButton) {
        return false;
    }
    return SendMouseEvent(event, QEvent::GraphicsSceneMouseRelease);
}

// Passes on double clicks of any button, whereas presses and releases go to the scene only for the
// left one.
bool SceneWidget::SendMouseDoubleClick(QMouseEvent* event)
{
    if (event == nullptr) {
        return false;
    }
    return SendMouseEvent(event, QEvent::GraphicsSceneMouseDoubleClick);
}

bool SceneWidget::SendMouseMove(QMouseEvent* event)
{
    if (event == nullptr) {
        return false;
    }
    const bool accepted = SendMouseEvent(event, QEvent::GraphicsSceneMouseMove);
    // After the event, so that the cursor fits whatever the scene's handlers have moved or
    // changed.
    UpdateCursor(m_lastScenePos);
    return accepted;
}

bool SceneWidget::SendKeyPress(QKeyEvent* event)
{
    if (event == nullptr) {
        return false;
    }
    QCoreApplication::sendEvent(&m_scene, event);
    return event->isAccepted();
}

bool SceneWidget::SendKeyRelease(QKeyEvent* event)
{
    // The event carries its own type, so the same forwarding serves for both directions.
    return SendKeyPress(event);
}

bool SceneWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        QCoreApplication::sendEvent(&m_scene, event);
        return QWidget::event(event);
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        QGraphicsSceneHelpEvent sceneEvent(QEvent::GraphicsSceneHelp);
        sceneEvent.setWidget(this);
        sceneEvent.setScreenPos(help->globalPos());
        sceneEvent.setScenePos(MapToScene(help->pos()));
        sceneEvent.setAccepted(false);
        QCoreApplication::sendEvent(&m_scene, &sceneEvent);
        event->setAccepted(sceneEvent.isAccepted());
        // Handled here in either case; QWidget would otherwise show the widget's own tool tip.
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void SceneWidget::mousePressEvent(QMouseEvent* event)
{
    // The base class comes first because it ignores the event. The scene's answer then replaces
    // that; for other buttons nothing is sent, the event stays ignored and Qt offers it to the
    // parent widget.
    QWidget::mousePressEvent(event);
    SendMousePress(event);
}

void SceneWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    SendMouseRelease(event);
}

void SceneWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    SendMouseDoubleClick(event);
}

void SceneWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    SendMouseMove(event);
}

void SceneWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // Touchpads and high-resolution wheels send many small deltas: a zero one carries no
    // direction, small ones pan by their share of a notch and add up to whole zoom steps.
    if (delta == 0) {
        event->ignore();
        return;
    }
    event->accept();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        // Turning the wheel back starts a new count instead of first working off what the other
        // direction left over.
        if ((m_wheelZoomRemainder > 0) != (delta > 0)) {
            m_wheelZoomRemainder = 0;
        }
        m_wheelZoomRemainder += delta;
        if (std::abs(m_wheelZoomRemainder) < kWheelStep) {
            return;
        }
        const bool zoomIn = m_wheelZoomRemainder > 0;
        // The remainder keeps its sign. Three deltas of 50 add up to 150, make one zoom step and
        // leave 30; -150 leaves -30. An event that carries several notches still makes a single
        // step.
        m_wheelZoomRemainder %= kWheelStep;
        const QPointF anchor = MapToScene(RoundHalfAway(event->position()));
        ZoomAt(anchor, zoomIn, kWheelZoomFactor, true, true);
        return;
    }
    m_wheelZoomRemainder = 0;
    const double steps = static_cast<double>(delta) / kWheelStep;
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        // Rolling forward moves the view towards smaller scene coordinates. On a flipped axis
        // these lie on the other side of the widget, so the sign turns to keep the same motion on
        // screen. A delta of 60 over a view 200 wide pans by 10.
        const double direction = m_horizontallyFlipped ? steps : -steps;
        Pan(QPointF(direction * m_viewRect.width() * kWheelPanFraction, 0.0));
    } else {
        const double direction = m_verticallyFlipped ? steps : -steps;
        Pan(QPointF(0.0, direction * m_viewRect.height() * kWheelPanFraction));
    }
}

void SceneWidget::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    QCoreApplication::sendEvent(&m_scene, event);
}

void SceneWidget::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
    QCoreApplication::sendEvent(&m_scene, event);
}

void SceneWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    QGraphicsSceneEvent sceneEvent(QEvent::GraphicsSceneLeave);
    sceneEvent.setWidget(this);
    sceneEvent.setAccepted(false);
    QCoreApplication::sendEvent(&m_scene, &sceneEvent);
    event->setAccepted(sceneEvent.isAccepted());
}

void SceneWidget::paintEvent(QPaintEvent* event)
{
    // A small update (a label, a hover mark) paints the items under it, not every item.
    QPainter painter(this);
    Render(painter, event->rect());
}

void SceneWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Fits the view to the new proportions. When that leaves the rectangle as it was, SetViewRect
    // returns early, yet the mapping still depends on the new size, hence the explicit
    // UpdateTransform.
    SetViewRect(m_viewRect);
    UpdateTransform();
}

void SceneWidget::OnSceneChanged(const QList<QRectF>& rects)
{
    const QRectF bounds(0.0, 0.0, width(), height());
    for (const QRectF& changed : rects) {
        // Cut to the widget while still in floating point, so that a change far outside need not
        // fit into integers, and then rounded outwards so that partly touched pixels are
        // repainted.
        const QRect area = m_transform.mapRect(changed).intersected(bounds).toAlignedRect();
        if (!area.isEmpty()) {
            update(area);
        }
    }
}

void SceneWidget::SetBackgroundBrush(const QBrush& brush)
{
    m_backgroundBrush = brush;
    // Tells Qt that painting covers the whole area and no background needs clearing first, which
    // holds only for an opaque brush, as DrawBackground fills with it.
    setAttribute(Qt::WA_OpaquePaintEvent, brush.isOpaque());
}

void SceneWidget::DrawBackground(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, m_backgroundBrush);
    if (isSignalConnected(QMetaMethod::fromSignal(&SceneWidget::BackgroundRequested))) {
        // The scene paints its own background after this, over whatever the connected slot has
        // drawn, so it must not have one.
        MW_ASSERT_TEXT(m_scene.backgroundBrush().style() == Qt::NoBrush);
        Q_EMIT BackgroundRequested(painter, rect);
    }
}

void SceneWidget::DrawForeground(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, m_foregroundBrush);
    Q_EMIT ForegroundRequested(painter, rect);
}

void SceneWidget::Render(QPainter& painter)
{
    Render(painter, rect());
}

// The area limits only the items drawn; background, foreground and selection are asked for the
// whole widget, and a paint event's clip cuts them.
void SceneWidget::Render(QPainter& painter, const QRect& area)
{
    const QRect bounds = rect();
    DrawBackground(painter, bounds);
    painter.save();
    QTransform flip;
    // Mirrors within the widget: x becomes width minus x. The scene's render call does the scaling
    // itself, so m_transform is not used for the items. The flip is combined with the painter's
    // transform, which keeps the scaling of a print or export.
    flip.translate(m_horizontallyFlipped ? width() : 0, m_verticallyFlipped ? height() : 0);
    flip.scale(m_horizontallyFlipped ? -1.0 : 1.0, m_verticallyFlipped ? -1.0 : 1.0);
    painter.setTransform(flip, true);
    const QRect shown = area.intersected(bounds);
    if (m_viewRect.isValid() && shown == bounds) {
        m_scene.render(&painter, QRectF(0.0, 0.0, width(), height()), m_viewRect, Qt::IgnoreAspectRatio);
    } else if (m_viewRect.isValid() && !shown.isEmpty()) {
        // The area in the flipped frame, and the part of the view rectangle that maps onto it
        // as the whole view rectangle maps onto the whole widget.
        const QRectF target = flip.mapRect(QRectF(shown));
        // Scene units per widget pixel. For a widget 200 wide, a view from 10 to 110 and a
        // horizontal flip, the strip from 0 to 50 has its target at 150 to 200 and its source at
        // 85 to 110.
        const double xScale = m_viewRect.width() / width();
        const double yScale = m_viewRect.height() / height();
        const QRectF source(m_viewRect.x() + target.x() * xScale, m_viewRect.y() + target.y() * yScale,
                            target.width() * xScale, target.height() * yScale);
        m_scene.render(&painter, target, source, Qt::IgnoreAspectRatio);
    }
    painter.restore();
    // After the restore, so that slots draw in unmirrored widget coordinates.
    DrawForeground(painter, bounds);
    if (!m_printing) {
        DrawSelection(painter);
    }
}

void SceneWidget::Render(QPaintDevice* device)
{
    QPainter painter(device);
    Render(painter);
}

void SceneWidget::DrawSelection(QPainter& painter)
{
    const QList<QGraphicsItem*> selected = m_scene.selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    painter.save();
    const QColor fill = GetHighlightColor(palette(), 0.2);
    QPen dashed(Qt::black);
    dashed.setStyle(Qt::DashLine);
    const bool showBounds = IsShowBoundingBoxes();
    // On an aliased raster the white line covers exactly the pixels of the black one drawn
    // with the fill and paints them opaquely, so the black one need not be drawn there.
    const bool overdrawn = painter.paintEngine() != nullptr &&
                           painter.paintEngine()->type() == QPaintEngine::Raster &&
                           !painter.testRenderHint(QPainter::Antialiasing) &&
                           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    const QPen fillPen = overdrawn ? QPen(Qt::NoPen) : QPen();
    // The bounding boxes are drawn between the outlines in colours of their own: those paints
    // keep the plain drawing.
    OutlineStamps stamps(painter, overdrawn && !showBounds);
    for (const QGraphicsItem* item : selected) {
        const QTransform toWidget = item->sceneTransform() * m_transform;
        if (showBounds) {
            const QRectF box = toWidget.mapRect(item->boundingRect());
            // Hashing the box gives it the same colour in each paint of one run while spreading
            // neighbouring boxes over the three colours.
            const std::size_t hash = std::hash<double>()(box.x()) ^ (std::hash<double>()(box.y()) << 1) ^
                                     (std::hash<double>()(box.width()) << 2) ^ (std::hash<double>()(box.height()) << 3);
            static const Qt::GlobalColor colors[] = {Qt::red, Qt::green, Qt::blue};
            painter.setPen(colors[hash % 3]);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
        QPainterPath outline = toWidget.map(item->shape());
        // Joins the last point of an open shape to its start, so that the line runs around the
        // whole fill.
        outline.closeSubpath();
        if (!stamps.Draw(painter, outline, fill, dashed)) {
            DrawOutline(painter, outline, fillPen, fill, dashed);
        }
    }
    painter.restore();
}

}  // namespace mw::gui
