// Selection outlines of the scene widget against a reference drawn with plain painter calls,
// item by item, as the widget drew them before repeated outlines were copied: every paint
// setting, item kind and transform gives the same pixels.

#include <functional>
#include <string>
#include <vector>

#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QRegion>

#include <gtest/gtest.h>

#include "gui/foundation/DebugOptions.h"
#include "gui/foundation/Icons.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {
namespace {

// The widget's size in pixels and also the size of the scene rect, so the "one to one" view maps
// one scene unit to one pixel. Some scene cases place their items relative to these edges.
constexpr int kWidth = 240;
constexpr int kHeight = 160;

/// The outlines as plain painter calls: a translucent fill, a white line and a dashed black
/// line per selected item, after its bounding box in bounding-box mode.
void DrawReferenceSelection(QPainter& painter, const SceneWidget& widget)
{
    const QList<QGraphicsItem*> selected = widget.GetScene().selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    // The caller's painter gets its state back at the end; the early return above comes before
    // anything has been changed.
    painter.save();
    const QColor fill = GetHighlightColor(widget.palette(), 0.2);
    QPen dashed(Qt::black);
    dashed.setStyle(Qt::DashLine);
    // True if the painter writes plain, unblended line pixels. Taken once before the loop, which
    // changes neither the engine, the hint nor the composition mode.
    const bool aliasedRaster = painter.paintEngine() != nullptr &&
                               painter.paintEngine()->type() == QPaintEngine::Raster &&
                               !painter.testRenderHint(QPainter::Antialiasing) &&
                               painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    for (const QGraphicsItem* item : selected) {
        // Qt applies the left factor first: item to scene, then scene to widget. Swapping the two
        // would misplace rotated or scaled items.
        const QTransform toWidget = item->sceneTransform() * widget.GetTransform();
        if (IsShowBoundingBoxes()) {
            const QRectF box = toWidget.mapRect(item->boundingRect());
            // The colour depends on the box alone, so a box keeps it from one paint to the next.
            // The shifts keep equal values from cancelling out: with x and y both 5, two unshifted
            // hashes would combine to 0.
            const std::size_t hash = std::hash<double>()(box.x()) ^ (std::hash<double>()(box.y()) << 1) ^
                                     (std::hash<double>()(box.width()) << 2) ^ (std::hash<double>()(box.height()) << 3);
            static const Qt::GlobalColor colors[] = {Qt::red, Qt::green, Qt::blue};
            painter.setPen(colors[hash % 3]);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
        QPainterPath outline = toWidget.map(item->shape());
        // Closes the last subpath, so that the lines drawn along it also run back to its start.
        outline.closeSubpath();
        // The default pen is a solid black line of width 1. In the aliased case the white line
        // below covers exactly the same pixels, so the black one can be left out. With
        // antialiasing or another composition mode it would still show through, so it is drawn.
        painter.setPen(aliasedRaster ? QPen(Qt::NoPen) : QPen());
        painter.setBrush(fill);
        painter.drawPath(outline);
        // Stays at 1.0 for the rest of the loop. With a painter at 0.5, the first item's fill is
        // drawn at 0.5 and the second item's at 1.0, which makes the order of the items matter.
        painter.setOpacity(1.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::white);
        painter.drawPath(outline);
        // Drawn over the white line, so white shows in the gaps and the outline can be seen on
        // dark and light ground alike.
        painter.setPen(dashed);
        painter.drawPath(outline);
    }
    painter.restore();
}

/// A scene widget whose paint events draw either its own outlines or the reference ones.
class ReferenceWidget : public SceneWidget {
public:
    using SceneWidget::SceneWidget;
    // Looked at by paintEvent() only; direct calls choose between Render() and RenderReference()
    // themselves.
    bool reference = false;

    /// Paints like Render(QPainter&), with the reference outlines.
    void RenderReference(QPainter& painter)
    {
        // Printing mode leaves the selection outlines out. The widget's own code thus draws
        // everything else in both pictures, and a difference can only come from the outlines.
        SetPrinting(true);
        Render(painter);
        SetPrinting(false);
        DrawReferenceSelection(painter, *this);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!reference) {
            SceneWidget::paintEvent(event);
            return;
        }
        // While QWidget::render() runs, Qt redirects a painter opened on the widget to the target
        // image, so this also serves the offset and region cases.
        QPainter painter(this);
        RenderReference(painter);
    }
};

/// Selected items of one kind; most shapes recur at whole and fractional offsets.
struct SceneCase {
    // The name appears in failure messages. The function receives an empty scene and has to leave
    // at least one item selected in it.
    const char* name;
    std::function<void(QGraphicsScene&)> fill;
};

QGraphicsItem* Selected(QGraphicsItem* item)
{
    // The flag must come first, as setSelected() has no effect on an item that is not selectable.
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    item->setSelected(true);
    return item;
}

// One cubic curve, one straight line and one quadratic curve, ending at the starting point, so
// closing the outline adds no further line.
QPainterPath CurvedPath()
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(12, -9, 21, 17, 30, 4);
    path.lineTo(18, 22);
    path.quadTo(4, 16, 0, 0);
    return path;
}

