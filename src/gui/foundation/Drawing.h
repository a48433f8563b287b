#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

class QFont;
class QLineF;
class QPainter;
class QPixmap;
class QPolygonF;
class QSize;

namespace mw::gui {

/// Text anchored at (x, y) by its alignment: with no vertical flag the text sits on the
/// anchor, with no horizontal flag it starts there.
void DrawText(QPainter& painter, double x, double y, int flags, const QString& text,
              QRectF* boundingRect = nullptr);
void DrawText(QPainter& painter, const QPointF& point, int flags, const QString& text,
              QRectF* boundingRect = nullptr);

/// The font metrics' bounding rectangle of the text laid out in (0, 0, width, height), with -1
/// meaning unlimited, grown by 2 pixels on every side.
QRect GetTextRect(const QString& text, const QFont& font, int flags, int width = -1, int height = -1);

/// Text in a rounded box, shrunk (never enlarged) to fit the rectangle and turned by -90 degrees
/// when that fits much better.
void DrawFittedText(QPainter& painter, const QRectF& rect, const QString& text, const QColor& frameColor,
                    const QColor& fillColor);
void DrawFittedText(QPainter& painter, const QPolygonF& polygon, const QString& text, const QColor& frameColor,
                    const QColor& fillColor);
/// A label box centred on the point, at the painter font's size.
void DrawFittedTextAt(QPainter& painter, const QPointF& point, const QString& text, const QColor& frameColor,
                      const QColor& fillColor);

/// A polyline of horizontal and vertical segments with quarter-circle corners; throws
/// std::invalid_argument when a turning corner is not axis-parallel on both sides.
QPainterPath MakeRoundedPath(const std::vector<QPointF>& points, double radius);
/// A right-angled triangle at the last point, pointing along the last segment of non-zero length.
QPainterPath MakeArrowHead(const std::vector<QPointF>& points, double size);

/// Fills the path with the painter's brush; the diagonal hatches are drawn as lines in device
/// space so that neighbouring shapes line up.
void FillPathWithPattern(QPainter& painter, const QPainterPath& path, double lineWidth);

/// The image's corners on the quad's four points, in order top-left, top-right, bottom-right,
/// bottom-left.
void DrawQuadImage(QPainter& painter, const QPolygonF& quad, const QImage& image);

/// Where along the (straight-segment) path the point lies closest, as a fraction of its length.
double ClosestPathPercentage(const QPainterPath& path, const QPointF& point);

/// The crossings of the segment with the rectangle's edges, nearest the line's first point first.
std::vector<QPointF> IntersectLineWithRect(const QLineF& line, const QRectF& rect);

QRectF ExtendRect(const QRectF& rect, const QPointF& point);
/// Same centre and diagonal, sides in the ratio width : height.
QRectF ResizeToAspectRatio(const QRectF& rect, double width, double height);
/// The smallest rectangle of the aspect width : height around the rectangle, same centre.
QRectF ExpandToAspectRatio(const QRectF& rect, double width, double height);
/// The rectangle cut to the bounds' size, centred where it was, then moved into the bounds.
QRectF FitRect(const QRectF& rect, const QRectF& bounds, bool keepAspectRatio);

inline QRectF AdjustToAspectRatio(const QRectF& rect, double width, double height)
{
    return ResizeToAspectRatio(rect, width, height);
}
inline QRectF ConstrainRect(const QRectF& rect, const QRectF& bounds, bool keepAspectRatio)
{
    return FitRect(rect, bounds, keepAspectRatio);
}

QColor WithAlpha(const QColor& color, double alpha);
/// first * weight + second * (1 - weight) per channel, opaque.
QColor MixColors(const QColor& first, const QColor& second, double weight);
/// A named colour whose luminance lies in [minimum, maximum]; a range that no named colour
/// meets fails the internal check "reachable" instead of drawing for ever.
QColor GetRandomColor(double minimum, double maximum);
inline QColor RandomColor(double minimum, double maximum)
{
    return GetRandomColor(minimum, maximum);
}

/// Safe on worker threads (images only).
QImage ToGrayscale(const QImage& image);
/// A red picture with the message in white, for a page, tile or map image that failed.
/// Safe on worker threads.
QImage MakeTextImage(int width, int height, const QString& text);
QImage MakeTextImage(const QSize& size, const QString& text);

/// "data:<mime type>;base64,..." of the file's content; empty when it cannot be read.
QString ToDataUrl(const QString& fileName);
QString ToDataUrl(const QPixmap& pixmap);

}  // namespace mw::gui
