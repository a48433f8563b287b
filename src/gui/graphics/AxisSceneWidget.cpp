/*
 * Frames a scene widget with axes, a corner and scroll bars, and keeps bars and view rect in step
 * both ways. A transformation change rewrites the driven bars, and moving a driven bar sets the
 * view rect; m_updating keeps the first from setting off the second. Background requests draw the
 * axes' grids, the horizontal one from a kept picture where that gives the same pixels. Rendering
 * uses the same live widgets: the frame hides its bars, is sized and laid out for the target, and
 * paints its parts one by one. The screen's state returns after a single Render, or at the
 * outermost EndPrinting when a print run holds it.
 */
#include "gui/graphics/AxisSceneWidget.h"

#include <cmath>
#include <optional>

#include <QGridLayout>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "gui/foundation/Icons.h"
#include "gui/foundation/PlayThroughDevice.h"
#include "gui/graphics/Axis.h"
#include "gui/views/SceneWidget.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

/// 2^30 - 0.5: the scroll bars' integer range for the whole scene rect.
constexpr double kScrollRange = 1073741823.5;

/// Holds the scene widget's transform changes for its lifetime.
class TransformationHold {
public:
    explicit TransformationHold(SceneWidget& sceneWidget) : m_sceneWidget(sceneWidget)
    {
        m_sceneWidget.HoldTransformationChanged();
    }
    ~TransformationHold() { m_sceneWidget.ReleaseTransformationChanged(); }
    TransformationHold(const TransformationHold&) = delete;
    TransformationHold& operator=(const TransformationHold&) = delete;

private:
    SceneWidget& m_sceneWidget;
};

/// Lifts the scene widget's bound of the view rect for its lifetime: a page may show past the
/// screen's limits, where the printed range was widened for what the items draw beyond the
/// contents.
class ViewLimitLift {
public:
    // The limit is read in the initializer list, before the body overwrites it with a null rect,
    // so the destructor has the old value to put back.
    explicit ViewLimitLift(SceneWidget& sceneWidget) : m_sceneWidget(sceneWidget), m_limit(sceneWidget.GetMaximumRect())
    {
        m_sceneWidget.SetMaximumRect(QRectF());
    }
    ~ViewLimitLift() { m_sceneWidget.SetMaximumRect(m_limit); }
    ViewLimitLift(const ViewLimitLift&) = delete;
    ViewLimitLift& operator=(const ViewLimitLift&) = delete;

private:
    SceneWidget& m_sceneWidget;
    QRectF m_limit;
};

/// Where the two axes meet; continues the border lines of both.
class CornerWidget : public QWidget, public Renderable {
public:
    CornerWidget(AxisSceneWidget& frame) : QWidget(&frame), m_frame(frame) {}

    void Render(QPainter& painter) override
    {
        const QRect rect(0, 0, width(), height());
        // Only the screen gets the button-coloured fill; in print the corner consists of its two
        // border lines. IsPrinting is true here because RenderParts sets it before it draws the
        // parts.
        if (!m_frame.GetSceneWidget().IsPrinting()) {
            painter.fillRect(rect, palette().brush(QPalette::Current, QPalette::Button));
        }
        painter.setPen(palette().color(QPalette::Current, QPalette::Shadow));
        // Right and bottom edge: the last pixel column is width() - 1 and the last row height() -
        // 1, so the lines stay inside the widget.
        painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    }

    void Render(QPaintDevice* device) override
    {
        QPainter painter(device);
        Render(painter);
    }

protected:
    void paintEvent(QPaintEvent*) override { Render(static_cast<QPaintDevice*>(this)); }

private:
    AxisSceneWidget& m_frame;
};

}  // namespace

// The scene widget is created without a parent; the constructor delegated to makes the frame its
// parent.
AxisSceneWidget::AxisSceneWidget(QGraphicsScene* scene, QWidget* parent)
    : AxisSceneWidget(new SceneWidget(*scene, nullptr), parent)
{
}