const std::vector<SceneCase>& SceneCases()
{
    static const std::vector<SceneCase> cases = {
        {"grid of equal rects",
         [](QGraphicsScene& scene) {
             // Twenty columns and six rows at whole offsets: number 45 is in column 5 and row 2,
             // at x 60 and y 52. The outlines are equal except for their place, and the hue, from
             // 0 to 357, gives each rect its own fill.
             for (int i = 0; i < 120; ++i) {
                 Selected(scene.addRect(QRectF((i % 20) * 12.0, (i / 20) * 16.0 + 20.0, 10.0, 12.0), QPen(),
                                        QColor::fromHsv(i * 3, 160, 220)));
             }
         }},
        {"rects at fractional and whole offsets",
         [](QGraphicsScene& scene) {
             for (int i = 0; i < 60; ++i) {
                 // The x offset always has the fraction 0.25, while y alternates between whole and
                 // half values as i % 7 goes up.
                 Selected(scene.addRect(QRectF(i * 3.0 + 0.25, 10.0 + (i % 7) * 17.5, 9.5, 7.75)));
                 // Steps of 3.7 run through ten different fractions and then start over: 3.7, 7.4
                 // and so on up to 37.0. Equal outlines thus recur both at matching and at
                 // differing subpixel positions.
                 Selected(scene.addRect(QRectF(i * 3.7, 90.0 + (i % 5) * 11.0, 6.0, 5.0), QPen(Qt::blue, 0.0)));
             }
         }},
        {"rotated, curved and polygonal shapes",
         [](QGraphicsScene& scene) {
             for (int i = 0; i < 24; ++i) {
                 auto* rect = Selected(scene.addRect(QRectF(0, 0, 14, 9), QPen(Qt::darkGreen, 2.0), Qt::yellow));
                 rect->setPos((i % 8) * 29.0 + 6.0, (i / 8) * 45.0 + 8.0);
                 // The first twelve share one angle and so one outline. The others each have their
                 // own, from 36 degrees at 12 to 41.5 at 23, and mix shapes that recur with shapes
                 // that do not.
                 rect->setRotation(i < 12 ? 30.0 : 30.0 + i * 0.5);
                 auto* ellipse = Selected(scene.addEllipse(QRectF(0, 0, 17, 11), QPen(Qt::red, 1.0), Qt::cyan));
                 // Every second ellipse sits half a unit lower, so the same shape falls
                 // differently on the pixel grid.
                 ellipse->setPos((i % 8) * 29.0 + 14.0, (i / 8) * 45.0 + 25.0 + (i % 2) * 0.5);
                 auto* polygon = Selected(scene.addPolygon(QPolygonF({{0, 0}, {13, 3}, {7, 15}, {2, 9}}),
                                                           QPen(Qt::NoPen), Qt::magenta));
                 polygon->setPos((i % 8) * 29.0 + 2.0, (i / 8) * 45.0 + 33.0);
                 auto* path = Selected(scene.addPath(CurvedPath(), QPen(Qt::black, 1.5), Qt::green));
                 path->setPos((i % 8) * 29.0 + 10.0, (i / 8) * 45.0 + 2.0);
                 path->setScale(i % 3 == 0 ? 0.75 : 1.0);
             }
         }},
        {"overlapping rects",
         [](QGraphicsScene& scene) {
             for (int i = 0; i < 50; ++i) {
                 // A step of 3 against a width of 40 makes neighbours overlap heavily, so the
                 // pixels depend on the order in which fills and lines are drawn.
                 Selected(scene.addRect(QRectF(20.0 + i * 3.0, 20.0 + (i % 9) * 4.0, 40.0, 30.0), QPen(),
                                        QColor(200, 100, 40, 120)));
             }
         }},
        {"rects across and beyond the edges",
         [](QGraphicsScene& scene) {
             for (int i = 0; i < 40; ++i) {
                 // The first four rows straddle the top, bottom, left and right edges, and some of
                 // their rects lie wholly outside. The top row, for one, reaches from y -6 to 6.
                 Selected(scene.addRect(QRectF(-30.0 + i * 8.0, -6.0, 16.0, 12.0)));
                 Selected(scene.addRect(QRectF(-30.0 + i * 8.0, kHeight - 5.0, 16.0, 12.0)));
                 Selected(scene.addRect(QRectF(-9.0, i * 5.0, 11.0, 4.0)));
                 Selected(scene.addRect(QRectF(kWidth - 2.5, i * 5.0, 11.0, 4.0)));
                 // Wholly beyond the top right corner of the scene rect, so nothing of these may
                 // appear in the one to one view.
                 Selected(scene.addRect(QRectF(kWidth + 3.0 + i, -40.0 - i, 10.0, 10.0)));
             }
         }},
        {"large rects",
         [](QGraphicsScene& scene) {
             for (int i = 0; i < 4; ++i) {
                 // Larger than the widget in both directions, so only parts of the outlines cross
                 // it. The last one starts at x 60 and y -10, which leaves just its left edge in
                 // view at one to one.
                 Selected(scene.addRect(QRectF(-60.0 + i * 40.0, -40.0 + i * 10.0, 300.0, 230.0), QPen(Qt::gray, 3.0)));
             }
         }},
    };
    return cases;
}

