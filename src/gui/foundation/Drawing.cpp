/*
 * Paints text, hatches and images, builds paths, and computes rectangles, colours and data URLs.
 * The functions are free and keep no state between calls but the colour table in GetRandomColor.
 * Fitted text for a polygon or a point is turned into a rectangle and goes through one overload,
 * which measures with GetTextRect, picks a layout and then paints. Functions that change the
 * painter's transform or clip do so between save and restore, so the caller's painter comes back
 * as it was.
 */
#include "gui/foundation/Drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QLineF>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QTransform>
#include <QVector2D>

#include "geometry/Point.h"
#include "gui/foundation/ValueText.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

/// The largest span a text rectangle gets where it must not limit the text, and its half.
constexpr double kTextBoxSize = 32767.0;
// Must stay exactly half of kTextBoxSize, or centred text in DrawText shifts off its anchor point.
constexpr double kTextBoxHalf = 16383.5;
constexpr int kCentred = Qt::AlignCenter;
constexpr int kCentredWrapped = Qt::AlignCenter | Qt::TextWordWrap;

// Factors that shrink a text box into an area, for text laid level and for text turned by 90
// degrees.
struct FitScales {
    double horizontal;
    double turned;
};

FitScales GetFitScales(const QRectF& area, const QSizeF& box)
{
    const double w = box.width();
    const double h = box.height();
    return {std::min({area.width() / w, area.height() / h, 1.0}), std::min({area.height() / w, area.width() / h, 1.0})};
}

// A font whose size was set in pixels reports a point size of -1, so the pixel size stands in. The
// number is only meaningful together with SetFontSize, which makes the same choice of unit.
double GetFontSize(const QFont& font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
}

void SetFontSize(QFont& font, double size)
{
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(size);
    } else {
        // Pixel sizes are whole numbers: the fraction is cut so that the text does not outgrow its
        // fit, and 1 is the smallest size used.
        font.setPixelSize(std::max(1, static_cast<int>(size)));
    }
}

}  // namespace

// Anchors text at a point without limiting it: a huge box is placed so that the edge or centre
// named by the flags falls on the point, and the painter aligns the text inside. With
// Qt::AlignRight and x = 100 the box runs from -32667 to 100.
void DrawText(QPainter& painter, double x, double y, int flags, const QString& text, QRectF* boundingRect)
{
    if (flags & Qt::AlignHCenter) {
        x -= kTextBoxHalf;
    } else if (flags & Qt::AlignRight) {
        x -= kTextBoxSize;
    }
    // The box first lies wholly above the point; centring gives back half its height and top
    // alignment all of it. For y = 100 it spans -32667 to 100, or 100 to 32867 with Qt::AlignTop.
    y -= kTextBoxSize;
    if (flags & Qt::AlignVCenter) {
        y += kTextBoxHalf;
    } else if (flags & Qt::AlignTop) {
        y += kTextBoxSize;
    } else {
        // Without a vertical flag the painter would align to the top of the box, far above the
        // point.
        flags |= Qt::AlignBottom;
    }
    painter.drawText(QRectF(x, y, kTextBoxSize, kTextBoxSize), flags, text, boundingRect);
}

void DrawText(QPainter& painter, const QPointF& point, int flags, const QString& text, QRectF* boundingRect)
{
    DrawText(painter, point.x(), point.y(), flags, text, boundingRect);
}

// A negative width or height means no limit in that direction. The result is 4 larger each way
// than the font metrics say, a margin of 2 per side. With centred flags it lies in the middle of
// the measuring area, so callers use its size or move it.
QRect GetTextRect(const QString& text, const QFont& font, int flags, int width, int height)
{
    const int size = static_cast<int>(kTextBoxSize);
    const QRect area(0, 0, width < 0 ? size : width, height < 0 ? size : height);
    return QFontMetrics(font).boundingRect(area, flags, text).adjusted(-2, -2, 2, 2);
}