AxisSceneWidget::AxisSceneWidget(SceneWidget* sceneWidget, QWidget* parent)
    : QFrame(parent), m_sceneWidget(sceneWidget)
{
    // With the frame as parent, Qt deletes the scene widget together with it, which is how the
    // ownership passes to the frame.
    m_sceneWidget->setParent(this);
    QObject::connect(m_sceneWidget, &SceneWidget::TransformationChanged, this, [this] { UpdateScrollBars(); });
    // Connected before the view's own handlers, so the axes' grid lies under what it draws.
    QObject::connect(m_sceneWidget, &SceneWidget::BackgroundRequested, this,
                     [this](QPainter& painter, QRect rect) { OnBackgroundRequested(painter, rect); });
    setFocusProxy(m_sceneWidget);
    setFocusPolicy(Qt::ClickFocus);
    // The corner must exist before the first scroll bar is installed: each setter below runs
    // UpdateLayout, which uses m_corner without a null check.
    m_corner = new CornerWidget(*this);
    SetHorizontalScrollBar(new QScrollBar(Qt::Horizontal, this), true);
    SetVerticalScrollBar(new QScrollBar(Qt::Vertical, this), true);
    // Installing a driven bar connects it but writes no range or value, so the first fill is asked
    // for here.
    UpdateScrollBars();
    UpdateLayout();
}

AxisSceneWidget::~AxisSceneWidget() = default;

// The early return also protects the axis itself: installing the current one again would otherwise
// delete it and then keep the dangling pointer. Null removes the axis, and UpdateLayout then
// closes the gap and hides the corner.
void AxisSceneWidget::SetHorizontalAxis(Axis* axis)
{
    if (axis == m_horizontalAxis) {
        return;
    }
    delete m_horizontalAxis;
    m_horizontalAxis = axis;
    if (axis != nullptr) {
        axis->SetOrientation(Qt::Horizontal);
    }
    UpdateLayout();
}

void AxisSceneWidget::SetVerticalAxis(Axis* axis)
{
    if (axis == m_verticalAxis) {
        return;
    }
    delete m_verticalAxis;
    m_verticalAxis = axis;
    if (axis != nullptr) {
        axis->SetOrientation(Qt::Vertical);
    }
    UpdateLayout();
}

// The drive flag decides both directions at once: without it the bar's movements are not connected
// here, and UpdateScrollBars does not write the bar either.
void AxisSceneWidget::SetHorizontalScrollBar(QScrollBar* bar, bool drive)
{
    if (bar == m_horizontalScrollBar) {
        return;
    }
    delete m_horizontalScrollBar;
    m_horizontalScrollBar = bar;
    m_driveHorizontal = drive;
    if (bar != nullptr && drive) {
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { OnHorizontalScroll(); });
    }
    UpdateLayout();
}

void AxisSceneWidget::SetVerticalScrollBar(QScrollBar* bar, bool drive)
{
    if (bar == m_verticalScrollBar) {
        return;
    }
    delete m_verticalScrollBar;
    m_verticalScrollBar = bar;
    m_driveVertical = drive;
    if (bar != nullptr && drive) {
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { OnVerticalScroll(); });
    }
    UpdateLayout();
}

void AxisSceneWidget::RebuildAxes()
{
    if (m_horizontalAxis != nullptr) {
        m_horizontalAxis->Rebuild();
    }
    if (m_verticalAxis != nullptr) {
        m_verticalAxis->Rebuild();
    }
}

