/*
 * Gives a ruler widget its link to the view's scene widget, whose transformation its pixel and
 * scene conversions go through. Derived classes supply the value conversion and the painting; this
 * base holds the orientation and the unused part of the wheel rotation. A changed transformation
 * or a resize leads to UpdateScale, and a paint event runs through both Render overloads into
 * Paint. Wheel input acts on the scene widget, by zooming or panning it.
 */
#include "gui/graphics/Axis.h"

#include <cmath>
#include <cstdlib>

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/graphics/AxisSceneWidget.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/views/SceneWidget.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

constexpr int kWheelStep = 120;
constexpr double kWheelZoomFactor = 1.3;
constexpr double kWheelScrollFraction = 0.1;

}  // namespace

Axis::Axis(GraphicalView& view) : QWidget(nullptr), m_view(view)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Without tracking, move events would arrive only while a button is held, and the tooltip
    // would not follow the pointer.
    setAttribute(Qt::WA_MouseTracking);
    // The lambda calls UpdateScale when the signal arrives, so a derived override is reached
    // although the connection is made in the base constructor.
    connect(&GetSceneWidget(), &SceneWidget::TransformationChanged, this, [this] {
        RunBehindBarrier([this] { UpdateScale(); });
        update();
    });
}

Axis::~Axis() = default;

void Axis::Rebuild() {}

void Axis::DrawGrid(QPainter&, const QRect&) {}

std::optional<std::uint64_t> Axis::GetGridGeneration() const
{
    return std::nullopt;
}

void Axis::UpdateScale() {}

QString Axis::MakeToolTip(double coordinate) const
{
    return ToString(ToValue(coordinate), QLocale());
}

void Axis::SetOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    // The Fixed direction takes its 50 pixels from sizeHint(), while the Ignored one accepts
    // whatever length the layout gives.
    if (orientation == Qt::Horizontal) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    }
}

void Axis::Render(QPainter& painter)
{
    const QRect rect(0, 0, width(), height());
    if (!GetSceneWidget().IsPrinting()) {
        painter.fillRect(rect, palette().brush(QPalette::Current, QPalette::Button));
    }
    Paint(painter, rect);
    // The edge line comes after Paint so that ticks and bands cannot cover it. The painter is not
    // saved around Paint, so an override that leaves a transformation or clip behind would also
    // affect this line.
    painter.setPen(palette().color(QPalette::Current, QPalette::Shadow));
    if (IsHorizontal()) {
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    } else {
        painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    }
}

void Axis::Render(QPaintDevice* device)
{
    QPainter painter(device);
    Render(painter);
}

SceneWidget& Axis::GetSceneWidget() const
{
    return m_view.GetSceneWidget();
}

double Axis::GetVisibleStart() const
{
    const QRectF& view = GetSceneWidget().GetViewRect();
    return IsHorizontal() ? view.left() : view.top();
}

double Axis::GetVisibleEnd() const
{
    const QRectF& view = GetSceneWidget().GetViewRect();
    return IsHorizontal() ? view.right() : view.bottom();
}

int Axis::ToPixel(const QVariant& value) const
{
    // Only one component of the mapped point is read, so the same number can fill both.
    const double c = ToCoordinate(value);
    const QPoint pixel = GetSceneWidget().MapFromScene(QPointF(c, c));
    return IsHorizontal() ? pixel.x() : pixel.y();
}

// The pixel is one of the axis widget but is mapped as one of the scene widget, so the two widgets
// must line up along the axis.
QVariant Axis::ValueAtPixel(int pixel) const
{
    const QPointF point = GetSceneWidget().MapToScene(QPoint(pixel, pixel));
    return ToValue(IsHorizontal() ? point.x() : point.y());
}

QColor Axis::GetGridColor() const
{
    return palette().color(QPalette::Current, QPalette::Midlight);
}

QSize Axis::sizeHint() const
{
    return QSize(50, 50);
}

void Axis::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    const QPointF p = GetSceneWidget().MapToScene(event->pos());
    setToolTip(MakeToolTip(IsHorizontal() ? p.x() : p.y()));
}

void Axis::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A zero delta carries no direction; small deltas (touchpads, fine wheels) add up to
    // whole zoom steps and scroll by their share of a notch, as over the scene itself.
    if (delta == 0) {
        event->ignore();
        return;
    }
    event->accept();
    SceneWidget& scene = GetSceneWidget();
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    // The inversion setting swaps the roles: normally Control zooms and the plain wheel scrolls;
    // inverted, the plain wheel zooms and Control scrolls.
    const bool zoom = control != m_view.IsZoomModifierInverted();
    if (zoom) {
        // A change of direction drops the partial step, so the new direction starts from zero:
        // after 80, a delta of -40 leaves -40 and not 40.
        if ((m_wheelZoomRemainder > 0) != (delta > 0)) {
            m_wheelZoomRemainder = 0;
        }
        m_wheelZoomRemainder += delta;
        if (std::abs(m_wheelZoomRemainder) < kWheelStep) {
            return;
        }
        // The direction is read before the modulo, which can leave 0 and lose the sign. A
        // remainder of 80 plus a delta of 60 makes 140: one zoom, with 20 kept for the next event.
        const bool zoomIn = m_wheelZoomRemainder > 0;
        m_wheelZoomRemainder %= kWheelStep;
        const QPointF position = event->position();
        const QPoint pixel(utils::RoundToInt(position.x()), utils::RoundToInt(position.y()));
        scene.ZoomAt(scene.MapToScene(pixel), zoomIn, kWheelZoomFactor, IsHorizontal(), !IsHorizontal());
        return;
    }
    // Scrolling discards a partial zoom step, so it cannot count towards a later zoom.
    m_wheelZoomRemainder = 0;
    // Floating-point division keeps fractions of a notch: a delta of 30 is 0.25 steps, which pans
    // a view 400 units wide by 10. The sign is turned round when the scene is flipped in that
    // direction.
    const double steps = static_cast<double>(delta) / kWheelStep;
    const QRectF& view = scene.GetViewRect();
    if (IsHorizontal()) {
        const double s = scene.IsHorizontallyFlipped() ? steps : -steps;
        scene.Pan(QPointF(s * view.width() * kWheelScrollFraction, 0.0));
    } else {
        const double s = scene.IsVerticallyFlipped() ? steps : -steps;
        scene.Pan(QPointF(0.0, s * view.height() * kWheelScrollFraction));
    }
}

void Axis::paintEvent(QPaintEvent*)
{
    RunBehindBarrier([this] { Render(static_cast<QPaintDevice*>(this)); });
}

void Axis::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RunBehindBarrier([this] { UpdateScale(); });
    // Emitted after UpdateScale, so that receivers find the scale already adapted to the new size.
    Q_EMIT Resized();
}

}  // namespace mw::gui