// Compares up to four layouts, level or turned and wrapped or not, by how little each must shrink
// the painter's font. The frame is sized to the text, not to the rectangle. Nothing is drawn for
// empty text, for a rectangle of 4 or less in width or height, or when the font would fall below
// 1.
void DrawFittedText(QPainter& painter, const QRectF& rect, const QString& text, const QColor& frameColor,
                    const QColor& fillColor)
{
    if (text.isEmpty()) {
        return;
    }
    QRectF area = rect.adjusted(2, 2, -2, -2);
    if (area.width() <= 0 || area.height() <= 0) {
        return;
    }
    const QFont baseFont = painter.font();
    const QRect natural = GetTextRect(text, baseFont, kCentred);
    if (natural.isEmpty()) {
        return;
    }
    FitScales scales = GetFitScales(area, natural.size());
    bool horizontalWraps = false;
    bool turnedWraps = false;
    // Text with its own line breaks keeps them; wrapping is tried only on a single line.
    if (!text.contains(QLatin1Char('\n'))) {
        // Rounded down, since rounding up would let wrapped lines run past the area.
        const QRect wrapped = GetTextRect(text, baseFont, kCentredWrapped, static_cast<int>(std::floor(area.width())),
                                          static_cast<int>(std::floor(area.height())));
        if (!wrapped.isEmpty()) {
            const FitScales wrappedScales = GetFitScales(area, wrapped.size());
            // Wrapping must win outright; on a tie the text stays on one line. In an area of 100 x
            // 100, a box of 200 x 20 scales by 0.5, while a wrapped one of 104 x 44 scales by
            // about 0.96 and is taken.
            if (wrappedScales.horizontal > scales.horizontal) {
                scales.horizontal = wrappedScales.horizontal;
                horizontalWraps = true;
            }
            if (wrappedScales.turned > scales.turned) {
                scales.turned = wrappedScales.turned;
                turnedWraps = true;
            }
        }
    }
    // Level text reads more easily, so turning must gain more than a third in size. Against a
    // horizontal scale of 0.5, a turned 0.6 gives 0.45 and stays level; 0.8 gives 0.6 and turns.
    const bool turned = 0.75 * scales.turned > scales.horizontal;
    const double scale = turned ? scales.turned : scales.horizontal;
    const bool wraps = turned ? turnedWraps : horizontalWraps;
    const double fontSize = GetFontSize(baseFont) * scale;
    if (fontSize < 1.0) {
        return;
    }

    // The early returns above all come before this save, which keeps it paired with the restore at
    // the end.
    painter.save();
    if (turned) {
        // After the move and the turn, x runs up the screen from the bottom left corner, so the
        // area starts at 0, 0 with width and height swapped and the text reads upwards.
        painter.translate(area.bottomLeft());
        painter.rotate(-90.0);
        area = QRectF(0, 0, area.height(), area.width());
    }
    QFont font = baseFont;
    SetFontSize(font, fontSize);
    painter.setFont(font);
    const int flags = wraps ? kCentredWrapped : kCentred;
    // Measured again at the final size, because font metrics do not scale exactly with the font.
    // Only wrapped text gets a width limit; the clip below cuts whatever still spills over.
    QRectF box = GetTextRect(text, font, flags, wraps ? static_cast<int>(std::floor(area.width())) : -1, -1);
    box.moveCenter(area.center());
    if (box.width() > 0 && box.height() > 0) {
        // Intersecting keeps the caller's own clip in force.
        painter.setClipRect(area, Qt::IntersectClip);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPen pen = painter.pen();
        const QBrush brush = painter.brush();
        painter.setPen(frameColor);
        // The fill is 90 % opaque whatever alpha the caller's colour carries.
        painter.setBrush(WithAlpha(fillColor, 0.9));
        painter.drawRoundedRect(box, 2, 2, Qt::AbsoluteSize);
        // The text takes the caller's pen, not the frame colour.
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawText(area, flags, text);
    }
    painter.restore();
}

// Fits the bounding rectangle, so text may cross the sloping edges of the polygon.
void DrawFittedText(QPainter& painter, const QPolygonF& polygon, const QString& text, const QColor& frameColor,
                    const QColor& fillColor)
{
    DrawFittedText(painter, polygon.boundingRect(), text, frameColor, fillColor);
}

// The rectangle around the point is so large that ordinary text keeps a scale of 1 and therefore
// stays level, unwrapped and at the painter's font size, centred on the point.
void DrawFittedTextAt(QPainter& painter, const QPointF& point, const QString& text, const QColor& frameColor,
                      const QColor& fillColor)
{
    DrawFittedText(painter, QRectF(point.x() - 16383, point.y() - 16383, 32766, 32766), text, frameColor,
                   fillColor);
}