void AxisSceneWidget::UpdateLayout()
{
    // QWidget accepts a new layout only when it has none, so the old one goes first. Deleting a
    // layout leaves the widgets in it alive; they are placed again below.
    delete layout();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const bool both = m_horizontalAxis != nullptr && m_verticalAxis != nullptr;
    if (both) {
        grid->addWidget(m_corner, 0, 0);
        grid->addWidget(m_horizontalAxis, 0, 1);
        grid->addWidget(m_verticalAxis, 1, 0);
        grid->addWidget(m_sceneWidget, 1, 1);
    } else if (m_verticalAxis != nullptr) {
        grid->addWidget(m_verticalAxis, 0, 0);
        grid->addWidget(m_sceneWidget, 0, 1);
    } else if (m_horizontalAxis != nullptr) {
        grid->addWidget(m_horizontalAxis, 0, 0);
        grid->addWidget(m_sceneWidget, 1, 0);
    } else {
        grid->addWidget(m_sceneWidget, 0, 0);
    }
    // Hiding the corner matters beyond the screen: RenderParts skips hidden parts, so a frame with
    // fewer than two axes prints none.
    m_corner->setVisible(both);
    // Counted before the bars are added, so that they land just outside the other parts. With both
    // axes the grid is 2 by 2: the horizontal bar goes to row 2 across columns 0 and 1, the
    // vertical bar to column 2 across rows 0 and 1.
    const int rows = grid->rowCount();
    const int columns = grid->columnCount();
    if (m_horizontalScrollBar != nullptr) {
        grid->addWidget(m_horizontalScrollBar, rows, 0, 1, columns);
    }
    if (m_verticalScrollBar != nullptr) {
        grid->addWidget(m_verticalScrollBar, 0, columns, rows, 1);
    }
    setLayout(grid);
    m_sceneWidget->raise();
    update();
}

void AxisSceneWidget::UpdateScrollBars()
{
    // setRange and setValue can emit valueChanged, which would come back through the scroll
    // handlers and set a view rect rounded to bar units. The handlers return at once while this
    // flag is set.
    utils::ScopedValueRollback updating(m_updating, true);
    const QRectF& view = m_sceneWidget->GetViewRect();
    const QRectF& scene = m_sceneWidget->GetSceneRect();
    // One extent without positive size disables both driven bars and spares the divisions below a
    // zero divisor.
    const bool empty = scene.width() <= 0.0 || scene.height() <= 0.0;
    // Here t is the fraction of the scene before the view and p the fraction the view covers. For
    // a scene from 0 to 1000 and a view from 200 to 450, t is 0.2 and p 0.25: the maximum is 0.75
    // of kScrollRange, the page 0.25 and the value 0.2. Maximum and page together stand for the
    // whole scene.
    const auto write = [empty](QScrollBar* bar, double t, double p, bool inverted) {
        if (empty) {
            bar->setEnabled(false);
            return;
        }
        // The range comes before the value, because Qt clamps a value to the range in force. A
        // view larger than the scene makes p exceed 1 and the maximum negative; Qt then leaves 0
        // as the only legal value.
        bar->setRange(0, utils::RoundToInt((1.0 - p) * kScrollRange));
        bar->setPageStep(utils::RoundToInt(p * kScrollRange));
        bar->setSingleStep(bar->pageStep() / 10);
        // On a flipped axis the bar counts from the scene's other end: with t 0.2 and p 0.25 the
        // value is 0.55, the part of the scene after the view.
        const double v = inverted ? 1.0 - t - p : t;
        bar->setValue(utils::RoundToInt(v * kScrollRange));
        bar->setEnabled(true);
    };
    if (m_horizontalScrollBar != nullptr && m_driveHorizontal) {
        write(m_horizontalScrollBar, empty ? 0.0 : (view.left() - scene.left()) / scene.width(),
              empty ? 0.0 : view.width() / scene.width(), m_sceneWidget->IsHorizontallyFlipped());
    }
    if (m_verticalScrollBar != nullptr && m_driveVertical) {
        write(m_verticalScrollBar, empty ? 0.0 : (view.top() - scene.top()) / scene.height(),
              empty ? 0.0 : view.height() / scene.height(), m_sceneWidget->IsVerticallyFlipped());
    }
}

