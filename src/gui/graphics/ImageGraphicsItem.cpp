/*
 * Places a picture in the scene by mapping two points of the picture to two scene points. Both
 * constructors hand the bytes to Init, which fills the pixmap or, for the PDF of an image object,
 * leaves it null and takes only the page's bounds from the document's renderer; paint tells the
 * two cases apart by the null pixmap. SetRect, SetPosition and MovePoint change the point members
 * and then call UpdateTransform. Moves stay in the item until CommitMove writes the scene points
 * to the image.
 */
#include "gui/graphics/ImageGraphicsItem.h"

#include <cmath>
#include <limits>
#include <typeinfo>

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include "gui/document/Document.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/rendering/PdfDocument.h"
#include "gui/rendering/RenderManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/Image.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// The size is tested first, so empty or shorter data is never read and counts as a raster picture.
bool IsPdfData(const std::uint8_t* data, std::size_t size)
{
    return size >= 4 && data[0] == '%' && data[1] == 'P' && data[2] == 'D' && data[3] == 'F';
}

/// The byte count as the 32 bits that QPixmap takes.
uint ToPixmapSize(std::size_t size)
{
    // A plain cast would wrap: 4294967306 bytes would become 10 and the decoder would see only a
    // stump, so larger counts throw.
    if (size > std::numeric_limits<uint>::max()) {
        throw std::bad_cast();
    }
    return static_cast<uint>(size);
}

/// The byte count as the int that QImage takes.
int ToImageSize(std::size_t size)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::bad_cast();
    }
    return static_cast<int>(size);
}

/// The painter's clip, in device pixels, narrowed to the item's bounds.
void ClipToItem(QPainter& painter, const QRectF& bounds)
{
    // The transform is reset so that the mapped bounds and the existing clip are both in device
    // pixels and can be intersected. For a turned item mapRect gives the enclosing upright
    // rectangle.
    const QTransform t = painter.transform();
    const bool clipped = painter.hasClipping();
    painter.resetTransform();
    QRectF clip = t.mapRect(bounds);
    if (clipped) {
        clip &= painter.clipBoundingRect();
    }
    painter.setClipRect(clip, Qt::ReplaceClip);
    painter.setTransform(t);
}

}  // namespace

ImageGraphicsItem::ImageGraphicsItem(presentation::Image* image, SceneWidget* sceneWidget, bool imageSpace,
                                     QGraphicsItem* parent)
    : GraphicsObjectItem(image, sceneWidget, parent), m_image(image), m_imageSpace(imageSpace)
{
    ASSERT(image != nullptr);
    // The settings are copied once and must be in place before Init, which reads the id, the grey
    // flag and the image points. A later change to the image shows only in a new item.
    m_imageId = image->GetObjectId();
    m_invertX = image->invertX();
    m_invertY = image->invertY();
    m_grayscale = image->grayscale();
    m_maintainAspectRatio = image->maintainAspectRatio();
    m_imagePoint1 = QPointF(image->imageX1(), image->imageY1());
    m_imagePoint2 = QPointF(image->imageX2(), image->imageY2());
    m_worldPoint1 = QPointF(image->worldX1(), image->worldY1());
    m_worldPoint2 = QPointF(image->worldX2(), image->worldY2());
    const presentation::Image::Data& data = image->data();
    Init(data.data(), data.size());
}

ImageGraphicsItem::ImageGraphicsItem(const QByteArray& data, SceneWidget* sceneWidget, QGraphicsItem* parent)
    : GraphicsObjectItem(nullptr, sceneWidget, parent)
{
    if (data.size() < 0) {
        throw std::bad_cast();
    }
    Init(reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size()));
}

ImageGraphicsItem::~ImageGraphicsItem() = default;