// Joins the points by lines and replaces each right-angled corner with a quarter circle. Corners
// must lie between horizontal and vertical runs, otherwise std::invalid_argument is thrown. Fewer
// than two points give an empty path.
QPainterPath MakeRoundedPath(const std::vector<QPointF>& points, double radius)
{
    QPainterPath path;
    if (points.size() < 2) {
        return path;
    }
    path.moveTo(points.front());
    const auto same = [](double a, double b) { return utils::AreEqual(a, b, 1e-9, 1e-9); };
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const QPointF& p0 = points[i - 1];
        const QPointF& p1 = points[i];
        const QPointF& p2 = points[i + 1];
        // Neighbours that share an x or y have no right angle between them, so the line runs
        // straight to the point. This comes before the check for slanted runs, so such a point is
        // accepted whatever its own position.
        if (same(p0.x(), p2.x()) || same(p0.y(), p2.y())) {
            path.lineTo(p1);
            continue;
        }
        const bool incomingStraight = same(p0.x(), p1.x()) || same(p0.y(), p1.y());
        const bool outgoingStraight = same(p1.x(), p2.x()) || same(p1.y(), p2.y());
        if (!incomingStraight || !outgoingStraight) {
            MW_THROW(std::invalid_argument("MakeRoundedPath: invalid points"));
        }
        // Half the shorter run is the limit, so that arcs at both ends of a run cannot overlap:
        // radius 10 between runs of 12 and 40 becomes 6.
        const double r = std::min(radius, 0.5 * std::min(QLineF(p0, p1).length(), QLineF(p1, p2).length()));
        // QVector2D normalises in single precision, leaving near-unit and near-zero vectors as they are.
        const QPointF d1 = QVector2D(p0 - p1).normalized().toPointF();
        const QPointF d2 = QVector2D(p2 - p1).normalized().toPointF();
        // For (0,0), (10,0), (10,10) and r = 2, the arc starts at (8,0) around the centre (8,2),
        // sweeps from 90 to 0 degrees and ends at (10,2), where the next line carries on.
        const QPointF start = p1 + r * d1;
        const QPointF centre = start + r * d2;
        path.lineTo(start);
        const QPointF fromCentre = start - centre;
        // arcTo counts angles anticlockwise while y grows downwards, hence the negated y.
        const double startAngle = utils::RadiansToDegrees(std::atan2(-fromCentre.y(), fromCentre.x()));
        // The sign tells which way the path turns, and so which way the arc must sweep.
        const double cross = (r * d1.x()) * (r * d2.y()) - (r * d1.y()) * (r * d2.x());
        path.arcTo(QRectF(centre - QPointF(r, r), QSizeF(2 * r, 2 * r)), startAngle, cross > 0 ? 90.0 : -90.0);
    }
    path.lineTo(points.back());
    return path;
}

// Builds a closed triangle with its tip on the last point. From (0,0) to (10,0) with size 3 the
// corners are (10,0), (7,-3) and (7,3). The path is empty if there is no direction to take: fewer
// than two points, or all of them equal to the last.
QPainterPath MakeArrowHead(const std::vector<QPointF>& points, double size)
{
    QPainterPath path;
    if (points.size() < 2) {
        return path;
    }
    const QPointF tip = points.back();
    // QPointF's equality is the toolkit's fuzzy comparison per coordinate.
    const auto previous =
        std::find_if(points.rbegin() + 1, points.rend(), [&tip](const QPointF& point) { return point != tip; });
    if (previous == points.rend()) {
        return path;
    }
    QTransform transform;
    transform.translate(tip.x(), tip.y());
    // Uses the nearest earlier point that differs from the tip, so repeated end points do not
    // spoil the direction. No y is negated here, since rotate and atan2 both turn from x towards
    // y.
    transform.rotate(utils::RadiansToDegrees(std::atan2(tip.y() - previous->y(), tip.x() - previous->x())));
    const QPolygonF head({QPointF(0, 0), QPointF(-size, -size), QPointF(-size, size)});
    path.addPolygon(transform.map(head));
    path.closeSubpath();
    return path;
}

