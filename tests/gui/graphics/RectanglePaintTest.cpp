// A paint of the scene widget with rectangle items, their handles and the selection
// outlines, compared pixel for pixel with the same frame drawn by one painter call per
// rect, per handle and per outline pass, in the plain scene and in the graphical view's.

#include <memory>
#include <ostream>
#include <vector>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/project/Project.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalScene.h"
#include "gui/graphics/RectangleGraphicsItem.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

// One set of inputs for the test. The same values go to the scene widget and to the reference
// frame of PaintPlainly, so a new field has to be applied on both sides or the two frames drift
// apart.
struct PaintCase {
    // Becomes the last part of the generated test name, so gtest needs it unique within the suite
    // and made of letters, digits or underscores.
    const char* name;
    // The part of the scene to show, in scene units. The widget is 240 by 160 pixels, so the full
    // scene of 24 by 16 comes to ten pixels per unit.
    QRectF viewRect;
    bool horizontallyFlipped;
    bool verticallyFlipped;
    bool selected;
    // Counted in pixels, whatever the zoom, because PaintPlainly maps the rect before it strokes
    // it. Zero is Qt's cosmetic pen, one pixel wide.
    double penWidth;
    QRgb pen;
    QRgb brush;
    // The hint that the painter arrives with. Rects switch antialiasing on and handles switch it
    // off for themselves, so this value shows in the selection outlines.
    bool antialiasedPainter;
};

// gtest finds this by argument-dependent lookup and prints the case's name in a failure, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const PaintCase& c, std::ostream* os)
{
    *os << c.name;
}

/// One rectangle of the scene; the case gives its pen and brush.
struct ItemSpec {
    // May have a negative width or height: QRectF(14.9, 9.6, -3.45, -4.2) runs from left 14.9 to
    // right 11.45 and from top 9.6 to bottom 5.4. MakeRectangles passes the four edges on in that
    // reversed order.
    QRectF rect;
    double opacity = 1.0;
    // Set on the rectangle object. The item of a locked rectangle is not selectable, which the
    // count of four selected items in ExpectPlainFrame relies on.
    bool locked = false;
    // Set on the graphics item with setVisible, not on the rectangle object.
    bool hidden = false;
};

const QColor kBackground(200, 220, 240);

/// Fractional corners, overlaps, a rect dragged right to left, one so small that its handles
/// overlap one another, a locked one, a translucent one and a hidden one.
const std::vector<ItemSpec>& GetItemSpecs()
{
    // The position in this list ties everything together: ExpectPlainFrame reads `hidden` by the
    // same index as the rectangle and picks the items to select by index. An entry inserted in the
    // middle shifts both, so new ones belong at the end.
    static const std::vector<ItemSpec> specs = {
        {QRectF(1.13, 1.27, 5.5, 3.35)},
        {QRectF(4.4, 2.05, 6.0, 4.7)},
        {QRectF(14.9, 9.6, -3.45, -4.2)},
        {QRectF(2.0, 9.0, 4.0, 3.0), 1.0, true},
        {QRectF(17.3, 3.3, 0.12, 0.1)},
        {QRectF(18.45, 11.55, 3.1, 2.35), 0.5},
        {QRectF(8.2, 11.1, 5.0, 2.0), 1.0, false, true},
        {QRectF(7.7, 12.3, 2.6, 3.1)},
    };
    return specs;
}