void ImageGraphicsItem::Init(const std::uint8_t* data, std::size_t size)
{
    if (!IsPdfData(data, size)) {
        if (m_grayscale) {
            const QImage image = QImage::fromData(data, ToImageSize(size));
            m_pixmap = QPixmap::fromImage(ToGrayscale(image));
        } else {
            m_pixmap.loadFromData(data, ToPixmapSize(size));
        }
        // A picture that fails to decode leaves a null pixmap and thus a rect of 0 by 0.
        m_imageRect = QRectF(0.0, 0.0, m_pixmap.width(), m_pixmap.height());
    } else if (m_image != nullptr) {
        Document* document = GetDocument();
        ASSERT_MSG(document != nullptr, "doc");
        PdfRenderManager& manager = document->GetPdfRenderManager();
        const auto* pdf = dynamic_cast<const PdfDocument*>(manager.GetRenderer(m_imageId));
        ASSERT_MSG(pdf != nullptr, "doc");
        m_imageRect = pdf->GetBoundingRect();
        // A page can finish rendering after paint has returned, so the item repaints when its own
        // id is reported. The connection ends with the item.
        connect(&manager, &PdfRenderManager::RenderFinished, this, [this](const serialization::ObjectIdType& id) {
            if (id == m_imageId) {
                update();
            }
        });
    } else {
        const PdfDocument pdf(data, size, 1, QString());
        m_imageRect = pdf.GetBoundingRect();
        m_pixmap = QPixmap::fromImage(pdf.Render(static_cast<int>(std::ceil(m_imageRect.width())),
                                                 static_cast<int>(std::ceil(m_imageRect.height()))));
    }
    // Four zeros count as image points that were not set, and the picture's own corners take their
    // place; m_imageRect must be known by now.
    if (m_imagePoint1.x() == 0.0 && m_imagePoint1.y() == 0.0 && m_imagePoint2.x() == 0.0 &&
        m_imagePoint2.y() == 0.0) {
        m_imagePoint1 = m_imageRect.topLeft();
        m_imagePoint2 = m_imageRect.bottomRight();
    }
    m_showHandles = !m_imageSpace;
    UpdateTransform();
}

void ImageGraphicsItem::SetRect(const QRectF& sceneRect)
{
    m_imagePoint1 = m_imageRect.topLeft();
    m_imagePoint2 = m_imageRect.bottomRight();
    m_worldPoint1 = sceneRect.topLeft();
    m_worldPoint2 = sceneRect.bottomRight();
    UpdateTransform();
}

void ImageGraphicsItem::SetPosition(const QPointF& scenePoint)
{
    m_imagePoint1 = m_imageRect.topLeft();
    m_imagePoint2 = m_imageRect.bottomRight();
    m_worldPoint1 = scenePoint;
    SceneWidget* sceneWidget = GetSceneWidget();
    ASSERT(sceneWidget != nullptr);
    // std::lround rounds half away from zero, as whole pixels should.
    const QPoint size(static_cast<int>(std::lround(m_imageRect.right())),
                      static_cast<int>(std::lround(m_imageRect.bottom())));
    // The size is added in screen pixels: a 200 by 100 picture at screen point (50, 60) ends at
    // (250, 160). The result is stored as a scene point, so a later zoom scales the picture.
    m_worldPoint2 = sceneWidget->MapToScene(sceneWidget->MapFromScene(scenePoint) + size);
    UpdateTransform();
}

void ImageGraphicsItem::UpdateTransform()
{
    QTransform t;
    // QTransform applies the last call first: a picture point is mirrored, moved by minus the
    // first image point, turned and scaled, then moved to the first world point. If either pair of
    // points coincides, no scale can be derived and only the mirroring remains.
    if (!m_imageSpace && !(m_worldPoint1 == m_worldPoint2) && !(m_imagePoint1 == m_imagePoint2)) {
        t.translate(m_worldPoint1.x(), m_worldPoint1.y());
        const QLineF imageLine(m_imagePoint1, m_imagePoint2);
        const QLineF worldLine(m_worldPoint1, m_worldPoint2);
        if (m_maintainAspectRatio && imageLine.length() != 0.0) {
            // Image points (0, 0) and (100, 0) with world points (0, 0) and (0, 50) give s = 0.5
            // and an angle of 270, so rotate(-270) turns x onto y and the second point lands on
            // (0, 50).
            const double s = worldLine.length() / imageLine.length();
            t.scale(s, s);
            // QLineF counts angles counter-clockwise with y up, QTransform turns from x toward
            // y: the minus makes the second image point land on the second world point.
            t.rotate(-imageLine.angleTo(worldLine));
        } else if (!m_maintainAspectRatio && imageLine.dx() != 0.0 && imageLine.dy() != 0.0) {
            // Image points that share an x or a y would divide by zero here; they skip this branch
            // and the scale stays 1.
            t.scale(worldLine.dx() / imageLine.dx(), worldLine.dy() / imageLine.dy());
        }
        t.translate(-m_imagePoint1.x(), -m_imagePoint1.y());
    }
    // With a width of 200, an inverted x of 30 becomes 200 - 30 = 170. This step acts first, so
    // the image points are measured in the mirrored picture.
    t.translate(m_invertX ? m_imageRect.width() : 0.0, m_invertY ? m_imageRect.height() : 0.0);
    t.scale(m_invertX ? -1.0 : 1.0, m_invertY ? -1.0 : 1.0);
    setTransform(t);
    UpdateGeometry();
}