/// How the scene rect maps onto the widget.
struct ViewCase {
    // The view rect is the part of the scene that fills the widget; the flips mirror it.
    const char* name;
    QRectF viewRect;
    bool flipX;
    bool flipY;
};

// The scaled view shows about 174 by 121 units on 240 by 160 pixels, so items at whole scene
// offsets land on fractional pixels.
const ViewCase kViews[] = {
    {"one to one", QRectF(0, 0, kWidth, kHeight), false, false},
    {"scaled", QRectF(3.3, 1.7, 173.9, 121.3), false, false},
    {"flipped", QRectF(0, 0, kWidth, kHeight), true, true},
};

/// How the widget is painted.
struct PaintCase {
    // Painter renders straight into the image, Picture records the calls and replays them, and
    // Widget goes through QWidget::render() and thus paintEvent().
    enum class Kind { Painter, Widget, Picture };
    const char* name;
    Kind kind;
    QImage::Format format;
    /// For the painter and the picture: the painter's state before the widget renders.
    std::function<void(QPainter&)> setUp;
    /// For QWidget::render: where the widget goes in the image, and the part of it painted.
    QPoint offset;
    QRegion region;
};

// Does nothing but is not empty: Paint() calls the set-up unconditionally for painters and
// pictures, and calling an empty std::function throws. The widget cases can pass nullptr because
// theirs is never called.
void NoSetUp(QPainter&) {}

