/*
 * Draws one page of a PDF held in memory, either the part AsyncRenderer asks for on a pool thread
 * or at a given size on the caller's thread. The constructor opens the page and records an error
 * code once; both Render methods then draw that error's text in place of the page. One
 * process-wide mutex covers opening, drawing and closing, so renders of different documents take
 * turns.
 */
#include "gui/rendering/PdfDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include "gui/foundation/Drawing.h"
#include "gui/foundation/Preferences.h"
#include "presentation/graphics/Image.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

/// The PDF library is not thread-safe: every call of every document goes through here.
QMutex& PdfMutex()
{
    static QMutex mutex;
    return mutex;
}

/// A scaled page above this many pixels a side is refused rather than overflowing.
constexpr double kMaxScaledSide = 1 << 28;

// The position in `texts` is the code, and GetErrorText relies on the same order: kInvalidFormat
// stands third, gives 3 and is shown as a file not in PDF format. An unlisted text gives -1, which
// falls to the default there.
int ToErrorCode(const presentation::PdfPicture& picture)
{
    using presentation::PdfPicture;
    const std::string& error = picture.GetError();
    if (error.empty()) {
        return 0;
    }
    const char* const texts[] = {PdfPicture::kUnknownError, PdfPicture::kFileNotFound, PdfPicture::kInvalidFormat,
                                 PdfPicture::kPasswordRequired, PdfPicture::kUnsupportedSecurity,
                                 PdfPicture::kPageNotFound};
    for (int code = 1; code <= 6; ++code) {
        if (error == texts[code - 1]) {
            return code;
        }
    }
    return -1;
}

std::size_t GetCacheCapacityPreference()
{
    // A negative preference is raised to 0 before the cast, which would turn -1 into a huge
    // capacity; the base class then clamps 0 to 1.
    return static_cast<std::size_t>(std::max(GetPreferences().rendererCacheSize, 0));
}

}  // namespace

PdfDocument::PdfDocument(const void* data, std::size_t size, int pageNumber, const QString& password)
    : AsyncRenderer(GetCacheCapacityPreference())
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    presentation::Image::Data copy(bytes, bytes + (bytes ? size : 0));
    QMutexLocker lock(&PdfMutex());
    m_picture = std::make_unique<presentation::PdfPicture>(std::move(copy), pageNumber, password.toStdString());
    m_error = ToErrorCode(*m_picture);
}

PdfDocument::~PdfDocument()
{
    // The running render reads the page.
    Wait();
    // Locked after the wait, not before: a render still needing the mutex could otherwise never
    // finish.
    QMutexLocker lock(&PdfMutex());
    m_picture.reset();
}

QString PdfDocument::GetErrorText(int error)
{
    switch (error) {
    case 0:
        return {};
    case 1:
        return tr("Unknown error.");
    case 2:
        return tr("File not found or could not be opened.");
    case 3:
        return tr("File not in PDF format or corrupted.");
    case 4:
        return tr("Password required or incorrect password.");
    case 5:
        return tr("Unsupported security scheme.");
    case 6:
        return tr("Page not found or content error.");
    default:
        return tr("Unknown error");
    }
}

QRectF PdfDocument::GetBoundingRect() const
{
    return QRectF(0, 0, m_picture->GetWidth(), m_picture->GetHeight());
}

QImage PdfDocument::Render(const QRectF& rect, const QTransform& transform) const
{
    // Only the size of the mapped rectangle counts; the shift in `transform` decides what lands on
    // pixel (0, 0).
    const QRect target = transform.mapRect(rect).toRect();
    const int width = target.width();
    const int height = target.height();
    if (width < 1 || height < 1) {
        return {};
    }
    if (m_error != 0) {
        return MakeTextImage(width, height, GetErrorText(m_error));
    }
    // The page is rendered at the transformation's scale; what remains (shift, turn,
    // shear, mirror) maps the scaled page onto the picture.
    const double scaleX = std::hypot(transform.m11(), transform.m12());
    const double scaleY = std::hypot(transform.m21(), transform.m22());
    const double scaledWidth = m_picture->GetWidth() * scaleX;
    const double scaledHeight = m_picture->GetHeight() * scaleY;
    // Written as a negated condition so that NaN is refused as well. It also keeps the divisions
    // by the page size and the casts to int below valid.
    if (!(scaledWidth >= 1 && scaledHeight >= 1 && scaledWidth < kMaxScaledSide && scaledHeight < kMaxScaledSide)) {
        return {};
    }
    const QSize pageSize(static_cast<int>(std::lround(scaledWidth)), static_cast<int>(std::lround(scaledHeight)));
    const QTransform scale = QTransform::fromScale(pageSize.width() / m_picture->GetWidth(),
                                                   pageSize.height() / m_picture->GetHeight());
    const QTransform rest = scale.inverted() * transform;

    // A scale that the rounding of the page size leaves off by less than half a pixel, and
    // a sub-pixel shift, are not worth a second pass.
    const auto nearOne = [](double factor, int pixels) { return factor > 0 && std::abs(factor - 1) * pixels < 0.5; };
    // A width of 600.4 pixels rounds to 600, which leaves a factor of about 1.00067 or 0.4 pixels
    // of error and passes. A mirrored page has a negative factor and takes the second pass.
    const bool shiftOnly = rest.type() <= QTransform::TxScale && nearOne(rest.m11(), pageSize.width()) &&
                           nearOne(rest.m22(), pageSize.height());
    if (shiftOnly) {
        // The sign turns because a page shifted by -100 shows from its pixel 100 on.
        const QRect clip(-static_cast<int>(std::lround(rest.dx())), -static_cast<int>(std::lround(rest.dy())), width,
                         height);
        QMutexLocker lock(&PdfMutex());
        return m_picture->Render(pageSize, clip, false);
    }
    // Rounded outwards so that no partly covered edge pixel is lost, then cut to the page; a rect
    // beside the page leaves the picture transparent.
    const QRect needed = scale.mapRect(rect).toAlignedRect() & QRect(QPoint(0, 0), pageSize);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (needed.isEmpty()) {
        return image;
    }
    QImage part;
    {
        QMutexLocker lock(&PdfMutex());
        part = m_picture->Render(pageSize, needed, false);
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Qt applies the left factor first: a pixel of `part` moves to its place on the scaled page,
    // then onto the picture.
    painter.setTransform(QTransform::fromTranslate(needed.x(), needed.y()) * rest);
    painter.drawImage(QPointF(0, 0), part);
    return image;
}

QImage PdfDocument::Render(int width, int height) const
{
    if (width <= 0 || height <= 0) {
        return {};
    }
    if (m_error != 0) {
        return MakeTextImage(width, height, GetErrorText(m_error));
    }
    // This path bypasses the cache and blocks here while a pool thread renders any PDF.
    QMutexLocker lock(&PdfMutex());
    return m_picture->Render(QSize(width, height), false);
}

}  // namespace mw::gui
