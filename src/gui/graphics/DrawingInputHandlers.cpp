/*
 * Turns mouse gestures in a graphical view into drawn objects: polygon, line, rectangle, ellipse,
 * text box and image. The polygon tool gets its collected points at once. The drag tools share
 * three steps: `MakeItem` builds a preview item at the start point, `MoveItem` stretches it to the
 * current point, and `MakeObject` creates the lasting object from the two end points. The image
 * tool differs, as it must be given its file first and reads the placement back from the preview.
 * New objects take the view's settings and go through `domain::AnnounceCreated`.
 */
#include "gui/graphics/DrawingInputHandlers.h"

#include <algorithm>

#include <QApplication>

#include "domain/core/Object.h"
#include "gui/graphics/EllipseGraphicsItem.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/ImageGraphicsItem.h"
#include "gui/graphics/LineGraphicsItem.h"
#include "gui/graphics/RectangleGraphicsItem.h"
#include "gui/graphics/TextBoxGraphicsItem.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/Ellipse.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/Line.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/views/ViewSettings.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// The width of the text box that a click makes, in average characters of the view's font.
constexpr int kClickBoxCharacters = 20;

// The drawn objects' constructors take the settings by reference, so a view without settings
// cannot host these tools; the assertion states that precondition in one place.
presentation::ViewSettings& GetSettings(GraphicalView& view)
{
    presentation::ViewSettings* settings = view.GetViewSettings();
    ASSERT(settings != nullptr);
    return *settings;
}

}  // namespace

PolygonInputHandler::PolygonInputHandler(GraphicalView& view)
    : MultiPointInputHandler(view, QStringLiteral("InsertPolygon"))
{
}

// Null means that the points make no polygon.
domain::Object* PolygonInputHandler::MakeObject(const std::vector<geometry::Point>& points)
{
    // This test also ends the recursion below, which shortens the list by one point per call.
    if (points.size() < 3) {
        return nullptr;
    }
    // A closing click repeats the first corner, which the polygon joins by itself.
    if (points.front() == points.back()) {
        // The shortened list goes through both tests again. Corners A, B, C, A become A, B, C and
        // make a triangle, while A, B, A becomes A, B and yields null, since a closing click does
        // not count as a third corner.
        return MakeObject(std::vector<geometry::Point>(points.begin(), points.end() - 1));
    }
    return domain::AnnounceCreated(new presentation::Polygon(points, GetSettings(GetView())));
}

LineInputHandler::LineInputHandler(GraphicalView& view)
    : DualPointInputHandler(view, QStringLiteral("InsertLine"), QString())
{
}

std::unique_ptr<GraphicsObjectItem> LineInputHandler::MakeItem(SceneWidget& widget, const QPointF& start)
{
    // The preview starts with no length, both ends on the start point, and with a default pen and
    // brush, as there is no object yet to take a style from.
    return std::make_unique<LineGraphicsItem>(QLineF(start, start), QPen(), QBrush(), &widget, nullptr);
}

void LineInputHandler::MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current)
{
    // The downcast holds because the item comes from this class's own `MakeItem`; a change of the
    // item type there must be made here too. The other tools rely on the same pairing.
    static_cast<LineGraphicsItem&>(item).SetLine(QLineF(start, current));
}

domain::Object* LineInputHandler::MakeObject(const GraphicsObjectItem&, const QPointF& start, const QPointF& end)
{
    return domain::AnnounceCreated(
        new presentation::Line(start.x(), start.y(), end.x(), end.y(), GetSettings(GetView())));
}

RectangleInputHandler::RectangleInputHandler(GraphicalView& view)
    : DualPointInputHandler(view, QStringLiteral("InsertRectangle"), QString())
{
}

std::unique_ptr<GraphicsObjectItem> RectangleInputHandler::MakeItem(SceneWidget& widget, const QPointF& start)
{
    return std::make_unique<RectangleGraphicsItem>(QRectF(start, start), &widget, nullptr);
}

void RectangleInputHandler::MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current)
{
    // The rect is not normalized: a drag to the left or upwards gives a negative width or height.
    // From (10, 10) to (4, 6) the width is -6 and the height -4.
    static_cast<RectangleGraphicsItem&>(item).SetRect(QRectF(start, current));
}

domain::Object* RectangleInputHandler::MakeObject(const GraphicsObjectItem&, const QPointF& start, const QPointF& end)
{
    // Takes the raw end points, so the stored corners keep the order of the drag, as in the
    // preview.
    return domain::AnnounceCreated(
        new presentation::Rectangle(start.x(), start.y(), end.x(), end.y(), GetSettings(GetView())));
}

EllipseInputHandler::EllipseInputHandler(GraphicalView& view)
    : DualPointInputHandler(view, QStringLiteral("InsertEllipse"), QString())
{
}

std::unique_ptr<GraphicsObjectItem> EllipseInputHandler::MakeItem(SceneWidget& widget, const QPointF& start)
{
    return std::make_unique<EllipseGraphicsItem>(QRectF(start, start), &widget, nullptr);
}

void EllipseInputHandler::MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current)
{
    static_cast<EllipseGraphicsItem&>(item).SetRect(QRectF(start, current));
}

domain::Object* EllipseInputHandler::MakeObject(const GraphicsObjectItem&, const QPointF& start, const QPointF& end)
{
    return domain::AnnounceCreated(
        new presentation::Ellipse(start.x(), start.y(), end.x(), end.y(), GetSettings(GetView())));
}