QPixmap ImageGraphicsItem::MakePixmap(const std::uint8_t* data, std::size_t size, int width, int height)
{
    if (IsPdfData(data, size)) {
        const PdfDocument pdf(data, size, 1, QString());
        return QPixmap::fromImage(pdf.Render(width, height));
    }
    QPixmap pixmap;
    pixmap.loadFromData(data, ToPixmapSize(size));
    // A 400 by 200 picture asked for at 100 by 100 comes out as 100 by 50.
    return pixmap.scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation);
}

QPixmap ImageGraphicsItem::MakePreviewPixmap(const presentation::Image& image, int width, int height)
{
    const presentation::Image::Data& data = image.data();
    QPixmap pixmap = MakePixmap(data.data(), data.size(), width, height);
    if (image.grayscale() && !pixmap.isNull()) {
        pixmap = QPixmap::fromImage(ToGrayscale(pixmap.toImage()));
    }
    return pixmap;
}

QRectF ImageGraphicsItem::GetSceneRect() const
{
    return transform().mapRect(m_imageRect);
}

QRectF ImageGraphicsItem::GetRect() const
{
    // The handles can lie outside the picture, because the image points they pin need not be its
    // corners.
    return m_handleBounds | m_imageRect;
}

int ImageGraphicsItem::GetPointCount() const
{
    return 2;
}

QPointF ImageGraphicsItem::GetPoint(int index) const
{
    if (index == 0) {
        return m_worldPoint1;
    }
    ASSERT_MSG(index == 1, "false");
    return m_worldPoint2;
}

void ImageGraphicsItem::MovePoint(int index, const QPointF& delta, const QPoint&)
{
    ASSERT(index == 0 || index == 1);
    (index == 0 ? m_worldPoint1 : m_worldPoint2) += delta;
    UpdateTransform();
}

void ImageGraphicsItem::CommitMove() const
{
    // An item made from bytes alone has no image to store to and must not be committed.
    ASSERT(m_image != nullptr);
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_image->worldX1.Set(m_worldPoint1.x());
    m_image->worldY1.Set(m_worldPoint1.y());
    m_image->worldX2.Set(m_worldPoint2.x());
    m_image->worldY2.Set(m_worldPoint2.y());
    transaction.Commit(tr("Move image"));
}

QPainterPath ImageGraphicsItem::shape() const
{
    QPainterPath path;
    path.addRect(m_imageRect);
    return path;
}

void ImageGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->save();
    ClipToItem(*painter, boundingRect());
    SetupPainter(*painter);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (m_pixmap.isNull()) {
        if (Document* document = GetDocument()) {
            if (const AsyncRenderer* renderer = document->GetPdfRenderManager().GetRenderer(m_imageId)) {
                SceneWidget* sceneWidget = GetSceneWidget();
                renderer->RenderAsync(*painter, m_grayscale, sceneWidget ? sceneWidget->GetPrintScale() : 1.0,
                                      sceneWidget != nullptr && sceneWidget->IsPrinting());
            }
        }
    } else {
        painter->drawPixmap(0, 0, m_pixmap);
    }
    painter->restore();
    GraphicsObjectItem::paint(painter, option, widget);
}

}  // namespace mw::gui
