/*
 * Checks the picture object of the graphics layer on real bytes: where a new image lands in the
 * view's list, how its data and password are kept, how its points map to world points, and how PDF
 * and raster data decode. Pictures are made in memory by Qt, so no sample files are needed.
 * Objects are created inside InTransaction and announced with NotifyCreated, and the tests then
 * read properties, undo, or save and reopen the project. PDF rendering is tested on PdfPicture
 * directly, without a project.
 */
#include <any>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GraphicsTestUtils.h"
#include "domain/project/Project.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/Line.h"
#include "presentation/graphics/Map.h"
#include "serialization/ObjectManager.h"

// Qt last: its keyword macros (signals, slots) clash with our names.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTransform>

namespace mw::presentation::test {
namespace {

using domain::Object;

/// A home folder of its own, so that the user's secret key lands in a temporary folder.
class ScopedHome {
public:
    // The old value is read in the initializer list, before the body overwrites HOME; read later,
    // it would be the temporary path and the destructor would restore the wrong one.
    ScopedHome() : m_oldHome(qgetenv("HOME"))
    {
        // Test mode is a switch for the whole process that points Qt's standard writable locations
        // at test folders. The destructor puts back HOME but leaves this switch on.
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", m_folder.path().toLocal8Bit());
    }
    // A copy would restore HOME a second time, possibly while another instance still relies on its
    // own folder.
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;
    ~ScopedHome() { qputenv("HOME", m_oldHome); }

private:
    // QTemporaryDir deletes its folder when destroyed. Members go after the destructor body, so
    // HOME already points back to the old folder by then.
    QTemporaryDir m_folder;
    QByteArray m_oldHome;
};

Image::Data ToData(const QByteArray& bytes)
{
    return Image::Data(bytes.begin(), bytes.end());
}

/// A PDF of `pages` pages of 200 x 100 points, written by Qt.
Image::Data MakePdf(int pages)
{
    // The buffer writes straight into this array, so the array has to outlive both the buffer and
    // the writer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the document: the painter, declared last, is destroyed first and
        // finishes painting, then the writer goes. Read before that, the bytes would lack the end
        // of the file and not form a complete PDF.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);  // painter units are points
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            // The writer starts with a first page already open, so a new one is asked for just
            // between pages: 3 pages need 2 calls.
            if (page > 0) {
                writer.newPage();
            }
            // Black covers x 0 to 100 of the 200 wide page, the left half, which lets the render
            // test tell painted from blank paper and left from right.
            painter.fillRect(QRectF(0, 0, 100, 100), Qt::black);
        }
    }
    return ToData(bytes);
}

class ImageTest : public GraphicsTest {
protected:
    // Runs before the test body, so a Qt GUI application exists by the time pictures are painted
    // or decoded.
    ImageTest() { EnsureGuiApplication(); }

    // Creation and NotifyCreated share one transaction, so one Undo would take back the whole
    // image. The callback returns a pointer, which is dereferenced here, and the tests never
    // delete the object themselves.
    Image& MakeImage(const Image::Data& bytes, ViewSettings& view)
    {
        return *InTransaction([&] {
            auto* image = new Image(bytes.data(), bytes.size(), view);
            image->NotifyCreated();
            return image;
        });
    }
    Image& MakeImage(const Image::Data& bytes) { return MakeImage(bytes, View()); }

    // Gives a view with an empty list of its own, so that a test can compare the full list of
    // graphics objects without leftovers from the shared View().
    ViewSettings& MakeView()
    {
        return *InTransaction([&] {
            auto* view = new ViewSettings(GetSettings());
            view->NotifyCreated();
            return view;
        });
    }
};

TEST_F(ImageTest, NewImageGoesAboveMapsAndImagesAndBelowDrawings)
{
    const Image::Data bytes{1, 2, 3};
    {
        ViewSettings& view = MakeView();
        // The line is created before the image yet must end up after it in the list. Had the image
        // simply been appended, the order would be map, line, image.
        auto [map, line] = InTransaction([&] {
            auto* m = new Map(view);
            m->NotifyCreated();
            auto* l = new Line(0, 0, 1, 1, view);
            l->NotifyCreated();
            return std::pair(m, l);
        });
        Image& image = MakeImage(bytes, view);
        // The list runs from bottom to top, and a new view's list already holds one null entry at
        // its front, so the expectations start with nullptr.
        EXPECT_EQ(view.graphicsObjects(), (std::vector<Object*>{nullptr, map, &image, line}));
    }
    {
        ViewSettings& view = MakeView();
        Image& older = MakeImage(bytes, view);
        Image& image = MakeImage(bytes, view);
        EXPECT_EQ(view.graphicsObjects(), (std::vector<Object*>{nullptr, &older, &image}));
        EXPECT_EQ(image.data(), bytes);
        EXPECT_EQ(image.pageNumber(), 1);
        EXPECT_EQ(image.password(), "");
        // The four flags are joined with "or", so this passes if none of them is set on a new
        // image.
        EXPECT_FALSE(image.invertX() || image.invertY() || image.grayscale() || image.maintainAspectRatio());
        EXPECT_EQ(image.imageX2(), 0.0);
        EXPECT_EQ(image.worldY2(), 0.0);
    }
}