namespace {

/// The fractions of the scene extent at which a bar's page starts and ends.
std::pair<double, double> ToFractions(const QScrollBar& bar, bool inverted)
{
    // Undoes what UpdateScrollBars writes. With range 0 to 750, page 250 and value 550 on a
    // flipped axis, v is 200 and the total 1000, so the page runs from 0.2 to 0.45 of the scene.
    const double v = inverted ? bar.maximum() - bar.value() : bar.value();
    const double total = static_cast<double>(bar.maximum()) + bar.pageStep() - bar.minimum();
    return {(v - bar.minimum()) / total, (v + bar.pageStep() - bar.minimum()) / total};
}

}  // namespace

// Only the horizontal side of the view rect is taken from the bar; top and height are passed on
// unchanged. Left and width both come from the bar's page, so the width carries the rounding to
// bar units.
void AxisSceneWidget::OnHorizontalScroll()
{
    if (m_updating) {
        return;
    }
    const auto [t1, t2] = ToFractions(*m_horizontalScrollBar, m_sceneWidget->IsHorizontallyFlipped());
    const QRectF& view = m_sceneWidget->GetViewRect();
    const QRectF& scene = m_sceneWidget->GetSceneRect();
    const double x1 = scene.left() + (scene.right() - scene.left()) * t1;
    const double x2 = scene.left() + (scene.right() - scene.left()) * t2;
    m_sceneWidget->SetViewRect(QRectF(x1, view.top(), x2 - x1, view.height()));
}

void AxisSceneWidget::OnVerticalScroll()
{
    if (m_updating) {
        return;
    }
    // Works as in OnHorizontalScroll, but with the vertical flip, and leaves left and width alone.
    const auto [t1, t2] = ToFractions(*m_verticalScrollBar, m_sceneWidget->IsVerticallyFlipped());
    const QRectF& view = m_sceneWidget->GetViewRect();
    const QRectF& scene = m_sceneWidget->GetSceneRect();
    const double y1 = scene.top() + (scene.bottom() - scene.top()) * t1;
    const double y2 = scene.top() + (scene.bottom() - scene.top()) * t2;
    m_sceneWidget->SetViewRect(QRectF(view.left(), y1, view.width(), y2 - y1));
}

void AxisSceneWidget::OnBackgroundRequested(QPainter& painter, const QRect& rect)
{
    // The horizontal grid has to come first: its kept picture contains the background and replaces
    // the pixels in the rect, so a vertical grid drawn earlier would be wiped out. A false result
    // means that nothing was drawn yet.
    if (m_horizontalAxis != nullptr && !DrawKeptGrid(painter, rect)) {
        m_horizontalAxis->DrawGrid(painter, rect);
    }
    if (m_verticalAxis != nullptr) {
        m_verticalAxis->DrawGrid(painter, rect);
    }
}

bool AxisSceneWidget::DrawKeptGrid(QPainter& painter, const QRect& rect)
{
    // The scene widget has just filled the rect with its background: a picture of that fill
    // with the grid over it, copied pixel for pixel onto a raster image of its format, is what
    // drawing the grid there leaves.
    const std::optional<std::uint64_t> generation = m_horizontalAxis->GetGridGeneration();
    const QBrush& background = m_sceneWidget->GetBackgroundBrush();
    const QPaintEngine* engine = painter.paintEngine();
    const QTransform transform = painter.deviceTransform();
    // Each test excludes a case in which copying would differ from drawing. A shift by 10.5
    // pixels, for instance, would put the picture's pixels between those of the target, while a
    // shift by 10 maps them one to one. The null test of the engine stands before the calls on it.
    if (!generation || rect.isEmpty() || background.style() != Qt::SolidPattern || background.color().alpha() != 255 ||
        engine == nullptr || engine->type() != QPaintEngine::Raster || engine->paintDevice() == nullptr ||
        engine->paintDevice()->devType() != QInternal::Image || transform.type() > QTransform::TxTranslate ||
        transform.dx() != std::floor(transform.dx()) || transform.dy() != std::floor(transform.dy()) ||
        painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.backgroundMode() != Qt::TransparentMode) {
        return false;
    }
    // The cast relies on the devType test above, which lets only QImage devices through.
    const auto* device = static_cast<const QImage*>(engine->paintDevice());
    // The key gathers what the picture depends on, so a change in one of these values makes it
    // count as stale.
    const KeptGrid key{m_horizontalAxis, *generation, rect, device->format(), background.color().rgba(),
                       static_cast<int>(painter.renderHints()), painter.font()};
    if (m_keptGrid.isNull() || !(key == m_keptGridKey)) {
        // While a zoom changes the grid in every frame a picture would be drawn, copied and
        // dropped each time: the grid is kept only from the second frame that shows it.
        if (!(key == m_lastGridKey)) {
            m_lastGridKey = key;
            return false;
        }
        m_keptGrid = QImage(rect.size(), key.format);
        m_keptGrid.fill(background.color());
        QPainter kept(&m_keptGrid);
        kept.setRenderHints(painter.renderHints());
        kept.setFont(painter.font());
        // Maps the rect's corner to the picture's origin: for a rect at (40, 30), that point falls
        // on pixel (0, 0), while the axis still draws in the scene widget's coordinates.
        kept.translate(-rect.topLeft());
        m_horizontalAxis->DrawGrid(kept, rect);
        kept.end();
        m_keptGridKey = key;
    }
    painter.save();
    // Source replaces the pixels instead of blending over them, which is right as the picture
    // includes the background fill. The restore brings back SourceOver for the vertical grid that
    // follows.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(rect.topLeft(), m_keptGrid);
    painter.restore();
    return true;
}