const std::vector<PaintCase>& PaintCases()
{
    using Kind = PaintCase::Kind;
    // Each case mainly varies one thing: pixel format, translation, transform, clip, blending or
    // route to the image. The antialiased, multiply and picture cases are the ones where the
    // reference draws the extra black line; a picture's paint engine is not a raster one.
    static const std::vector<PaintCase> cases = {
        {"premultiplied image", Kind::Painter, QImage::Format_ARGB32_Premultiplied, NoSetUp, {}, {}},
        {"rgb32 image", Kind::Painter, QImage::Format_RGB32, NoSetUp, {}, {}},
        {"argb32 image", Kind::Painter, QImage::Format_ARGB32, NoSetUp, {}, {}},
        {"rgb16 image", Kind::Painter, QImage::Format_RGB16, NoSetUp, {}, {}},
        {"whole-pixel translation", Kind::Painter, QImage::Format_ARGB32_Premultiplied,
         [](QPainter& painter) { painter.translate(7, 13); }, {}, {}},
        {"negative translation", Kind::Painter, QImage::Format_RGB32,
         [](QPainter& painter) { painter.translate(-11, -4); }, {}, {}},
        {"fractional translation", Kind::Painter, QImage::Format_ARGB32_Premultiplied,
         [](QPainter& painter) { painter.translate(0.5, 0.25); }, {}, {}},
        {"scaled painter", Kind::Painter, QImage::Format_ARGB32_Premultiplied,
         [](QPainter& painter) { painter.scale(1.5, 1.5); }, {}, {}},
        {"rotated painter", Kind::Painter, QImage::Format_ARGB32_Premultiplied,
         [](QPainter& painter) { painter.rotate(3.0); }, {}, {}},
        {"clip rect", Kind::Painter, QImage::Format_ARGB32_Premultiplied,
         [](QPainter& painter) { painter.setClipRect(QRect(31, 17, 97, 83)); }, {}, {}},
        {"antialiased", Kind::Painter, QImage::Format_ARGB32_Premultiplied,
         [](QPainter& painter) { painter.setRenderHint(QPainter::Antialiasing); }, {}, {}},
        {"half opacity", Kind::Painter, QImage::Format_ARGB32_Premultiplied,
         [](QPainter& painter) { painter.setOpacity(0.5); }, {}, {}},
        {"multiply", Kind::Painter, QImage::Format_ARGB32_Premultiplied,
         [](QPainter& painter) { painter.setCompositionMode(QPainter::CompositionMode_Multiply); }, {}, {}},
        {"picture", Kind::Picture, QImage::Format_ARGB32_Premultiplied, NoSetUp, {}, {}},
        {"widget render at an offset", Kind::Widget, QImage::Format_ARGB32_Premultiplied, nullptr, QPoint(9, 5),
         QRegion(0, 0, kWidth, kHeight)},
        {"widget render of two areas", Kind::Widget, QImage::Format_RGB32, nullptr, QPoint(3, 2),
         QRegion(10, 12, 101, 63) + QRegion(140, 70, 61, 80)},
    };
    return cases;
}

QImage Paint(ReferenceWidget& widget, const PaintCase& paint, bool reference)
{
    // The extra 24 pixels leave room for translated and offset painting and show anything drawn
    // beyond the widget. The fill is neither black nor white, so stray lines of both colours stand
    // out.
    QImage image(kWidth + 24, kHeight + 24, paint.format);
    image.fill(QColor(70, 130, 180));
    switch (paint.kind) {
    case PaintCase::Kind::Painter: {
        QPainter painter(&image);
        paint.setUp(painter);
        reference ? widget.RenderReference(painter) : widget.Render(painter);
        break;
    }
    case PaintCase::Kind::Picture: {
        QPicture picture;
        {
            // The inner block ends the recording painter before the picture is replayed.
            QPainter painter(&picture);
            paint.setUp(painter);
            reference ? widget.RenderReference(painter) : widget.Render(painter);
        }
        QPainter painter(&image);
        picture.play(&painter);
        break;
    }
    case PaintCase::Kind::Widget:
        widget.reference = reference;
        widget.render(&image, paint.offset, paint.region);
        // Switched back at once, so the next paint event draws the widget's own outlines again.
        widget.reference = false;
        break;
    }
    return image;
}