TEST_F(ImageTest, BytesChangeOnlyThroughSetDataWhichAlwaysRecords)
{
    const Image::Data first{'a', 'b'};
    Image& image = MakeImage(first);
    // Setting the very same bytes still counts as a change. This differs from an ordinary
    // property, where setting an equal value records nothing.
    EXPECT_TRUE(RecordsChange(image, [&] { image.SetData(first.data(), first.size()); }));
    const Image::Data second{'x', 'y', 'z'};
    // Both general ways in, by property name and by the property's own Set, return false for the
    // bytes and leave nothing to undo.
    EXPECT_FALSE(RecordsChange(image, [&] {
        EXPECT_FALSE(image.SetProperty("data", std::any(second)));
        EXPECT_FALSE(image.data.Set(second));
    }));
    EXPECT_EQ(image.data(), first);
    InTransaction([&] { image.SetData(second.data(), second.size()); });
    EXPECT_EQ(image.data(), second);
    // One Undo takes back the whole SetData call, so the two bytes from creation return in place
    // of the three set last.
    Undo();
    EXPECT_EQ(image.data(), first);
}

TEST_F(ImageTest, PlacementMapsImagePointsOntoWorldPoints)
{
    // Arrays hold x1, y1, x2, y2: image point 1 should land on world point 1 and image point 2 on
    // world point 2. In "scaled", 100 x 50 becomes 200 x 100, a factor of 2, so (50, 25) goes to
    // (1000 + 50 x 2, 2000 + 25 x 2) = (1100, 2050). Mirroring turns y 0 into 50 first, giving
    // 2100.
    struct Case {
        const char* name;
        double image[4];
        double world[4];
        bool invertY;
        bool keepAspect;
        double height;  // of the picture, 100 wide
        QPointF picturePoint;
        QPointF expected;
    };
    // In the quarter turn the picture's x axis is laid along the world's y axis, so (x, y) becomes
    // (-y, x) and (10, 5) lands on (-5, 10). In "unscaled", image point (10, 0) moves to (5, 5), a
    // shift of (-5, +5), which takes (20, 3) to (15, 8).
    const Case cases[] = {
        {"scaled", {0, 0, 100, 50}, {1000, 2000, 1200, 2100}, false, false, 50, {50, 25}, {1100, 2050}},
        {"scaled and mirrored", {0, 0, 100, 50}, {1000, 2000, 1200, 2100}, true, false, 50, {50, 0}, {1100, 2100}},
        {"quarter turn", {0, 0, 100, 0}, {0, 0, 0, 100}, false, true, 10, {100, 0}, {0, 100}},
        {"quarter turn, off axis", {0, 0, 100, 0}, {0, 0, 0, 100}, false, true, 10, {10, 5}, {-5, 10}},
        // No y difference on the picture: no scaling, only the shift of image point 1.
        {"unscaled", {10, 0, 100, 0}, {5, 5, 0, 100}, false, false, 10, {20, 3}, {15, 8}},
        // Equal world points: the picture at its own coordinates.
        {"unplaced", {0, 0, 100, 50}, {7, 7, 7, 7}, false, false, 50, {30, 20}, {30, 20}},
        // All image coordinates 0 stand for the picture's bounds (0, 0) and (100, 40).
        {"bounds", {0, 0, 0, 0}, {0, 0, 200, 80}, false, false, 40, {100, 40}, {200, 80}},
    };
    // Empty data is enough, because GetPlacement receives the picture's width and height as
    // arguments.
    Image& image = MakeImage({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One image serves every case, so each case sets all the placement properties listed in
        // the struct; a value left out would carry over from the case before.
        InTransaction([&] {
            image.imageX1.Set(c.image[0]);
            image.imageY1.Set(c.image[1]);
            image.imageX2.Set(c.image[2]);
            image.imageY2.Set(c.image[3]);
            image.worldX1.Set(c.world[0]);
            image.worldY1.Set(c.world[1]);
            image.worldX2.Set(c.world[2]);
            image.worldY2.Set(c.world[3]);
            image.invertY.Set(c.invertY);
            image.maintainAspectRatio.Set(c.keepAspect);
        });
        const QPointF mapped = image.GetPlacement(100, c.height).map(c.picturePoint);
        EXPECT_NEAR(mapped.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(mapped.y(), c.expected.y(), 1e-9);
    }
}

TEST_F(ImageTest, PasswordIsStoredSealedHiddenFromGenericReadsAndRestored)
{
    // Declared first so that it covers the whole test: sealing on save and unsealing on opening
    // must find the same key under the same HOME.
    ScopedHome home;
    const std::string password = "s3cret-pdf";
    Image& image = MakeImage(MakePdf(1));
    InTransaction([&] { image.password.Set(password); });
    // A read by property name gives no value, and printing gives a fixed mask, so general code
    // that lists properties does not show the password. Just the typed accessor returns it.
    EXPECT_FALSE(image.GetPropertyValue("password").has_value());
    std::ostringstream printed;
    image.password.PrintValue(printed);
    EXPECT_EQ(printed.str(), "***\n");

    const std::string xml = SaveXml();
    // The clear text must not occur anywhere in the saved project, while the prefix that marks a
    // sealed value must.
    EXPECT_EQ(xml.find(password), std::string::npos);
    const std::size_t sealedAt = xml.find(kUserSecretPrefix);
    ASSERT_NE(sealedAt, std::string::npos);

    // The reopened project holds its own objects, so the image is looked up there by its id, which
    // is the same after saving.
    const auto id = image.GetObjectId();
    Settings& settings = RoundTripSettings();
    auto* restored = dynamic_cast<Image*>(settings.GetManager().GetObjectManager().GetObject(id));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->password(), password);

    // A file from before protection holds the password in clear.
    const std::size_t sealedEnd = xml.find_first_of("<\"", sealedAt);
    const std::string sealed = xml.substr(sealedAt, sealedEnd - sealedAt);
    std::string plainXml = xml;
    // Replacing prefix and sealed text together leaves a value without the mark, which must then
    // be taken as it stands instead of being unsealed.
    plainXml.replace(sealedAt, sealed.size(), "clear-text");
    domain::Project& plain = OpenXml(plainXml);
    auto* opened = dynamic_cast<Image*>(plain.GetManager().GetObjectManager().GetObject(id));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->password(), "clear-text");
}

