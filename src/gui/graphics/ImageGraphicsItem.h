#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

#include "gui/graphics/GraphicsObjectItem.h"
#include "serialization/Types.h"

namespace mw::presentation {
class Image;
}

namespace mw::gui {

/// A raster picture or a PDF page in the scene, pinned by two reference points of the
/// picture to two scene points; dragging the pinned points (its handles) places, scales and,
/// with a kept aspect ratio, turns the picture. PDF pages of image objects are drawn through
/// the document's PDF renderer, everything else from a pixmap decoded once. GUI thread only.
class ImageGraphicsItem : public GraphicsObjectItem {
    Q_OBJECT

public:
    /// `imageSpace` shows the picture in its own coordinates without handles, as the image's
    /// marker page does. The image is not owned.
    ImageGraphicsItem(presentation::Image* image, SceneWidget* sceneWidget, bool imageSpace, QGraphicsItem* parent);
    /// A preview of the bytes without object.
    ImageGraphicsItem(const QByteArray& data, SceneWidget* sceneWidget, QGraphicsItem* parent);
    ~ImageGraphicsItem() override;

    /// Loads the picture; a PDF file of an image object goes to its renderer (internal
    /// check "doc" when it has none).
    void Init(const std::uint8_t* data, std::size_t size);
    /// Stretches the picture over the rect, corner to corner.
    void SetRect(const QRectF& sceneRect);
    /// One picture pixel per screen pixel, top-left corner at the point.
    void SetPosition(const QPointF& scenePoint);
    void UpdateTransform();

    /// A picture of the bytes at the size: PDF pages stretched to it, raster pictures scaled
    /// within it with their aspect ratio.
    static QPixmap MakePixmap(const std::uint8_t* data, std::size_t size, int width, int height);
    /// MakePixmap of the image's bytes, in grey when the image asks for it.
    static QPixmap MakePreviewPixmap(const presentation::Image& image, int width, int height);

    presentation::Image* GetObject() const { return m_image; }
    const QRectF& GetImageRect() const { return m_imageRect; }
    bool HasPixmap() const { return !m_pixmap.isNull(); }

    QRectF GetSceneRect() const override;
    QRectF GetRect() const override;
    int GetPointCount() const override;
    QPointF GetPoint(int index) const override;
    void MovePoint(int index, const QPointF& delta, const QPoint& screenDelta) override;
    void CommitMove() const override;

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPixmap m_pixmap;
    QRectF m_imageRect;
    serialization::ObjectIdType m_imageId{};
    bool m_invertX = false;
    bool m_invertY = false;
    bool m_grayscale = false;
    presentation::Image* m_image = nullptr;
    QPointF m_imagePoint1;
    QPointF m_imagePoint2;
    QPointF m_worldPoint1;
    QPointF m_worldPoint2;
    bool m_imageSpace = false;
    bool m_maintainAspectRatio = false;
};

}  // namespace mw::gui