/// The frame as the items and the scene widget draw it, one call at a time, in stacking order.
QImage PaintPlainly(const SceneWidget& widget, const std::vector<RectangleGraphicsItem*>& items, const PaintCase& c)
{
    // The same size and pixel format as in RenderFrame, so that both frames round their blending
    // alike and can be compared for equality.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, c.antialiasedPainter);
    painter.fillRect(widget.rect(), kBackground);
    const QTransform& transform = widget.GetTransform();
    for (const RectangleGraphicsItem* item : items) {
        if (!item->isVisible()) {
            continue;
        }
        // Holds the opacity, and the handles' pen, composition mode and transform. The matching
        // restore keeps them from reaching the next item and the outlines, which are drawn at full
        // opacity in widget pixels.
        painter.save();
        painter.setOpacity(item->effectiveOpacity());
        painter.save();
        painter.setPen(
            QPen(QBrush(ToQColor(c.pen, true)), c.penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(ToQColor(c.brush, true));
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Mapped to pixels here, with the painter's own transform left alone, so a pen of width 2
        // stays two pixels wide in a zoomed or flipped view.
        const QRectF r = transform.mapRect(item->GetRectangle());
        painter.drawRects(&r, 1);
        painter.restore();
        if (item->isSelected()) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(
                QPen(QBrush(Qt::black, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            // Xor is the Porter-Duff mode here: an opaque black line on an opaque background takes
            // the alpha from 255 to 0, and a second handle crossing the same pixel brings it back
            // to 255. Overlapping handles therefore have to be drawn one after another, as for the
            // tiny rect of 0.12 by 0.1.
            painter.setCompositionMode(QPainter::CompositionMode_Xor);
            // The handles are given in scene units, unlike the rect above. The pen of width 0 is
            // cosmetic and keeps to one pixel under the scale.
            painter.setTransform(transform);
            for (const QRectF& handle : item->GetHandles()) {
                painter.drawRects(&handle, 1);
            }
        }
        painter.restore();
    }
    // The outlines come after the loop over the items, so they lie on top of the whole scene, even
    // where a later unselected rect covers a selected one.
    const QColor fill = GetHighlightColor(widget.palette(), 0.2);
    QPen dashed(Qt::black);
    dashed.setStyle(Qt::DashLine);
    // Qt promises no particular order for this list. The reference takes it from the very scene
    // that the widget draws, since crossing outlines show which was painted last.
    for (const QGraphicsItem* item : widget.GetScene().selectedItems()) {
        // Qt multiplies from left to right: first item to scene, then scene to pixels.
        QPainterPath outline = (item->sceneTransform() * transform).map(item->shape());
        outline.closeSubpath();
        // Three passes: the fill with a solid black line, a white line over it, then black dashes,
        // with white left in the gaps. The first line matters even though the white one covers it,
        // because with antialiasing the partly covered pixels keep some of the black.
        painter.setPen(QPen());
        painter.setBrush(fill);
        painter.drawPath(outline);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::white);
        painter.drawPath(outline);
        painter.setPen(dashed);
        painter.drawPath(outline);
    }
    return image;
}

/// What the scene widget paints into an image of its size.
QImage RenderFrame(SceneWidget& widget, bool antialiased)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    widget.Render(painter);
    return image;
}

// Compares all four channels, alpha included, and expects two images of one size. A count rather
// than a yes or no lets the failure message tell a stray pixel from a wrong frame.
int CountDifferentPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// Each test makes its rectangle objects once in the project and then shows them through fresh
// items and a fresh widget in each kind of scene, so the scene's class is the one thing that
// differs between the two runs.
class RectanglePaintTest : public test::GuiTest, public ::testing::WithParamInterface<PaintCase> {
protected:
    /// The case's rectangle objects, made once for both scenes.
    std::vector<presentation::Rectangle*> MakeRectangles()
    {
        const PaintCase& c = GetParam();
        presentation::ViewSettings& settings = *presentation::FindSettings(Project())->massCurveViewSettings();
        std::vector<presentation::Rectangle*> rectangles;
        InTransaction([&] {
            for (const ItemSpec& spec : GetItemSpecs()) {
                // right() is left plus width, so a spec with a negative width gives a right edge
                // smaller than its left one.
                const QRectF& r = spec.rect;
                auto* rectangle = domain::AnnounceCreated(
                    new presentation::Rectangle(r.left(), r.top(), r.right(), r.bottom(), settings));
                rectangle->strokeWidth.Set(c.penWidth);
                rectangle->strokeColor.Set(serialization::Color(c.pen));
                rectangle->color.Set(serialization::Color(c.brush));
                rectangle->opacity.Set(spec.opacity);
                rectangle->locked.Set(spec.locked);
                rectangles.push_back(rectangle);
            }
        });
        return rectangles;
    }

    // Builds the widget and the items for one scene, compares its frame with PaintPlainly and
    // removes the items again. It returns void because ASSERT_EQ needs that.
    void ExpectPlainFrame(QGraphicsScene& scene, const std::vector<presentation::Rectangle*>& rectangles)
    {
        const PaintCase& c = GetParam();
        SceneWidget widget(scene, nullptr);
        widget.resize(240, 160);
        widget.SetSceneRect(QRectF(0.0, 0.0, 24.0, 16.0));
        widget.SetViewRect(c.viewRect);
        widget.SetHorizontallyFlipped(c.horizontallyFlipped);
        widget.SetVerticallyFlipped(c.verticallyFlipped);
        widget.SetBackgroundBrush(kBackground);
        std::vector<RectangleGraphicsItem*> items;
        for (std::size_t i = 0; i < rectangles.size(); ++i) {
            // Items of equal z value stack in the order they are added, and PaintPlainly walks
            // `items` in that same order.
            auto* item = new RectangleGraphicsItem(rectangles[i], &widget, nullptr);
            item->setVisible(!GetItemSpecs()[i].hidden);
            scene.addItem(item);
            items.push_back(item);
        }
        if (c.selected) {
            // Runs of unselected items between the selected ones.
            for (const std::size_t i : {0U, 2U, 3U, 4U, 5U}) {
                // Index 3 is the locked rectangle, whose item lacks the flag. Five are tried, so
                // four end up selected.
                if (items[i]->flags().testFlag(QGraphicsItem::ItemIsSelectable)) {
                    widget.SetItemSelected(*items[i], true);
                }
            }
            ASSERT_EQ(widget.GetSelectedItems().size(), 4);
        }

        EXPECT_EQ(CountDifferentPixels(RenderFrame(widget, c.antialiasedPainter), PaintPlainly(widget, items, c)), 0);
        // The items were given a pointer to the widget, which is local to this method, while the
        // scene belongs to the caller. They are deleted here, before the widget goes away.
        qDeleteAll(items);
    }
};

// The plain QGraphicsScene shows that the widget and the items match the reference by themselves,
// so a failure in the second block alone points at GraphicalScene.
TEST_P(RectanglePaintTest, TheFrameMatchesOneCallPerRectHandleAndOutline)
{
    const std::vector<presentation::Rectangle*> rectangles = MakeRectangles();
    {
        SCOPED_TRACE("plain scene");
        QGraphicsScene scene;
        ExpectPlainFrame(scene, rectangles);
    }
    {
        SCOPED_TRACE("graphical view's scene");
        GraphicalScene scene;
        ExpectPlainFrame(scene, rectangles);
    }
}

// QRgb is 0xAARRGGBB. The translucent red has alpha 0x5A, 90 of 255 or about 35 percent, and the
// blue 0x8C, 140 of 255 or about 55 percent, so overlaps show the order of painting.
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kTranslucentRed = 0x5AFF0000u;
constexpr QRgb kTranslucentBlue = 0x8C0000FFu;

// Between them the cases vary zoom, flips, pen width, translucency and the painter's hint.
// ZoomedOut puts 90 units on 240 pixels, about 2.7 pixels per unit, where the smallest rect is
// less than a pixel wide. The function at the end takes the test's name from the case.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectanglePaintTest,
    ::testing::Values(
        PaintCase{"WholeScene", QRectF(0.0, 0.0, 24.0, 16.0), false, false, false, 0.0, kBlack, kWhite, false},
        PaintCase{"WholeSceneSelected", QRectF(0.0, 0.0, 24.0, 16.0), false, false, true, 0.0, kBlack, kWhite, false},
        PaintCase{"ZoomedIn", QRectF(3.7, 1.9, 9.3, 6.1), false, false, true, 1.0, kBlack, kWhite, false},
        PaintCase{"ZoomedOut", QRectF(-30.0, -20.0, 90.0, 61.0), false, false, true, 0.0, kBlack, kWhite, false},
        PaintCase{"FlippedHorizontally", QRectF(0.0, 0.0, 24.0, 16.0), true, false, true, 1.0, kBlack, kWhite,
                  false},
        PaintCase{"FlippedBothWays", QRectF(1.5, 0.5, 20.0, 13.0), true, true, true, 2.0, kBlack, kTranslucentRed,
                  false},
        PaintCase{"WidePenTranslucent", QRectF(0.3, 0.2, 23.0, 15.7), false, true, true, 2.0, kTranslucentBlue,
                  kTranslucentRed, false},
        PaintCase{"AntialiasedPainter", QRectF(0.0, 0.0, 24.0, 16.0), false, false, true, 0.0, kBlack,
                  kTranslucentRed, true}),
    [](const ::testing::TestParamInfo<PaintCase>& param) { return std::string(param.param.name); });

/// A rectangle scene whose items the scene must draw one by one among those it may draw in
/// runs: an item with an effect, one with a child, one clipped to its shape, one of another
/// class and a fully transparent one, each overlapping its neighbours.
void FillMixedScene(QGraphicsScene& scene, SceneWidget& widget)
{
    widget.resize(240, 160);
    widget.SetSceneRect(QRectF(0.0, 0.0, 24.0, 16.0));
    widget.SetBackgroundBrush(kBackground);
    // These items are made from a bare rect without a rectangle object of the project. The scene
    // owns them once they are added.
    const auto add = [&](const QRectF& rect) {
        auto* item = new RectangleGraphicsItem(rect, &widget, nullptr);
        scene.addItem(item);
        return item;
    };
    // Neighbours overlap: the first spans x 0.7 to 3.15 and y 0.6 to 2.7, the second starts at x
    // 2.6 and y 1.9. Plain rects like these, before and after the special items, give the scene
    // long runs to draw.
    for (int i = 0; i < 12; ++i) {
        add(QRectF(0.7 + i * 1.9, 0.6 + (i % 3) * 1.3, 2.45, 2.1));
    }
    add(QRectF(1.1, 4.2, 4.0, 3.0))->SetOpacity(0.3);
    add(QRectF(3.3, 5.1, 4.0, 3.0));
    RectangleGraphicsItem* parent = add(QRectF(6.2, 4.4, 4.0, 3.0));
    // Enters the scene through its parent, without addItem. It reaches to x 10.9, past the
    // parent's 10.2 and under the next rect, which starts at 9.6, so it must be painted with its
    // parent and before that rect.
    auto* child = new RectangleGraphicsItem(QRectF(7.9, 5.3, 3.0, 3.3), &widget, parent);
    child->UpdateGeometry();
    add(QRectF(9.6, 6.1, 3.0, 2.0));
    RectangleGraphicsItem* clipped = add(QRectF(12.2, 4.3, 3.0, 3.0));
    clipped->setFlag(QGraphicsItem::ItemClipsToShape, true);
    add(QRectF(13.9, 5.6, 3.0, 2.0));
    // A stock Qt item with a translucent brush: the rect below it has to be there already when it
    // is painted, and the next rect has to come after it.
    auto* other = new QGraphicsRectItem(QRectF(15.5, 4.9, 3.0, 3.0));
    other->setBrush(QColor(30, 140, 60, 160));
    scene.addItem(other);
    add(QRectF(16.8, 5.2, 3.0, 2.0));
    // Set through Qt's own setOpacity, in contrast to SetOpacity above. At zero the item adds no
    // pixels, but it still stands between two visible neighbours in the stacking order.
    add(QRectF(18.1, 4.1, 3.0, 3.0))->setOpacity(0.0);
    add(QRectF(19.0, 5.0, 3.0, 2.0));
    for (int i = 0; i < 10; ++i) {
        add(QRectF(0.4 + i * 2.2, 9.5 + (i % 2) * 1.7, 2.9, 2.6));
    }
}

// Here the reference is the plain scene's own frame, not PaintPlainly, which knows neither
// children nor clipping nor other classes. Both widgets are set up by the same function, so the
// scene's class is again the one difference.
TEST(GraphicalSceneTest, DrawsWhatThePlainSceneDrawsAroundItemsItMustLeaveToIt)
{
    QGraphicsScene plainScene;
    SceneWidget plainWidget(plainScene, nullptr);
    FillMixedScene(plainScene, plainWidget);
    GraphicalScene scene;
    SceneWidget widget(scene, nullptr);
    FillMixedScene(scene, widget);
    for (const bool antialiased : {false, true}) {
        EXPECT_EQ(CountDifferentPixels(RenderFrame(widget, antialiased), RenderFrame(plainWidget, antialiased)), 0)
            << "antialiased painter " << antialiased;
    }
}

}  // namespace
}  // namespace mw::gui