TextBoxInputHandler::TextBoxInputHandler(GraphicalView& view)
    : DualPointInputHandler(view, QStringLiteral("InsertTextBox"), QString())
{
}

std::unique_ptr<GraphicsObjectItem> TextBoxInputHandler::MakeItem(SceneWidget& widget, const QPointF& start)
{
    return std::make_unique<TextBoxGraphicsItem>(QString(), start, 0, 0, &widget, nullptr);
}

void TextBoxInputHandler::MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current)
{
    static_cast<TextBoxGraphicsItem&>(item).SetRect(QRectF(start, current));
}

domain::Object* TextBoxInputHandler::MakeObject(const GraphicsObjectItem&, const QPointF& start, const QPointF& end)
{
    // The rect may have a negative width or height after a drag to the left or upwards; its centre
    // comes out the same in either direction.
    const QRectF rect(start, end);
    const SceneWidget& sceneWidget = GetView().GetSceneWidget();
    // The box keeps the dragged size in screen pixels and is anchored at the rect's centre.
    QSize size = sceneWidget.MapFromScene(rect).boundingRect().size();
    // A box lower than a line shows no text, nor does its editor: a click (a press and release
    // closer than a drag) gets a line of some twenty characters, a drag at least a line's height.
    const QSize line = TextBoxGraphicsItem::GetLineBoxSize(sceneWidget, kClickBoxCharacters);
    const int drag = QApplication::startDragDistance();
    // Both sides must be within the drag distance to count as a click. With a distance of 10, a 3
    // by 2 box becomes a full line box, while a 200 by 4 box keeps its width of 200 and is only
    // raised to the line's height.
    if (size.width() <= drag && size.height() <= drag) {
        size = line;
    } else {
        size.setHeight(std::max(size.height(), line.height()));
    }
    return domain::AnnounceCreated(new presentation::TextBox(presentation::TextBox::kEmptyText, rect.center().x(),
                                                             rect.center().y(), size.width(), size.height(),
                                                             GetSettings(GetView())));
}

ImageInputHandler::ImageInputHandler(GraphicalView& view)
    : DualPointInputHandler(view, QStringLiteral("InsertImage"),
                            tr("Left click to add image. Left click and drag to add and resize image. Right click or "
                               "Esc to cancel."))
{
}

// Must run before a press starts the entry, since `MakeItem` builds the preview from these bytes.
// `MakeObject` reads the same bytes again, so replacing them halfway would create another picture
// than the one previewed.
void ImageInputHandler::SetImage(const QString& fileName, const QByteArray& data)
{
    m_fileName = fileName;
    m_data = data;
}

std::unique_ptr<GraphicsObjectItem> ImageInputHandler::MakeItem(SceneWidget& widget, const QPointF& start)
{
    auto item = std::make_unique<ImageGraphicsItem>(m_data, &widget, nullptr);
    // Only a position is set here, no rect, so a click without a drag leaves the size to the
    // preview item.
    item->SetPosition(start);
    return item;
}

void ImageInputHandler::MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current)
{
    static_cast<ImageGraphicsItem&>(item).SetRect(QRectF(start, current));
}

// The two end points are ignored: after a click they would span no area, whereas the preview item
// has a real extent in both cases.
domain::Object* ImageInputHandler::MakeObject(const GraphicsObjectItem& item, const QPointF&, const QPointF&)
{
    // The preview holds the placement: its picture corners and where they lie in the scene.
    const auto& preview = static_cast<const ImageGraphicsItem&>(item);
    auto* image = domain::AnnounceCreated(new presentation::Image(
        reinterpret_cast<const std::uint8_t*>(m_data.constData()), static_cast<std::size_t>(m_data.size()),
        GetSettings(GetView())));
    image->name.Set(m_fileName.toStdString());
    const SceneWidget& sceneWidget = GetView().GetSceneWidget();
    const bool invertX = sceneWidget.IsHorizontallyFlipped();
    const bool invertY = sceneWidget.IsVerticallyFlipped();
    image->invertX.Set(invertX);
    image->invertY.Set(invertY);
    // The object's reference points are read in the picture as it mirrors it (along a map's
    // northward axis): the corners the preview pinned are mirrored with it, so that the
    // image lies as the preview showed it.
    const QRectF& imageRect = preview.GetImageRect();
    // For a picture rect of 400 by 300 at the origin in a horizontally flipped view, the top left
    // corner (0, 0) becomes (400, 0) and the bottom right corner (400, 300) becomes (0, 300).
    // Without a flip the points pass unchanged.
    const auto mirrored = [&](const QPointF& point) {
        return QPointF(invertX ? imageRect.width() - point.x() : point.x(),
                       invertY ? imageRect.height() - point.y() : point.y());
    };
    const QPointF image1 = mirrored(imageRect.topLeft());
    const QPointF image2 = mirrored(imageRect.bottomRight());
    image->imageX1.Set(image1.x());
    image->imageY1.Set(image1.y());
    image->imageX2.Set(image2.x());
    image->imageY2.Set(image2.y());
    // Preview points 0 and 1 are the scene positions of the picture's top left and bottom right
    // corners, so they pair with `image1` and `image2`. They are not mirrored; swapping them as
    // well would cancel the flip.
    const QPointF world1 = preview.GetPoint(0);
    const QPointF world2 = preview.GetPoint(1);
    image->worldX1.Set(world1.x());
    image->worldY1.Set(world1.y());
    image->worldX2.Set(world2.x());
    image->worldY2.Set(world2.y());
    return image;
}

}  // namespace mw::gui
