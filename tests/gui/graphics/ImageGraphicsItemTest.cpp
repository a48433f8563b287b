/*
 * Checks how an image item maps picture coordinates to scene coordinates, and when it draws from a
 * pixmap or from a renderer. The inputs are small pictures generated in memory, so expected points
 * can be worked out by hand. The fixture owns a shown view; its helpers create an image object in
 * one transaction, change it in a second, and only then build the item, which therefore starts
 * from the final values. The tests then compare mapped points, object values after a commit, or
 * pixels grabbed from the widget.
 */
#include <cmath>
#include <stdexcept>

#include <QBuffer>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "gui/document/Document.h"
#include "gui/graphics/ImageGraphicsItem.h"
#include "gui/rendering/RenderManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/Image.h"

namespace mw::gui {
namespace {

using test::TestGraphicalView;

/// A 40 x 20 picture: red on the left half, blue on the right.
QByteArray MakePng()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is saved below.
    QPainter(&image).fillRect(20, 0, 20, 20, Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// One page of 200 x 100 points.
QByteArray MakePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block ends the painter first and the writer second, which completes the PDF in the
        // buffer before the bytes are returned. Starting a painter without drawing anything is
        // enough to get one blank page.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
        QPainter painter(&writer);
    }
    return bytes;
}

// The tolerance is absolute and per axis, so it also works where the expected coordinate is zero,
// as after a quarter turn, when rounding may leave a tiny remainder.
bool Near(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

class ImageGraphicsItemTest : public test::GuiTest {
protected:
    ImageGraphicsItemTest()
    {
        m_view.resize(420, 420);
        m_view.show();
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. A failure is recorded and the set-up carries on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.Refresh();
        // The widest view rectangle used below, 1000 x 1000 from (-500, -500), lies inside this
        // area.
        Scene().SetMaximumRect(QRectF(-1000.0, -1000.0, 2000.0, 2000.0));
        Scene().SetViewRect(QRectF(0.0, 0.0, 200.0, 200.0));
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }

    presentation::Image& AddImage(const QByteArray& bytes)
    {
        presentation::Image* image = nullptr;
        // The pointer is filled in through the captured reference and dereferenced afterwards, so
        // InTransaction has to run the lambda before it returns.
        InTransaction([&] {
            image = new presentation::Image(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                            static_cast<std::size_t>(bytes.size()), *m_view.GetViewSettings());
            image->NotifyCreated();
        });
        return *image;
    }

    /// The item of the image, made after `setUp` changed the object.
    template <class F>
    ImageGraphicsItem& MakeItem(F&& setUp, bool imageSpace = false)
    {
        presentation::Image& image = AddImage(MakePng());
        InTransaction([&] { setUp(image); });
        auto* item = new ImageGraphicsItem(&image, &Scene(), imageSpace, nullptr);
        // The scene takes ownership of the item, so the tests use the returned reference and never
        // delete it.
        m_view.GetScene().addItem(item);
        return *item;
    }

    TestGraphicalView m_view{1};
};

TEST_F(ImageGraphicsItemTest, UnpinnedImageStaysAtItsOwnCoordinatesWithOnlyTheMirroring)
{
    ImageGraphicsItem& plain = MakeItem([](presentation::Image&) {});
    EXPECT_EQ(plain.GetImageRect(), QRectF(0, 0, 40, 20));
    EXPECT_TRUE(plain.transform().isIdentity());
    ImageGraphicsItem& mirrored = MakeItem([](presentation::Image& image) {
        // Mirroring a 40 wide picture gives x' = 40 - x, so (0, 0) lands on (40, 0) and (40, 20)
        // on (0, 20). The two equal world x values must not add a shift of 5.
        image.invertX.Set(true);
        image.worldX1.Set(5.0);
        image.worldX2.Set(5.0);
    });
    EXPECT_TRUE(Near(mirrored.transform().map(QPointF(0, 0)), QPointF(40, 0)));
    EXPECT_TRUE(Near(mirrored.transform().map(QPointF(40, 20)), QPointF(0, 20)));
}

TEST_F(ImageGraphicsItemTest, PinnedPointsLandOnTheirWorldPoints)
{
    struct Case {
        const char* name;
        bool keepAspect;
        bool invertY;
        // Each image point is pinned to the world point with the same number.
        QPointF image1, image2, world1, world2;
        /// A further picture point and where it must land.
        QPointF probe, expected;
    };
    // In "stretch" the axes scale separately, 80 / 40 = 2 and 60 / 20 = 3, so (20, 10) lands on
    // (100 + 40, 100 + 30). The two turns keep the aspect and pin points of equal y, so one scale
    // and an angle follow from the line between them. For the quarter turn the scale is 1 and
    // picture y runs towards negative x, which takes (0, 20) to (10 - 20, 10).
    const Case cases[] = {
        {"stretch", false, false, {0, 0}, {40, 20}, {100, 100}, {180, 160}, {20, 10}, {140, 130}},
        {"flip by negative scale", false, false, {0, 0}, {40, 20}, {0, 0}, {80, -20}, {20, 10}, {40, -10}},
        {"quarter turn", true, false, {0, 0}, {40, 0}, {10, 10}, {10, 50}, {0, 20}, {-10, 10}},
        {"half turn and double size", true, false, {0, 0}, {40, 0}, {0, 0}, {-80, 0}, {0, 10}, {0, -20}},
        // Reference points are given in mirrored coordinates: picture (0, 0) is mirrored (0, 20).
        {"mirrored", false, true, {0, 0}, {40, 20}, {0, 0}, {40, 20}, {0, 0}, {0, 20}},
    };
    for (const Case& c : cases) {
        ImageGraphicsItem& item = MakeItem([&](presentation::Image& image) {
            image.maintainAspectRatio.Set(c.keepAspect);
            image.invertY.Set(c.invertY);
            image.imageX1.Set(c.image1.x());
            image.imageY1.Set(c.image1.y());
            image.imageX2.Set(c.image2.x());
            image.imageY2.Set(c.image2.y());
            image.worldX1.Set(c.world1.x());
            image.worldY1.Set(c.world1.y());
            image.worldX2.Set(c.world2.x());
            image.worldY2.Set(c.world2.y());
        });
        // The mirroring applies first, so the pinned points are mirrored picture points.
        const QTransform mirror = c.invertY ? QTransform(1, 0, 0, -1, 0, 20) : QTransform();
        // The item's transform takes unmirrored picture points, so the reference points go through
        // the mirror first, which is its own inverse. In the mirrored case (0, 0) becomes picture
        // point (0, 20), and that must land on world (0, 0).
        const QTransform& t = item.transform();
        EXPECT_TRUE(Near(t.map(mirror.map(c.image1)), c.world1)) << c.name << " " << t.map(mirror.map(c.image1)).x();
        EXPECT_TRUE(Near(t.map(mirror.map(c.image2)), c.world2))
            << c.name << " " << t.map(mirror.map(c.image2)).x() << "," << t.map(mirror.map(c.image2)).y();
        EXPECT_TRUE(Near(t.map(c.probe), c.expected))
            << c.name << " " << t.map(c.probe).x() << "," << t.map(c.probe).y();
    }
}

TEST_F(ImageGraphicsItemTest, SetRectStretchesAndSetPositionShowsOnePixelPerPixelAtAnyZoom)
{
    ImageGraphicsItem& item = MakeItem([](presentation::Image&) {});
    // The scales are 100 / 40 = 2.5 and 30 / 20 = 1.5, so the far corner lands on (10 + 100, 20 +
    // 30).
    item.SetRect(QRectF(10, 20, 100, 30));
    EXPECT_TRUE(Near(item.sceneTransform().map(QPointF(0, 0)), QPointF(10, 20)));
    EXPECT_TRUE(Near(item.sceneTransform().map(QPointF(40, 20)), QPointF(110, 50)));
    EXPECT_EQ(item.GetSceneRect(), QRectF(10, 20, 100, 30));

    for (const QRectF& viewRect : {QRectF(0, 0, 200, 200), QRectF(0, 0, 37, 37), QRectF(-500, -500, 1000, 1000)}) {
        Scene().SetViewRect(viewRect);
        // The position is set again after each view change, because the scene size that covers 40
        // x 20 screen pixels depends on the zoom.
        item.SetPosition(QPointF(12, 14));
        const QPoint topLeft = Scene().MapFromScene(item.sceneTransform().map(QPointF(0, 0)));
        const QPoint bottomRight = Scene().MapFromScene(item.sceneTransform().map(QPointF(40, 20)));
        EXPECT_EQ(topLeft, Scene().MapFromScene(QPointF(12, 14)));
        // Whole pixels are compared, so an error of even one pixel fails.
        EXPECT_EQ(bottomRight - topLeft, QPoint(40, 20)) << viewRect.width();
    }
}

TEST_F(ImageGraphicsItemTest, DraggedPinIsWrittenBackAsOneStep)
{
    ImageGraphicsItem& item = MakeItem([](presentation::Image& image) {
        image.worldX2.Set(40.0);
        image.worldY2.Set(20.0);
    });
    EXPECT_EQ(item.GetPointCount(), 2);
    EXPECT_EQ(item.GetPoint(1), QPointF(40, 20));
    // The second argument is an offset, not a target: the pin at (40, 20) moves by (40, 20) to
    // (80, 40). The transform follows at once, while the object's values are checked only after
    // CommitMove.
    item.MovePoint(1, QPointF(40, 20), QPoint());
    // The other pin holds while the picture doubles.
    EXPECT_TRUE(Near(item.transform().map(QPointF(40, 20)), QPointF(80, 40)));
    EXPECT_TRUE(Near(item.transform().map(QPointF(0, 0)), QPointF(0, 0)));
    item.CommitMove();
    presentation::Image* image = item.GetObject();
    EXPECT_EQ(image->worldX2(), 80.0);
    EXPECT_EQ(image->worldY2(), 40.0);
    EXPECT_EQ(image->worldX1(), 0.0);
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Move image"));
    // Valid indexes are 0 and 1; 2 and -1 are the nearest ones outside on either side.
    EXPECT_THROW(item.GetPoint(2), std::runtime_error);
    EXPECT_THROW(item.MovePoint(-1, QPointF(), QPoint()), std::runtime_error);
}

TEST_F(ImageGraphicsItemTest, ImageSpaceShowsThePictureUnplacedWithoutHandles)
{
    ImageGraphicsItem& item = MakeItem(
        [](presentation::Image& image) {
            // Outside image space these pins would scale x by 400 / 40 = 10 and flip y by -30 / 20
            // = -1.5, so an identity transform shows that they are ignored.
            image.worldX2.Set(400.0);
            image.worldY2.Set(-30.0);
        },
        true);
    EXPECT_TRUE(item.transform().isIdentity());
    // Selecting the item first rules out a missing selection as the reason that no handle is found
    // at the second pin.
    item.setSelected(true);
    EXPECT_FALSE(item.FindHandleAt(QPointF(400, -30), nullptr));
    EXPECT_EQ(item.GetRect(), QRectF(0, 0, 40, 20));
}

TEST_F(ImageGraphicsItemTest, GreyPicturesAreConvertedOnceAtLoad)
{
    ImageGraphicsItem& item = MakeItem([](presentation::Image& image) { image.grayscale.Set(true); });
    // The picture fills the upper half of this view, so (10, 10) falls in the red half and (30,
    // 10) in the blue one.
    Scene().SetViewRect(QRectF(0, 0, 40, 40));
    const QImage shot = Scene().grab().toImage();
    const QColor left = shot.pixelColor(Scene().MapFromScene(QPointF(10, 10)));
    const QColor right = shot.pixelColor(Scene().MapFromScene(QPointF(30, 10)));
    EXPECT_EQ(left.red(), left.green());
    EXPECT_EQ(left.green(), left.blue());
    // Equal channels alone would also hold for a blank grab; two different greys show that the
    // picture was really painted.
    EXPECT_NE(left, right);
    EXPECT_TRUE(item.HasPixmap());
}

TEST_F(ImageGraphicsItemTest, PdfPagesOfObjectsComeFromTheRendererAndPreviewsFromAPixmap)
{
    presentation::Image& image = AddImage(MakePdf());
    // This item lives on the stack and is not added to the scene, so it is destroyed before the
    // fixture's view.
    ImageGraphicsItem item(&image, &Scene(), false, nullptr);
    EXPECT_FALSE(item.HasPixmap());
    EXPECT_EQ(item.GetImageRect(), QRectF(0, 0, 200, 100));
    EXPECT_EQ(Doc().GetPdfRenderManager().GetRendererCount(), 1U);

    // Built from bytes alone, this item has no object behind it, hence the null GetObject below.
    ImageGraphicsItem preview(MakePdf(), &Scene(), nullptr);
    EXPECT_TRUE(preview.HasPixmap());
    EXPECT_EQ(preview.GetImageRect(), QRectF(0, 0, 200, 100));
    EXPECT_EQ(preview.GetObject(), nullptr);
}

TEST_F(ImageGraphicsItemTest, UndecodableBytesLeaveAnEmptyPictureDrawnByTheRenderer)
{
    presentation::Image& image = AddImage(QByteArray("not a picture"));
    auto* item = new ImageGraphicsItem(&image, &Scene(), false, nullptr);
    m_view.GetScene().addItem(item);
    EXPECT_FALSE(item->HasPixmap());
    EXPECT_TRUE(item->GetImageRect().isEmpty());
    // Grabbing forces a paint. The result is not compared; the point is that drawing an empty
    // picture completes.
    Scene().grab();
}

TEST_F(ImageGraphicsItemTest, PixmapsKeepTheAspectOfRasterPicturesAndStretchPdfPages)
{
    const QByteArray png = MakePng();
    const QByteArray pdf = MakePdf();
    // The raw pointers refer into png and pdf, which must stay alive and unchanged while they are
    // used.
    const auto* pngData = reinterpret_cast<const std::uint8_t*>(png.constData());
    const auto* pdfData = reinterpret_cast<const std::uint8_t*>(pdf.constData());
    // The smaller of 100 / 40 = 2.5 and 100 / 20 = 5 wins, giving 100 x 50. Keeping the aspect of
    // the PDF page would give 50 x 25, but it fills the full 50 x 50.
    EXPECT_EQ(ImageGraphicsItem::MakePixmap(pngData, png.size(), 100, 100).size(), QSize(100, 50));
    EXPECT_EQ(ImageGraphicsItem::MakePixmap(pdfData, pdf.size(), 50, 50).size(), QSize(50, 50));

    presentation::Image& image = AddImage(png);
    InTransaction([&] { image.grayscale.Set(true); });
    const QImage grey = ImageGraphicsItem::MakePreviewPixmap(image, 40, 20).toImage();
    // The preview has the picture's own size, so (30, 10) is in the blue half, where red and blue
    // would differ without the grey conversion.
    EXPECT_EQ(grey.pixelColor(30, 10).red(), grey.pixelColor(30, 10).blue());
}

}  // namespace
}  // namespace mw::gui