void AxisSceneWidget::Render(QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    Render(painter, QRectF(0, 0, device->width(), device->height()),
           m_sceneWidget->GetViewRect(), 1.0);
}

void AxisSceneWidget::Render(QPaintDevice* device)
{
    QPainter painter(device);
    Render(painter);
}

void AxisSceneWidget::Render(QPainter& painter, const QRectF& target, const QRectF& viewRect, double scale)
{
    if (target.width() <= 0.0 || target.height() <= 0.0) {
        return;
    }
    // BeginPrinting sets the state only for a scene widget that does not keep its aspect ratio, so
    // here the frame can take its new size before the view rect is set.
    if (m_printState) {
        // The new size and view rect reach the transform's followers as one change. A rect
        // without positive size leaves the view rect as it was: the screen's one, as after a
        // single Render.
        const bool positive = viewRect.width() > 0.0 && viewRect.height() > 0.0;
        {
            const TransformationHold hold(*m_sceneWidget);
            // Locals are destroyed in reverse order: the limit is back before the hold on
            // transformation changes is released.
            const ViewLimitLift lift(*m_sceneWidget);
            PlaceForTarget(painter, target);
            m_sceneWidget->SetViewRect(positive ? viewRect : m_printState->viewRect);
        }
        RenderParts(painter, target, scale);
        return;
    }
    const ScreenState state = LeaveScreen();
    {
        const ViewLimitLift lift(*m_sceneWidget);
        // The view rect is set before the resize, while the scene widget still has the screen's
        // size, because one that keeps its aspect ratio fits the rect to its current size.
        m_sceneWidget->SetViewRect(viewRect);
        PlaceForTarget(painter, target);
    }
    RenderParts(painter, target, scale);
    ReturnToScreen(state);
}

void AxisSceneWidget::BeginPrinting()
{
    // The depth is counted even when no state is saved, so that the pairs still match. For two
    // nested pairs it runs 1, 2, 1, 0: the state is taken at the first step and returned at the
    // last.
    if (m_printDepth++ == 0 && !m_sceneWidget->GetKeepAspectRatio()) {
        m_printState = LeaveScreen();
    }
}

void AxisSceneWidget::EndPrinting()
{
    ASSERT_MSG(m_printDepth > 0, "m_printDepth > 0");
    if (--m_printDepth == 0 && m_printState) {
        // Copied out and reset first, so that code running during the return already gets the
        // scene widget's own rect from GetScreenViewRect.
        const ScreenState state = *m_printState;
        m_printState.reset();
        ReturnToScreen(state);
    }
}