// Draws diagonal hatches line by line after dropping the transform, so their spacing and width do
// not change with the zoom. Other brushes go to drawPath with the caller's pen; a hatched path
// gets no outline.
void FillPathWithPattern(QPainter& painter, const QPainterPath& path, double lineWidth)
{
    const QBrush brush = painter.brush();
    const Qt::BrushStyle style = brush.style();
    const bool hatched = style == Qt::BDiagPattern || style == Qt::DiagCrossPattern;
    if (!hatched) {
        // Only the two diagonal hatches are drawn in device space; the others have no caller.
        ASSERT(style == Qt::NoBrush || style == Qt::SolidPattern || style >= Qt::LinearGradientPattern);
        painter.drawPath(path);
        return;
    }
    const QTransform transform = painter.transform();
    const QRectF bounds = transform.mapRect(path.boundingRect());
    const QPainterPath devicePath = transform.map(path);

    painter.save();
    painter.resetTransform();
    // Has to follow resetTransform, because the clip path is already mapped to device coordinates.
    painter.setClipPath(devicePath, Qt::IntersectClip);
    painter.setPen(QPen(brush.color(), lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);

    // A cosmetic width (0) draws one-pixel lines: space them as for width 1 rather than never advance.
    const double spacing = 5.0 * (lineWidth > 0 ? lineWidth : 1.0);
    // Starting on a multiple of the spacing puts the first set of lines on a grid shared by all
    // shapes, so hatches of neighbours line up: with spacing 5 and a left edge at 23 it starts at
    // 20.
    const double x0 = utils::FloorToInt(bounds.left() / spacing) * spacing;
    QList<QLineF> lines;
    // These lines lean left on their way down, so the loop runs a full height past the right edge
    // to cover the bottom right corner.
    for (double x = x0; x < bounds.left() + bounds.width() + bounds.height(); x += spacing) {
        lines.append(QLineF(x, bounds.top(), x - bounds.height(), bounds.top() + bounds.height()));
    }
    if (style == Qt::DiagCrossPattern) {
        // The crossing set leans right, so it starts a full height further left to cover the
        // bottom left corner.
        for (double x = x0 - bounds.height(); x < bounds.left() + bounds.width(); x += spacing) {
            lines.append(QLineF(x, bounds.top(), x + bounds.height(), bounds.top() + bounds.height()));
        }
    }
    painter.drawLines(lines);
    painter.restore();
}

// Stretches the image over four corners, given in the order of the image's top left, top right,
// bottom right and bottom left. A null image, or corners that allow no mapping, draw nothing.
void DrawQuadImage(QPainter& painter, const QPolygonF& quad, const QImage& image)
{
    ASSERT(quad.size() == 4);
    QTransform transform;
    if (image.isNull() || !QTransform::squareToQuad(quad, transform)) {
        return;
    }
    painter.save();
    // Combined with the painter's transform, so the corners are in the painter's current
    // coordinates. The scale after it acts on the image first and brings its pixels down to the
    // unit square that the mapping expects.
    painter.setTransform(transform, true);
    painter.scale(1.0 / image.width(), 1.0 / image.height());
    painter.drawImage(QPointF(0, 0), image);
    painter.restore();
}

// Returns how far along the path, from 0 to 1, the spot nearest to the point lies. For (0,0),
// (10,0), (10,10) and the point (12,5), the second segment is nearest, at 10 + 10 * 0.5 = 15 of
// 20, which gives 0.75. The path may hold straight segments only.
double ClosestPathPercentage(const QPainterPath& path, const QPointF& point)
{
    double bestDistance = std::numeric_limits<double>::max();
    double bestPosition = 0.0;
    double length = 0.0;
    QPointF segmentEnd(0, 0);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        ASSERT(!element.isCurveTo());
        const QPointF segmentStart = segmentEnd;
        segmentEnd = QPointF(element.x, element.y);
        // A move starts a new subpath; the gap it jumps adds no length.
        if (element.isMoveTo()) {
            continue;
        }
        const geometry::Point p = ToPoint(point);
        const geometry::Point a = ToPoint(segmentStart);
        const geometry::Point b = ToPoint(segmentEnd);
        const double segmentLength = QLineF(segmentStart, segmentEnd).length();
        const double distance = geometry::GetDistanceToSegment(p, a, b);
        // On equal distances the earlier segment wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            bestPosition = length + segmentLength * geometry::GetSegmentParameter(p, a, b);
        }
        length += segmentLength;
    }
    const double pathLength = path.length();
    // A path without length has no positions along it; its start is the only answer.
    if (!(pathLength > 0)) {
        return 0.0;
    }
    // Rounding in the summed lengths could otherwise push the result slightly past 1.
    return std::clamp(bestPosition / pathLength, 0.0, 1.0);
}