TEST_F(ImageTest, PdfPagesOpenAndFailuresGiveTheirTexts)
{
    const Image::Data pdf = MakePdf(3);
    Image::Data broken = pdf;
    // Keeping a third of the bytes leaves the header but loses the end of the file.
    broken.resize(broken.size() / 3);
    const std::string notPdf = "%PDF-1.4 but nothing else";
    struct Case {
        const char* name;
        Image::Data bytes;
        int page;
        const char* error;  // empty: opens
    };
    // Pages are counted from 1, so 0 is as wrong as 4 in a document of 3 pages. The last row
    // starts with a PDF header, which by itself is not enough to open.
    const Case cases[] = {
        {"first page", pdf, 1, ""},
        {"last page", pdf, 3, ""},
        {"page 0", pdf, 0, PdfPicture::kPageNotFound},
        {"beyond the last page", pdf, 4, PdfPicture::kPageNotFound},
        {"cut short", broken, 1, PdfPicture::kInvalidFormat},
        {"not a PDF", Image::Data(notPdf.begin(), notPdf.end()), 1, PdfPicture::kInvalidFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfPicture picture(c.bytes, c.page, "");
        EXPECT_EQ(picture.GetError(), c.error);
        if (picture.IsOk()) {
            EXPECT_EQ(picture.GetPageCount(), 3);
            EXPECT_NEAR(picture.GetWidth(), 200.0, 1.0);
            EXPECT_NEAR(picture.GetHeight(), 100.0, 1.0);
            // 200 x 100 points drawn into 40 x 20 pixels is a factor of 0.2, so the black half
            // covers columns 0 to 19. Columns 5 and 35 lie well away from the edge at 20, where
            // smoothing could mix the shades.
            const QImage rendered = picture.Render(QSize(40, 20), true);
            ASSERT_FALSE(rendered.isNull());
            EXPECT_EQ(rendered.size(), QSize(40, 20));
            // The left half is painted black; the right half is blank paper (white or clear).
            const QRgb painted = rendered.pixel(5, 10);
            const QRgb blank = rendered.pixel(35, 10);
            EXPECT_EQ(qAlpha(painted), 255);
            EXPECT_LT(qGray(painted), 64);
            EXPECT_TRUE(qAlpha(blank) == 0 || qGray(blank) > 192) << std::hex << blank;
        } else {
            // A picture that failed still reports a usable frame size, so callers can lay it out
            // without checking for an error first. Rendering it gives a null image.
            EXPECT_EQ(picture.GetWidth(), PdfPicture::kFailedFrameSize);
            EXPECT_EQ(picture.GetHeight(), PdfPicture::kFailedFrameSize);
            EXPECT_TRUE(picture.Render(QSize(10, 10), false).isNull());
        }
    }
}

TEST_F(ImageTest, RasterDataDecodesByContentAndShortDataIsNoPdf)
{
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "PNG"));
    Image& raster = MakeImage(ToData(png));
    EXPECT_FALSE(raster.IsPdf());
    EXPECT_EQ(raster.DecodeRaster().size(), QSize(3, 2));

    // Three bytes are fewer than the "%PDF" mark, so the check has to look at the length and must
    // not read past the end. The bytes are no raster format either, and decoding gives a null
    // image instead of an error.
    Image& shortData = MakeImage(Image::Data{'%', 'P', 'D'});
    EXPECT_FALSE(shortData.IsPdf());
    EXPECT_TRUE(shortData.DecodeRaster().isNull());
    EXPECT_TRUE(MakeImage(MakePdf(1)).IsPdf());
}

}  // namespace
}  // namespace mw::presentation::test
