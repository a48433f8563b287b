/*
 * Stores picture bytes, decodes them and works out where the picture falls on a view. The leading
 * bytes decide the path: DecodeRaster refuses PDF data, which is opened through PdfPicture
 * instead. GetPlacement needs only the picture's width and height, so it does not depend on how
 * the picture was decoded. PdfPicture does its loading in the constructor and keeps either an
 * error text or a page index and size, which its other methods then read.
 */
#include "presentation/graphics/Image.h"
#include "presentation/views/ViewSettings.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QTransform>

namespace mw::presentation {

Image::Image(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : GraphicsObject(manager, objectId)
{
}

Image::Image(const std::uint8_t* bytes, std::size_t size, ViewSettings& parent) : GraphicsObject(parent)
{
    SetData(bytes, size);
    // Above the view's content, the map layers and older images; below the drawings.
    parent.MoveUnder(*this, false, true);
}

Image::Image(const Image& other)
    : GraphicsObject(other),
      imageX1{this, other.imageX1()},
      imageY1{this, other.imageY1()},
      imageX2{this, other.imageX2()},
      imageY2{this, other.imageY2()},
      worldX1{this, other.worldX1()},
      worldY1{this, other.worldY1()},
      worldX2{this, other.worldX2()},
      worldY2{this, other.worldY2()},
      data{this, other.data()},
      pageNumber{this, other.pageNumber()},
      password{this, other.password()},
      invertX{this, other.invertX()},
      invertY{this, other.invertY()},
      grayscale{this, other.grayscale()},
      maintainAspectRatio{this, other.maintainAspectRatio()}
{
}

Image::~Image() = default;

void Image::SetData(const std::uint8_t* bytes, std::size_t size)
{
    // The change is announced before the bytes are replaced and the signal fires afterwards, so
    // its listeners read the new bytes.
    NotifyChange();
    // With a size of 0 the pointer is not used, so it may be null then.
    data.Assign(size == 0 ? Data() : Data(bytes, bytes + size));
    data.GetChangedSignal().Emit();
}

bool Image::IsPdf() const
{
    const Data& bytes = data();
    // The length test comes first so that memcmp does not read past the end of short data.
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "%PDF", 4) == 0;
}

QImage Image::DecodeRaster() const
{
    const Data& bytes = data();
    // The size is handed on as an int, so larger data is refused instead of being narrowed to a
    // wrong length.
    if (IsPdf() || bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
}

namespace {

/// Equality in the sense of Qt's fuzzy comparison of doubles, with zero handled as an
/// absolute tolerance of 1e-12.
bool IsFuzzyEqual(double a, double b)
{
    // The relative test below would have a tolerance of 0 here and reject even the tiniest
    // difference from zero.
    if (a == 0.0 || b == 0.0) {
        return std::abs(a - b) <= 1e-12;
    }
    // Around 1000 the tolerance is 1e-9: a difference of 1e-10 gives 100 <= 1000 and counts as
    // equal, while 1e-8 gives 10000 and does not.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool IsFuzzyEqual(const QPointF& a, const QPointF& b)
{
    return IsFuzzyEqual(a.x(), b.x()) && IsFuzzyEqual(a.y(), b.y());
}

}  // namespace

QTransform Image::GetPlacement(double pictureWidth, double pictureHeight) const
{
    // Qt composes left to right: `a * b` applies a first.
    QTransform mirror;
    if (invertX()) {
        // Maps x to width - x, so in a picture 200 wide the point 30 goes to 170 and the picture
        // stays within its bounds.
        mirror *= QTransform(-1.0, 0.0, 0.0, 1.0, pictureWidth, 0.0);
    }
    if (invertY()) {
        mirror *= QTransform(1.0, 0.0, 0.0, -1.0, 0.0, pictureHeight);
    }

    QPointF image1(imageX1(), imageY1());
    QPointF image2(imageX2(), imageY2());
    if (imageX1() == 0.0 && imageY1() == 0.0 && imageX2() == 0.0 && imageY2() == 0.0) {
        image2 = QPointF(pictureWidth, pictureHeight);
    }
    const QPointF world1(worldX1(), worldY1());
    const QPointF world2(worldX2(), worldY2());
    // Coinciding points span no segment, so neither a scale nor a rotation can be derived from
    // them.
    if (IsFuzzyEqual(world1, world2) || IsFuzzyEqual(image1, image2)) {
        return mirror;
    }

    const QPointF imageSegment = image2 - image1;
    const QPointF worldSegment = world2 - world1;
    // Stays the identity when the scale is free and the image segment is exactly horizontal or
    // vertical. This avoids a division by zero, and the picture is then only shifted so that image
    // point 1 meets world point 1.
    QTransform linear;
    const double imageLengthSquared = QPointF::dotProduct(imageSegment, imageSegment);
    if (maintainAspectRatio() && imageLengthSquared != 0.0) {
        // The complex ratio world / image: one rotation and one common scale.
        const double a = QPointF::dotProduct(worldSegment, imageSegment) / imageLengthSquared;
        // For an image segment (2, 0) and a world segment (0, 4), a is 0 and b is 8 / 4 = 2: a
        // quarter turn with scale 2, which takes (2, 0) to (0, 4).
        const double b = (imageSegment.x() * worldSegment.y() - imageSegment.y() * worldSegment.x()) /
                         imageLengthSquared;
        linear = QTransform(a, b, -b, a, 0.0, 0.0);
    } else if (!maintainAspectRatio() && imageSegment.x() != 0.0 && imageSegment.y() != 0.0) {
        // Each axis gets its own factor, and a negative one flips it: (100, 50) to (200, -25)
        // gives 2 and -0.5.
        linear = QTransform::fromScale(worldSegment.x() / imageSegment.x(), worldSegment.y() / imageSegment.y());
    }
    // Image point 1 is moved to the origin first because the linear part leaves the origin fixed;
    // the last step then carries it to world point 1.
    return mirror * QTransform::fromTranslate(-image1.x(), -image1.y()) * linear *
           QTransform::fromTranslate(world1.x(), world1.y());
}

// The member order matters: destruction runs in reverse, so the document goes before the buffer it
// reads, and the buffer before its bytes. The defaults are what a failed opening leaves behind.
struct PdfPicture::Impl {
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;
    std::string error;
    int page = -1;
    double width = kFailedFrameSize;
    double height = kFailedFrameSize;
};

namespace {

const char* ToText(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::FileNotFound:
        return PdfPicture::kFileNotFound;
    case QPdfDocument::Error::InvalidFileFormat:
        return PdfPicture::kInvalidFormat;
    case QPdfDocument::Error::IncorrectPassword:
        return PdfPicture::kPasswordRequired;
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return PdfPicture::kUnsupportedSecurity;
    // None also yields a text, because this is called only for a document that did not become
    // ready and an empty error would count as success.
    case QPdfDocument::Error::None:
    case QPdfDocument::Error::Unknown:
    case QPdfDocument::Error::DataNotYetAvailable:
    default:
        return PdfPicture::kUnknownError;
    }
}

}  // namespace

PdfPicture::PdfPicture(Image::Data bytes, int pageNumber, const std::string& password)
    : m_impl(std::make_unique<Impl>())
{
    Impl& d = *m_impl;
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max())) {
        d.error = kFileNotFound;
        return;
    }
    d.bytes = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    d.buffer.setBuffer(&d.bytes);
    if (!d.buffer.open(QIODevice::ReadOnly)) {
        d.error = kFileNotFound;
        return;
    }
    // The password has to be in place before load, which is where the document is opened.
    if (!password.empty()) {
        d.document.setPassword(QString::fromStdString(password));
    }
    // A random-access device loads at once.
    d.document.load(&d.buffer);
    if (d.document.status() != QPdfDocument::Status::Ready) {
        d.error = ToText(d.document.error());
        return;
    }
    // Callers count pages from 1 and Qt from 0, so page 3 becomes index 2; 0 and numbers past the
    // last page are refused.
    if (pageNumber < 1 || pageNumber > d.document.pageCount()) {
        d.error = kPageNotFound;
        return;
    }
    d.page = pageNumber - 1;
    const QSizeF size = d.document.pagePointSize(d.page);
    d.width = size.width();
    d.height = size.height();
}