const QRectF& AxisSceneWidget::GetScreenViewRect() const
{
    // During a print run the reference points into m_printState and is valid only until the
    // outermost EndPrinting resets it.
    return m_printState ? m_printState->viewRect : m_sceneWidget->GetViewRect();
}

AxisSceneWidget::ScreenState AxisSceneWidget::LeaveScreen()
{
    ScreenState state;
    state.geometry = geometry();
    state.viewRect = m_sceneWidget->GetViewRect();
    // isHidden rather than isVisible: a bar in a frame that is not on screen itself is not
    // visible, yet it has not been hidden and must be shown again afterwards.
    state.horizontalBarShown = m_horizontalScrollBar != nullptr && !m_horizontalScrollBar->isHidden();
    state.verticalBarShown = m_verticalScrollBar != nullptr && !m_verticalScrollBar->isHidden();
    if (m_horizontalScrollBar != nullptr) {
        m_horizontalScrollBar->hide();
    }
    if (m_verticalScrollBar != nullptr) {
        m_verticalScrollBar->hide();
    }
    return state;
}

void AxisSceneWidget::ReturnToScreen(const ScreenState& state)
{
    // A bar that was hidden before rendering stays hidden. The bars come back before the geometry
    // does, so the layout for the screen's size reserves their space again.
    if (state.horizontalBarShown) {
        m_horizontalScrollBar->show();
    }
    if (state.verticalBarShown) {
        m_verticalScrollBar->show();
    }
    m_sceneWidget->SetViewRect(state.viewRect);
    setGeometry(state.geometry);
}

void AxisSceneWidget::PlaceForTarget(const QPainter& painter, const QRectF& target)
{
    // The scale says how many painter units one widget pixel covers. With a scale of 6, a target
    // of 6000 by 3000 gives a frame of 1000 by 500, rounded to whole pixels by toRect.
    const QPointF s = GetDevicePixelScale(*this, painter);
    setGeometry(QRectF(target.topLeft(), QSizeF(target.width() / s.x(), target.height() / s.y())).toRect());
    // The layout places the children only when asked; do it now for the rendered size.
    if (layout() != nullptr) {
        layout()->activate();
        layout()->setGeometry(QRect(QPoint(0, 0), size()));
    }
}

void AxisSceneWidget::RenderParts(QPainter& painter, const QRectF& target, double scale)
{
    const QPointF s = GetDevicePixelScale(*this, painter);
    painter.save();
    painter.translate(target.topLeft());
    // The parts ask the scene widget whether they are being printed, so both values are set before
    // the first part is drawn and reset after the last.
    m_sceneWidget->SetPrinting(true);
    m_sceneWidget->SetPrintScale(scale);
    QWidget* const parts[] = {m_corner, m_horizontalAxis, m_verticalAxis, m_sceneWidget};
    for (QWidget* widget : parts) {
        // An axis may be absent and the corner hidden. isHidden lets a frame render that was not
        // shown on screen.
        if (widget == nullptr || widget->isHidden()) {
            continue;
        }
        painter.save();
        // Child positions are in widget pixels and the painter works in the target's units: at a
        // scale of 6, a part at x 50 starts 300 units from the target's left edge.
        painter.translate(widget->x() * s.x(), widget->y() * s.y());
        // Intersecting keeps a clip the caller may have set and stops a part from drawing over its
        // neighbours.
        painter.setClipRect(QRectF(0, 0, widget->width() * s.x(), widget->height() * s.y()), Qt::IntersectClip);
        // The device scales from the screen's resolution to the target's, as a picture played
        // there would.
        PlayThroughDevice device(painter);
        // QWidget and Renderable are unrelated bases, so the cast has to go through the object's
        // real type. A part that does not derive from Renderable would throw std::bad_cast here.
        dynamic_cast<Renderable&>(*widget).Render(&device);
        painter.restore();
    }
    m_sceneWidget->SetPrinting(false);
    m_sceneWidget->SetPrintScale(1.0);
    painter.restore();
}

}  // namespace mw::gui