// Returns where the segment, not its endless extension, crosses the border, ordered from its first
// end. A segment wholly inside yields nothing, as do a segment without length and an empty
// rectangle.
std::vector<QPointF> IntersectLineWithRect(const QLineF& line, const QRectF& rect)
{
    if (line.p1() == line.p2() || rect.width() <= 0 || rect.height() <= 0) {
        return {};
    }
    const QLineF edges[] = {
        {rect.topLeft(), rect.bottomLeft()},
        {rect.topRight(), rect.bottomRight()},
        {rect.topLeft(), rect.topRight()},
        {rect.bottomLeft(), rect.bottomRight()},
    };
    std::vector<std::pair<double, QPointF>> crossings;
    for (const QLineF& edge : edges) {
        QPointF crossing;
        if (line.intersects(edge, &crossing) == QLineF::BoundedIntersection) {
            crossings.emplace_back(QLineF(line.p1(), crossing).length(), crossing);
        }
    }
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // A segment through a corner meets two edges at one spot. Equal distances from the same end
    // mean the same point, and std::unique drops only neighbours, so the sort must come first.
    crossings.erase(std::unique(crossings.begin(), crossings.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                    crossings.end());
    std::vector<QPointF> points;
    points.reserve(crossings.size());
    for (const auto& crossing : crossings) {
        points.push_back(crossing.second);
    }
    return points;
}

// The smallest rectangle holding both; a point already inside changes nothing.
QRectF ExtendRect(const QRectF& rect, const QPointF& point)
{
    const QPointF topLeft(std::min(point.x(), rect.left()), std::min(point.y(), rect.top()));
    const QPointF bottomRight(std::max(point.x(), rect.right()), std::max(point.y(), rect.bottom()));
    return QRectF(topLeft, bottomRight);
}

// Keeps the centre and the diagonal and changes only the proportions: 6 x 8 with a ratio of 4 to 3
// becomes 8 x 6, so one side may grow. A ratio with a side of 0 or less returns the rectangle as
// it is.
QRectF ResizeToAspectRatio(const QRectF& rect, double width, double height)
{
    if (utils::IsLessOrEqual(width, 0.0) || utils::IsLessOrEqual(height, 0.0)) {
        return rect;
    }
    const QPointF centre = rect.center();
    const double diagonal = 2.0f * QVector2D(centre - rect.topLeft()).length();
    const double angle = std::atan2(height, width);
    QRectF result(QPointF(0, 0), QSizeF(diagonal * std::cos(angle), diagonal * std::sin(angle)));
    result.moveCenter(centre);
    return result;
}

// Grows one side at most, so the result covers the input: 100 x 50 at 1 to 1 becomes 100 x 100
// around the same centre.
QRectF ExpandToAspectRatio(const QRectF& rect, double width, double height)
{
    if (utils::IsLessOrEqual(width, 0.0) || utils::IsLessOrEqual(height, 0.0)) {
        return rect;
    }
    const double scale = std::max(rect.width() / width, rect.height() / height);
    QRectF result(QPointF(0, 0), QSizeF(width * scale, height * scale));
    result.moveCenter(rect.center());
    return result;
}

// Shrinks first, then shifts by no more than needed. An empty `bounds` gives an empty rectangle at
// the origin. Without `keepAspectRatio` each side is cut on its own.
QRectF FitRect(const QRectF& rect, const QRectF& bounds, bool keepAspectRatio)
{
    if (bounds.width() <= 0 || bounds.height() <= 0) {
        return QRectF(0, 0, 0, 0);
    }
    double width = rect.width();
    double height = rect.height();
    if (width > bounds.width()) {
        const double factor = bounds.width() / width;
        width = bounds.width();
        if (keepAspectRatio) {
            height *= factor;
        }
        // Height is tested after the width has scaled it: 200 x 300 into 100 x 100 becomes 100 x
        // 150, then about 66.7 x 100.
        if (height > bounds.height()) {
            const double second = bounds.height() / height;
            height = bounds.height();
            if (keepAspectRatio) {
                width *= second;
            }
        }
    } else if (height > bounds.height()) {
        const double factor = bounds.height() / height;
        height = bounds.height();
        if (keepAspectRatio) {
            width *= factor;
        }
    }
    QRectF result(0, 0, width, height);
    // The size fits by now, so moving one side inside cannot push the opposite one out.
    result.moveCenter(rect.center());
    if (result.left() < bounds.left()) {
        result.moveLeft(bounds.left());
    }
    if (result.right() > bounds.right()) {
        result.moveRight(bounds.right());
    }
    if (result.top() < bounds.top()) {
        result.moveTop(bounds.top());
    }
    if (result.bottom() > bounds.bottom()) {
        result.moveBottom(bounds.bottom());
    }
    return result;
}

// Replaces the colour's alpha rather than multiplying it; 0 is transparent and 1 opaque.
QColor WithAlpha(const QColor& color, double alpha)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(alpha));
    return result;
}

