#include <algorithm>
#include <string>
#include <vector>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "gui/foundation/Preferences.h"
#include "gui/rendering/PdfDocument.h"

namespace mw::gui {
namespace {

/// One page of 200 x 100 points per entry, its left half black.
QByteArray MakePdf(int pages = 1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        painter.fillRect(QRectF(0, 0, 100, 100), Qt::black);
    }
    painter.end();
    return bytes;
}

/// The fixture encrypted by qpdf with AES-256 and the user password "secret".
QByteArray MakeEncryptedPdf()
{
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain.pdf"));
    plain.open(QIODevice::WriteOnly);
    plain.write(MakePdf());
    plain.close();
    QProcess qpdf;
    qpdf.start("qpdf", {"--encrypt", "secret", "owner", "256", "--", plain.fileName(), dir.filePath("locked.pdf")});
    if (!qpdf.waitForFinished() || qpdf.exitCode() != 0) {
        ADD_FAILURE() << "qpdf failed (scripts/setup installs it): " << qpdf.readAllStandardError().toStdString();
        return {};
    }
    QFile locked(dir.filePath("locked.pdf"));
    locked.open(QIODevice::ReadOnly);
    return locked.readAll();
}

bool IsDark(QRgb pixel)
{
    return qAlpha(pixel) > 200 && qGray(pixel) < 60;
}

bool IsRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

PdfDocument MakeDocument(const QByteArray& bytes, int page = 1, const QString& password = {})
{
    return PdfDocument(bytes.constData(), static_cast<std::size_t>(bytes.size()), page, password);
}

struct ErrorCase {
    const char* name;
    QByteArray (*bytes)();
    int page;
    const char* password;
    int error;
    const char* text;
};

class PdfDocumentErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PdfDocumentErrors, ShowTheirTextOnRedInPlaceOfThePage)
{
    const ErrorCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    PdfDocument document(bytes.constData(), static_cast<std::size_t>(bytes.size()), c.page, QString::fromUtf8(c.password));
    EXPECT_EQ(document.GetError(), c.error);
    EXPECT_EQ(PdfDocument::GetErrorText(document.GetError()), QString::fromUtf8(c.text));
    const QImage part = document.Render(QRectF(0, 0, 50, 40), QTransform::fromScale(2, 2));
    const QImage whole = document.Render(60, 30);
    ASSERT_EQ(part.size(), QSize(100, 80));
    ASSERT_EQ(whole.size(), QSize(60, 30));
    if (c.error == 0) {
        EXPECT_EQ(document.GetBoundingRect(), QRectF(0, 0, 200, 100));
        EXPECT_TRUE(IsDark(part.pixel(50, 40)));
        EXPECT_TRUE(IsDark(whole.pixel(10, 15)));
        EXPECT_FALSE(IsDark(whole.pixel(50, 15)));
    } else {
        EXPECT_EQ(document.GetBoundingRect(), QRectF(0, 0, 1000, 1000));
        EXPECT_TRUE(IsRed(part.pixel(0, 0)));
        EXPECT_TRUE(IsRed(whole.pixel(59, 29)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PdfDocumentErrors,
    ::testing::Values(ErrorCase{"Loaded", [] { return MakePdf(); }, 1, "", 0, ""},
                      ErrorCase{"PageZero", [] { return MakePdf(); }, 0, "", 6, "Page not found or content error."},
                      ErrorCase{"PageBeyond", [] { return MakePdf(2); }, 3, "", 6, "Page not found or content error."},
                      ErrorCase{"NotPdf", [] { return QByteArray("%PDF-1.4 nothing else"); }, 1, "", 3,
                                "File not in PDF format or corrupted."},
                      ErrorCase{"NoPassword", MakeEncryptedPdf, 1, "", 4, "Password required or incorrect password."},
                      ErrorCase{"WrongPassword", MakeEncryptedPdf, 1, "Secret", 4,
                                "Password required or incorrect password."},
                      ErrorCase{"RightPassword", MakeEncryptedPdf, 1, "secret", 0, ""}),
    [](const ::testing::TestParamInfo<ErrorCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(PdfDocumentTest, UnknownCodesHaveTheTextWithoutAFullStop)
{
    EXPECT_EQ(PdfDocument::GetErrorText(-1), QStringLiteral("Unknown error"));
    EXPECT_EQ(PdfDocument::GetErrorText(1), QStringLiteral("Unknown error."));
    EXPECT_EQ(PdfDocument::GetErrorText(0), QString());
}

struct PlacementCase {
    const char* name;
    QTransform transform;
    QPoint dark;
    QPoint light;
};

class PdfDocumentPlacements : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PdfDocumentPlacements, PutThePageWhereTheTransformationSays)
{
    const PdfDocument document = MakeDocument(MakePdf());
    const QRectF page = document.GetBoundingRect();
    const QImage image = document.Render(page, GetParam().transform);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(IsDark(image.pixel(GetParam().dark))) << "at the black half";
    EXPECT_FALSE(IsDark(image.pixel(GetParam().light))) << "at the white half";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PdfDocumentPlacements,
    ::testing::Values(
        PlacementCase{"Scaled", QTransform::fromScale(2, 2), {150, 100}, {250, 100}},
        // The left quarter of the page shifted out of the picture: the black part narrows.
        PlacementCase{"Shifted", QTransform::fromTranslate(-50, 0), {40, 50}, {60, 50}},
        PlacementCase{"Mirrored", QTransform(-1, 0, 0, 1, 200, 0), {150, 50}, {50, 50}},
        // A quarter turn: the page's left half becomes the picture's top half.
        PlacementCase{"Turned", QTransform(0, 1, -1, 0, 100, 0), {50, 50}, {50, 150}}),
    [](const ::testing::TestParamInfo<PlacementCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(PdfDocumentTest, RendersFromItsOwnCopyOfTheBytes)
{
    QByteArray bytes = MakePdf();
    PdfDocument document = MakeDocument(bytes);
    // What an undo does to the image's bytes while the page is on screen.
    std::fill(bytes.begin(), bytes.end(), '\0');
    bytes.clear();
    bytes.squeeze();
    QImage canvas(200, 100, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setClipRect(QRect(0, 0, 200, 100));
    document.RenderAsync(painter, false, 0, true);
    painter.end();
    EXPECT_TRUE(IsDark(canvas.pixel(50, 50)));
    EXPECT_FALSE(IsDark(canvas.pixel(150, 50)));
}

TEST(PdfDocumentTest, AnOutOfRangeCacheSizePreferenceIsClamped)
{
    Preferences& preferences = GetPreferences();
    const int previous = preferences.rendererCacheSize;
    preferences.rendererCacheSize = -5;
    const QByteArray bytes = MakePdf();
    EXPECT_EQ(MakeDocument(bytes).GetCacheCapacity(), 1u);
    preferences.rendererCacheSize = 0;
    EXPECT_EQ(MakeDocument(bytes).GetCacheCapacity(), 1u);
    preferences.rendererCacheSize = 1 << 20;
    EXPECT_EQ(MakeDocument(bytes).GetCacheCapacity(), 1024u);
    preferences.rendererCacheSize = previous;
    EXPECT_EQ(MakeDocument(bytes).GetCacheCapacity(), 10u);
}

}  // namespace
}  // namespace mw::gui