PdfPicture::PdfPicture(const Image& image) : PdfPicture(image.data(), image.pageNumber(), image.password()) {}

PdfPicture::~PdfPicture() = default;

bool PdfPicture::IsOk() const
{
    return m_impl->error.empty();
}

const std::string& PdfPicture::GetError() const
{
    return m_impl->error;
}

int PdfPicture::GetPageCount() const
{
    // The count stays available after a page number was refused, since the document itself is
    // ready then.
    return m_impl->document.status() == QPdfDocument::Status::Ready ? m_impl->document.pageCount() : 0;
}

double PdfPicture::GetWidth() const
{
    return m_impl->width;
}

double PdfPicture::GetHeight() const
{
    return m_impl->height;
}

QImage PdfPicture::Render(const QSize& size, bool grayscale) const
{
    if (!IsOk()) {
        return {};
    }
    QPdfDocumentRenderOptions options;
    if (grayscale) {
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Grayscale);
    }
    return m_impl->document.render(m_impl->page, size, options);
}

QImage PdfPicture::Render(const QSize& pageSize, const QRect& clip, bool grayscale) const
{
    if (!IsOk() || clip.isEmpty()) {
        return {};
    }
    QPdfDocumentRenderOptions options;
    if (grayscale) {
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Grayscale);
    }
    // The clip is in pixels of the scaled page: with a page size of 1000 x 800 and a 300 x 150
    // clip at (200, 100), only that region is rendered, into a 300 x 150 image.
    options.setScaledSize(pageSize);
    options.setScaledClipRect(clip);
    return m_impl->document.render(m_impl->page, clip.size(), options);
}

}  // namespace mw::presentation