// `weight` is the share of the first colour: 200 and 100 at 0.25 give 125. The result is opaque
// whatever alpha the inputs have, and the clamp holds channels in range for weights outside 0 to
// 1.
QColor MixColors(const QColor& first, const QColor& second, double weight)
{
    const auto mix = [weight](int a, int b) { return std::clamp(utils::RoundToInt(a * weight + b * (1.0 - weight)), 0, 255); };
    return QColor(mix(first.red(), second.red()), mix(first.green(), second.green()), mix(first.blue(), second.blue()),
                  255);
}

// Draws among Qt's named colours until one has a luminance within the two limits, both included.
QColor GetRandomColor(double minimum, double maximum)
{
    struct NamedColor {
        QColor color;
        double luminance;
    };
    static const std::vector<NamedColor> colors = [] {
        std::vector<NamedColor> list;
        for (const QString& name : QColor::colorNames()) {
            // Left out because it is black with zero alpha and would count as a dark colour.
            if (name != QLatin1String("transparent")) {
                const QColor color = QColor::fromString(name);
                list.push_back({color, 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF()});
            }
        }
        return list;
    }();
    // A range that no named colour meets would draw for ever.
    const bool reachable = std::any_of(colors.begin(), colors.end(), [minimum, maximum](const NamedColor& entry) {
        return minimum <= entry.luminance && entry.luminance <= maximum;
    });
    ASSERT(reachable);
    for (;;) {
        const auto index = static_cast<std::size_t>(std::floor(utils::GetRandomNumber() * colors.size()));
        // Guards the index should the random number come out as 1.
        const NamedColor& entry = colors[std::min(index, colors.size() - 1)];
        if (minimum <= entry.luminance && entry.luminance <= maximum) {
            return entry.color;
        }
    }
}

QImage ToGrayscale(const QImage& image)
{
    // One 32-bit value per pixel lets the loop write QRgb directly, and colours not premultiplied
    // by alpha can be weighted as they are. The caller's image stays unchanged.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            // The weights add up to 32, so white stays at 255; pure red becomes 2805 / 32 = 87.
            const int grey = (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) / 32;
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
    return result;
}

// Draws white text on red, with the font sized to the width alone. A size that yields no image
// returns the null image before a painter is opened on it.
QImage MakeTextImage(int width, int height, const QString& text)
{
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) {
        return image;
    }
    image.fill(QColor(255, 0, 0));
    QPainter painter(&image);
    QFont font = painter.font();
    const int advance = QFontMetrics(font, &image).horizontalAdvance(text);
    if (advance > 0) {
        // Scales in proportion: 10 points with an advance of 50 in a width of 200 give 40.
        const int size = static_cast<int>(font.pointSizeF() * width / advance);
        if (size > 0) {
            font.setPointSize(size);
        }
    }
    // Advance does not grow strictly in step with the font size, so the estimate may be too wide
    // and is lowered point by point, down to 1 at the least.
    while (QFontMetrics(font, &image).horizontalAdvance(text) > width && font.pointSize() > 1) {
        font.setPointSize(font.pointSize() - 1);
    }
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Breaking anywhere covers text still too wide at the smallest size.
    painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    return image;
}

QImage MakeTextImage(const QSize& size, const QString& text)
{
    return MakeTextImage(size.width(), size.height(), text);
}

// A file that cannot be opened gives an empty string. The type comes from the name and the content
// together.
QString ToDataUrl(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    const QString mimeType = QMimeDatabase().mimeTypeForFileNameAndData(fileName, data).name();
    return QStringLiteral("data:%1;base64,%2").arg(mimeType, QString::fromLatin1(data.toBase64()));
}

// Encodes in memory as PNG, which is lossless, so the type in the URL is fixed.
QString ToDataUrl(const QPixmap& pixmap)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG", 100);
    return QStringLiteral("data:image/png;base64,%1").arg(QString::fromLatin1(data.toBase64()));
}

}  // namespace mw::gui