// Both images must have the same size, as the coordinates come from the first one. The number of
// differing pixels tells more in a failure than a plain yes or no.
int CountDifferences(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

/// The scene lists its selected items in an order that changes from one call to the next;
/// touching outlines then overlap differently, and the first item is the one filled at the
/// painter's opacity. Selecting the items anew in one order gives each paint the same list.
void Reselect(QGraphicsScene& scene, const QList<QGraphicsItem*>& items)
{
    // Selecting an item that is already selected does nothing, so without clearing first the old
    // order would stay.
    scene.clearSelection();
    for (QGraphicsItem* item : items) {
        item->setSelected(true);
    }
}

// The parameter is the bounding-box mode. That setting is global, so the value found is stored and
// put back, which keeps other tests unaffected.
class SceneWidgetSelectionTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        m_boundingBoxes = IsShowBoundingBoxes();
        SetShowBoundingBoxes(GetParam());
    }
    void TearDown() override { SetShowBoundingBoxes(m_boundingBoxes); }

private:
    bool m_boundingBoxes = false;
};

TEST_P(SceneWidgetSelectionTest, OutlinesArePaintedAsThePlainDrawingPaintsThem)
{
    for (const SceneCase& sceneCase : SceneCases()) {
        for (const ViewCase& view : kViews) {
            // Declared before the widget, which refers to it, so the scene is destroyed last.
            QGraphicsScene scene;
            sceneCase.fill(scene);
            ReferenceWidget widget(scene, nullptr);
            widget.resize(kWidth, kHeight);
            widget.SetSceneRect(QRectF(0, 0, kWidth, kHeight));
            widget.SetViewRect(view.viewRect);
            widget.SetHorizontallyFlipped(view.flipX);
            widget.SetVerticallyFlipped(view.flipY);
            // The background differs from place to place, so an outline copied together with the
            // ground beneath it would show up as wrong pixels.
            QLinearGradient gradient(0, 0, kWidth, kHeight);
            gradient.setColorAt(0.0, QColor(250, 240, 200));
            gradient.setColorAt(1.0, QColor(40, 60, 90));
            widget.SetBackgroundBrush(gradient);
            // Taken once and used for every reselection below, so both pictures of a pair are
            // painted with the items selected in the same order.
            const QList<QGraphicsItem*> items = scene.items(Qt::AscendingOrder);
            // With nothing selected, both pictures would lack outlines and match without proving
            // anything.
            ASSERT_FALSE(scene.selectedItems().isEmpty());
            // The outlines show at all.
            QImage printed(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
            QImage outlined = printed;
            // The first picture is rendered in printing mode and so without outlines, the second
            // with them.
            widget.SetPrinting(true);
            widget.Render(&printed);
            widget.SetPrinting(false);
            widget.Render(&outlined);
            EXPECT_NE(printed, outlined) << sceneCase.name << ", " << view.name;
            for (const PaintCase& paint : PaintCases()) {
                Reselect(scene, items);
                const QImage painted = Paint(widget, paint, false);
                Reselect(scene, items);
                const QImage expected = Paint(widget, paint, true);
                // Stops the test here if the sizes differ, because the count below reads both
                // images at the same coordinates.
                ASSERT_EQ(painted.size(), expected.size());
                EXPECT_EQ(CountDifferences(painted, expected), 0)
                    << sceneCase.name << ", " << view.name << ", " << paint.name;
            }
        }
    }
}

// Runs all combinations of scene, view and paint case twice, without and with bounding boxes. The
// function turns the parameter into a readable ending for the test's name.
INSTANTIATE_TEST_SUITE_P(BoundingBoxes, SceneWidgetSelectionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& shown) { return shown.param ? "Shown" : "Hidden"; });

}  // namespace
}  // namespace mw::gui
