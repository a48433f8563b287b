// Draws the program's icon set: every image at 16x16 and 32x32 under <out>/16x16 and <out>/32x32,
// and <out>/marlowen_icons.qrc listing them under the prefix "/resources/bitmaps".
// Runs at build time without a display: QImage and QPainter only, no text.

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <utility>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QTextStream>

namespace {

using Draw = std::function<void(QPainter&)>;

// The shared dark grey of outlines. It is built before main starts, so it is ready when main calls
// the drawing functions, which use it as the colour of their pens.
const QColor kOutline(60, 60, 60);

// Draws the panel that many icons start from. Coordinates here, as in the other helpers, are units
// of a 16 by 16 grid, which WriteIcon scales to the real image size. Like the other helpers it
// leaves its pen and brush set on the painter, so a caller that goes on drawing must set its own
// first, unless it wants these.
void Frame(QPainter& p, const QColor& fill = Qt::white)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(fill);
    // The half coordinates keep the edges sharp. The left edge is centred on x = 1.5 with a pen of
    // width 1, so it covers 1 to 2, one whole pixel at size 16 and two at size 32. The inside
    // therefore starts at x = 2 and y = 3, which is where the callers place their fillRect bands.
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
}

// Strokes an open line through the points in order. The initializer_list parameter lets callers
// write the points as nested braces. Afterwards the brush is empty, so a shape drawn next is
// hollow until a new brush is set, and the pen keeps the round caps of this line.
void Polyline(QPainter& p, std::initializer_list<QPointF> points, const QColor& color, double width)
{
    // Round caps extend the line past its end points by half the width. A line of width 3 from x =
    // 2.5 to 13.5 therefore covers 1 to 15, so points near the border need that much room.
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(QList<QPointF>(points)));
}

// Draws the rectangles in list order with one fill, so where two overlap the later one lies on
// top. An empty list draws nothing but still changes the pen and brush.
void Bars(QPainter& p, std::initializer_list<QRectF> bars, const QColor& color)
{
    // darker(150) divides the brightness of the colour by 1.5, so a grey of 120 gets an edge of
    // about 80. The edge thus follows the fill and callers pass one colour only.
    p.setPen(QPen(color.darker(150), 0.8));
    p.setBrush(color);
    for (const QRectF& bar : bars) {
        p.drawRect(bar);
    }
}

// Draws a folded map in three panels. The whole sheet is painted green first and the middle panel
// blue over it. MapPanels also serves as the base of map_torn.png, which paints over its right
// side.
void MapPanels(QPainter& p)
{
    // The top edge zigzags between y = 3 and 1.5 and the bottom edge between 14.5 and 13, which
    // gives the folds at x = 5.5 and x = 10.5.
    const QPolygonF outline({{1, 3}, {5.5, 1.5}, {10.5, 3}, {15, 1.5}, {15, 13}, {10.5, 14.5}, {5.5, 13}, {1, 14.5}});
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(QColor(170, 215, 160));
    p.drawPolygon(outline);
    p.setBrush(QColor(140, 190, 230));
    // These four corners are points of the outline above. They must be moved together with it, or
    // the blue panel no longer meets the folds. The pen is still the one set for the outline.
    p.drawPolygon(QPolygonF({{5.5, 1.5}, {10.5, 3}, {10.5, 14.5}, {5.5, 13}}));
}


/// A sheet of paper with a folded corner.
void Page(QPainter& p, double x = 3.5, double y = 1.5, const QColor& fill = Qt::white)
{
    // The sheet is 9 units wide and 12.5 high, measured from (x, y). With the defaults it runs
    // from (3.5, 1.5) to (12.5, 14), so a caller choosing another origin has to allow for that
    // size on the 16 unit grid.
    p.setPen(QPen(kOutline, 0.9));
    p.setBrush(fill);
    p.drawPolygon(QPolygonF({{x, y}, {x + 6.5, y}, {x + 9, y + 2.5}, {x + 9, y + 12.5}, {x, y + 12.5}}));
    // The polygon cuts the corner off along a slant. This line adds the two inner edges of the
    // flap, 2.5 units each, and it has to follow the polygon, whose fill would cover it.
    Polyline(p, {{x + 6.5, y}, {x + 6.5, y + 2.5}, {x + 9, y + 2.5}}, kOutline, 0.9);
}

// Draws `count` strokes of 5 units each, 2 units apart, starting at y itself. With y = 6 and count
// 3 they lie at 6, 8 and 10. A count of zero draws nothing.
void TextLines(QPainter& p, double x, double y, int count)
{
    for (int i = 0; i < count; ++i) {
        Polyline(p, {{x, y + 2.0 * i}, {x + 5, y + 2.0 * i}}, QColor(120, 120, 160), 0.9);
    }
}

// Draws a bent arrow whose head points left or right. The two forms mirror each other about x = 8,
// the middle of the grid, so a change to one side of a conditional needs its counterpart, 16 minus
// the value, on the other.
void Arrow(QPainter& p, bool left, const QColor& color)
{
    // `d` turns offsets from the tip towards the tail: for a left arrow the tip is at x = 3 and
    // the offsets grow to the right, for a right arrow the tip is at 13 and they grow to the left.
    const double d = left ? 1 : -1;
    const double x0 = left ? 3 : 13;
    QPainterPath path;
    path.moveTo(13 - (left ? 0 : 10), 12);
    // The shaft stops 3 units behind the tip, at x = 6 for left and x = 10 for right. Its round
    // cap, of radius 1, then lies inside the head that is painted over it, and does not stick out
    // past the tip.
    path.cubicTo(left ? 13 : 3, 5, left ? 9 : 7, 4.5, x0 + 3 * d, 6);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(QPolygonF({{x0, 6}, {x0 + 4 * d, 2.5}, {x0 + 4.5 * d, 9}}));
}

// Draws a lens with its handle. The lens is centred on (6.5, 6.5) with radius 4.5, so the zoom
// icons place their signs around that point after calling this. Signs drawn earlier would be
// covered by the glass.
void Magnifier(QPainter& p, const QColor& glass = QColor(200, 225, 250))
{
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(glass);
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    Polyline(p, {{10, 10}, {14.5, 14.5}}, QColor(90, 60, 30), 2.4);
}

// Draws one brick of 8 by 4.5 units with its upper left corner at (x, y).
void Brick(QPainter& p, double x, double y, const QColor& color = QColor(200, 90, 60))
{
    p.setPen(QPen(color.darker(150), 0.8));
    p.setBrush(color);
    p.drawRect(QRectF(x, y, 8, 4.5));
}

// Draws part of a character as one unbroken dark stroke. A shape that cannot be traced in one go
// takes several calls: the A in SortMark uses one for its legs and one for its bar.
void Letter(QPainter& p, std::initializer_list<QPointF> strokes, double width = 2.2)
{
    Polyline(p, strokes, QColor(30, 30, 30), width);
}

// Draws a diagonal cross around (x, y). `r` is the distance from the centre to the ends along
// either axis, without the round caps, which add 1 more. For x = 8 and r = 5 the ends lie at 3 and
// 13 and the ink reaches 2 and 14.
void Cross(QPainter& p, double x, double y, double r, const QColor& color)
{
    Polyline(p, {{x - r, y - r}, {x + r, y + r}}, color, 2);
    Polyline(p, {{x + r, y - r}, {x - r, y + r}}, color, 2);
}

/// A table of `columns` by `rows` cells below a blue header row, over the rectangle from
/// (x, y) of w by h.
void Table(QPainter& p, double x, double y, double w, double h, int columns, int rows)
{
    p.setPen(QPen(kOutline, 0.9));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(x, y, w, h));
    // The header counts as one more row of the same height. With h = 10 and rows = 3 a row is 10 /
    // 4 = 2.5 high. `rows` must not be -1, which would make the divisor zero.
    const double rowHeight = h / (rows + 1);
    // The band starts half a unit inside the rectangle, because the border pen of 0.9 reaches 0.45
    // inwards and would otherwise be painted over. fillRect takes its colour as an argument and
    // leaves the pen and brush alone.
    p.fillRect(QRectF(x + 0.5, y + 0.5, w - 1, rowHeight - 0.5), QColor(110, 150, 210));
    p.setPen(QPen(QColor(130, 130, 130), 0.6));
    // Row 1 is the lower edge of the header, so there are as many lines as body rows. For y = 1.5
    // and a row height of 2.5 they lie at 4, 6.5 and 9.
    for (int row = 1; row <= rows; ++row) {
        p.drawLine(QPointF(x, y + row * rowHeight), QPointF(x + w, y + row * rowHeight));
    }
    // A table of n columns needs n - 1 dividers, so one column gets none. For x = 1.5, w = 11 and
    // 3 columns they lie at about 5.17 and 8.83, and they run through the header as well.
    for (int column = 1; column < columns; ++column) {
        p.drawLine(QPointF(x + column * w / columns, y), QPointF(x + column * w / columns, y + h));
    }
}

/// A round mark in the lower right corner: a white plus on green, a white cross on red or
/// a white tick on green.
enum class Badge { Add, Remove, Valid };
// Draws the disc and then its sign. It has to come last in an icon, because the disc is opaque and
// covers what lies below it. The centre (11.5, 11.5) and radius 4.5 make it span 7 to 16 both
// ways, right up to the corner of the image.
void DrawBadge(QPainter& p, Badge badge)
{
    p.setPen(Qt::NoPen);
    // Red is chosen for Remove alone and green for the rest. A new Badge value would get a green
    // disc, and without a case of its own in the switch no sign on it.
    p.setBrush(badge == Badge::Remove ? QColor(200, 40, 40) : QColor(40, 140, 60));
    p.drawEllipse(QPointF(11.5, 11.5), 4.5, 4.5);
    switch (badge) {
    case Badge::Add:
        Polyline(p, {{9, 11.5}, {14, 11.5}}, Qt::white, 1.6);
        Polyline(p, {{11.5, 9}, {11.5, 14}}, Qt::white, 1.6);
        break;
    case Badge::Remove:
        // The ends lie 1.8 units from the centre along both axes, about 2.5 along the diagonal,
        // which makes these arms as long as those of the plus.
        Polyline(p, {{9.7, 9.7}, {13.3, 13.3}}, Qt::white, 1.5);
        Polyline(p, {{13.3, 9.7}, {9.7, 13.3}}, Qt::white, 1.5);
        break;
    case Badge::Valid:
        Polyline(p, {{9.3, 11.7}, {11, 13.3}, {13.8, 9.8}}, Qt::white, 1.5);
        break;
    }
}

/// An empty check box, the square of a list's check mark.
void CheckBox(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
}

/// A pencil from the lower left towards the upper right, the mark of editing.
void Pencil(QPainter& p)
{
    Polyline(p, {{8, 14.5}, {14.5, 8}}, QColor(220, 160, 40), 2.2);
}

// Draws the funnel used by filter.png and, with a badge on it, by add_to_filter.png. The mouth
// runs from 1.5 to 14.5 and narrows to a spout from 6.5 to 9.5 at y = 8. The spout ends in a
// slant, lower on the right.
void Funnel(QPainter& p)
{
    p.setPen(QPen(QColor(40, 70, 120), 0.8));
    p.setBrush(QColor(90, 140, 210));
    p.drawPolygon(QPolygonF({{1.5, 2}, {14.5, 2}, {9.5, 8}, {9.5, 14}, {6.5, 12.5}, {6.5, 8}}));
}

// Draws a truck with its body on the left and its cab on the right. The pen is set once for the
// four shapes. The wheels come last because they start at y = 10.5, half a unit above the lower
// edge of the body, and must lie over it.
void Tipper(QPainter& p)
{
    p.setPen(QPen(QColor(120, 80, 0), 0.8));
    p.setBrush(QColor(240, 180, 30));
    p.drawPolygon(QPolygonF({{1, 4}, {10, 4}, {10, 11}, {1, 11}}));
    p.setBrush(QColor(200, 60, 40));
    p.drawRect(QRectF(10.5, 6.5, 4, 4.5));
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QRectF(2, 10.5, 3.5, 3.5));
    p.drawEllipse(QRectF(10.5, 10.5, 3.5, 3.5));
}

// Draws a blue bar above a grey one that is set one unit to the left. baseline.png,
// update_baseline.png and baseline_valid.png share it, so a change here alters those three.
void Baseline(QPainter& p)
{
    Bars(p, {QRectF(2.5, 3.5, 11, 4)}, QColor(70, 130, 220));
    Bars(p, {QRectF(1.5, 9.5, 11, 3)}, QColor(160, 160, 160));
}

// Draws a page with a red header and a grid of days. It is the base of calendar.png,
// calendar_valid.png and date.png.
void CalendarPage(QPainter& p)
{
    Frame(p);
    p.fillRect(QRectF(2, 3, 12, 3), QColor(200, 40, 40));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The columns start at x = 3, 5.7, 8.4 and 11.1 and the rows at y = 7, 9.1 and 11.2.
            // The last cell ends at (12.7, 12.4), inside the frame's inner edge at 14 and 13.
            p.fillRect(QRectF(3 + column * 2.7, 7 + row * 2.1, 1.6, 1.2), QColor(90, 90, 90));
        }
    }
}

/// Two overlapping squares: the blue one in front of the grey one, or behind it.
void Stack(QPainter& p, bool blueInFront)
{
    // The squares share the area from 6.5 to 9.5 both ways, 3 by 3 units. That overlap is what
    // shows which one is in front, so the order of the two draw calls below decides the meaning of
    // the icon.
    const QRectF grey(6.5, 1.5, 8, 8);
    const QRectF blue(1.5, 6.5, 8, 8);
    const auto draw = [&p](const QRectF& rect, const QColor& fill) {
        p.setPen(QPen(fill.darker(160), 0.9));
        p.setBrush(fill);
        p.drawRect(rect);
    };
    if (blueInFront) {
        draw(grey, QColor(200, 200, 200));
        draw(blue, QColor(80, 140, 220));
    } else {
        draw(blue, QColor(80, 140, 220));
        draw(grey, QColor(200, 200, 200));
    }
}

/// A small arrow in the upper left corner, up or down.
void SmallArrow(QPainter& p, bool up)
{
    // The base of the head stays at y = 3.5 and the tip moves to either side of it, which flips
    // the triangle without a second set of points.
    const double tip = up ? 0.5 : 6.5;
    const double base = 3.5;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 140, 60));
    p.drawPolygon(QPolygonF({{3, tip}, {5.8, base}, {0.2, base}}));
    // The stem overlaps the head by half a unit so that no gap shows between them: an up arrow has
    // it from 3 to 6.5, a down arrow from 0.5 to 4, with the base of the head at 3.5.
    Polyline(p, {{3, up ? 3 : 0.5}, {3, up ? 6.5 : 4}}, QColor(40, 140, 60), 1.4);
}

/// The strokes of A in the upper half and Z in the lower, or the other way round, beside
/// an arrow that points down.
void SortMark(QPainter& p, bool ascending)
{
    // `y` is the top of the letter, which is 5.5 units high. The callers below use 1 and 9, so the
    // upper letter ends at 6.5 and the lower one at 14.5.
    const auto letterA = [&p](double y) {
        Letter(p, {{1.5, y + 5.5}, {4, y}, {6.5, y + 5.5}}, 1.3);
        Letter(p, {{2.5, y + 3.7}, {5.5, y + 3.7}}, 1.1);
    };
    // The four points trace the top bar, the diagonal and the bottom bar in one stroke, so the
    // corners get the round joins of the pen.
    const auto letterZ = [&p](double y) { Letter(p, {{1.8, y}, {6.2, y}, {1.8, y + 5.5}, {6.2, y + 5.5}}, 1.3); };
    if (ascending) {
        letterA(1);
        letterZ(9);
    } else {
        letterZ(1);
        letterA(9);
    }
    // The arrow is the same for both orders. Only the places of the two letters tell them apart.
    Polyline(p, {{11.5, 1.5}, {11.5, 13.5}}, QColor(40, 100, 190), 1.6);
    Polyline(p, {{8.5, 10.5}, {11.5, 14}, {14.5, 10.5}}, QColor(40, 100, 190), 1.6);
}

/// Lines of text, the first and last full width, the middle ones set in by `indent`.
void IndentedLines(QPainter& p, double indent)
{
    const QColor color(90, 90, 110);
    Polyline(p, {{1.5, 2.5}, {14.5, 2.5}}, color, 1.2);
    Polyline(p, {{1.5 + indent, 6}, {14.5, 6}}, color, 1.2);
    Polyline(p, {{1.5 + indent, 9.5}, {14.5, 9.5}}, color, 1.2);
    Polyline(p, {{1.5, 13}, {14.5, 13}}, color, 1.2);
}

// Draws a small triangle in the gap that IndentedLines leaves on the left, pointing towards the
// lines or away from them. Its middle height of 7.75 lies halfway between the indented lines at 6
// and 9.5. It ends at x = 4.5, so an indent well below 3 would let the lines run into it.
void SideArrow(QPainter& p, bool right)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 100, 190));
    if (right) {
        p.drawPolygon(QPolygonF({{1, 5}, {4.5, 7.75}, {1, 10.5}}));
    } else {
        p.drawPolygon(QPolygonF({{4.5, 5}, {1, 7.75}, {4.5, 10.5}}));
    }
}

/// Commands of the ribbon and the File menu, drawn at 16x16 only unless listed in
/// GetLargeCommandIcons: a ribbon button is large exactly when its 32x32 image exists.
const std::map<QString, Draw>& GetCommandIcons()
{
    // The map sorts by name, so images and resource entries come out in the same order on each
    // run, whatever the order of the lines here. If a name stood here twice, the map would keep
    // one of the two without any error.
    static const std::map<QString, Draw> icons = {
        {"page_white.png", [](QPainter& p) { Page(p); }},
        {"page_white_copy.png",
         [](QPainter& p) {
             // The rear sheet goes first, since the second one is opaque and covers where they
             // overlap. The front sheet ends at (14.5, 15.5).
             Page(p, 1.5, 0.5);
             Page(p, 5.5, 3);
         }},
        {"page_white_paste.png",
         [](QPainter& p) {
             // The board, its clip and the sheet are layered in that order. The clip reuses the
             // brown pen of the board and changes the brush only.
             p.setPen(QPen(QColor(120, 80, 30), 0.9));
             p.setBrush(QColor(210, 160, 90));
             p.drawRoundedRect(QRectF(1.5, 2, 9, 12.5), 1, 1);
             p.setBrush(QColor(180, 180, 180));
             p.drawRect(QRectF(4, 1, 4, 2.5));
             Page(p, 6, 4.5);
         }},
        {"cut.png",
         [](QPainter& p) {
             // The blades cross at about (8, 7.2), so the one that starts at the upper left ends
             // by the ring on the right. The rings are drawn with an empty brush and stay
             // transparent inside.
             Polyline(p, {{4, 1.5}, {10, 10}}, QColor(110, 110, 120), 1.4);
             Polyline(p, {{12, 1.5}, {6, 10}}, QColor(110, 110, 120), 1.4);
             p.setPen(QPen(QColor(190, 40, 40), 1.4));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(4.5, 12.5), 2.3, 2.3);
             p.drawEllipse(QPointF(11.5, 12.5), 2.3, 2.3);
         }},
        {"text_bold.png", [](QPainter& p) { Letter(p, {{5, 2.5}, {5, 13.5}, {9.5, 13.5}, {11.5, 11}, {9.5, 8}, {5, 8}, {9, 8}, {10.5, 5.5}, {9, 2.5}, {5, 2.5}}, 2.4); }},
        {"text_italic.png", [](QPainter& p) {
             // The short bars are centred on the ends of the slanted stem, at x = 10 above and x =
             // 6 below, so moving the stem means moving them too.
             Letter(p, {{10, 2.5}, {6, 13.5}}, 1.6);
             Letter(p, {{7.5, 2.5}, {12.5, 2.5}}, 1.4);
             Letter(p, {{3.5, 13.5}, {8.5, 13.5}}, 1.4);
         }},
        {"text_underline.png", [](QPainter& p) {
             Letter(p, {{4.5, 2}, {4.5, 8.5}, {6, 11}, {10, 11}, {11.5, 8.5}, {11.5, 2}}, 1.8);
             Polyline(p, {{3, 14}, {13, 14}}, QColor(30, 30, 30), 1.2);
         }},
        {"text_strikethrough.png", [](QPainter& p) {
             // An S crossed by a red line.
             QPainterPath s;
             // Three curves that continue each other. At (4.5, 5) and (11.5, 11) the control
             // points before and after the joint have the same x, so the line passes through
             // vertically and shows no kink.
             s.moveTo(11.5, 4);
             s.cubicTo(10, 1.5, 4.5, 1.8, 4.5, 5);
             s.cubicTo(4.5, 8, 11.5, 7.5, 11.5, 11);
             s.cubicTo(11.5, 14.3, 5.5, 14.5, 4, 12);
             p.setPen(QPen(QColor(30, 30, 30), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             // drawPath would fill the open curve as if its ends were joined, so the brush has to
             // be empty for the stroke alone to show.
             p.setBrush(Qt::NoBrush);
             p.drawPath(s);
             Polyline(p, {{2, 8}, {14, 8}}, QColor(200, 40, 40), 1.3);
         }},
        {"anchor.png", [](QPainter& p) {
             const QColor steel(60, 90, 140);
             p.setPen(QPen(steel, 1.3));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(8, 2.8), 1.6, 1.6);
             Polyline(p, {{8, 4.4}, {8, 14}}, steel, 1.5);
             Polyline(p, {{5, 6.5}, {11, 6.5}}, steel, 1.3);
             QPainterPath arms;
             // The arms are two curves that meet at (8, 14), the foot of the shank. Both have a
             // control point at y = 14, which makes the joint level and smooth. They appear
             // unfilled because Polyline left the brush empty.
             arms.moveTo(2.5, 9.5);
             arms.quadTo(3.5, 14, 8, 14);
             arms.quadTo(12.5, 14, 13.5, 9.5);
             p.setPen(QPen(steel, 1.5, Qt::SolidLine, Qt::RoundCap));
             p.drawPath(arms);
             p.setPen(Qt::NoPen);
             p.setBrush(steel);
             // The two flukes are mirror images about x = 8 and sit on the ends of the arms at
             // (2.5, 9.5) and (13.5, 9.5).
             p.drawPolygon(QPolygonF({{1.5, 10.5}, {2.5, 8}, {4.2, 10}}));
             p.drawPolygon(QPolygonF({{14.5, 10.5}, {13.5, 8}, {11.8, 10}}));
         }},
        {"document_properties.png", [](QPainter& p) {
             Page(p, 1.5, 1.5);
             TextLines(p, 3.5, 6, 3);
             // A small gear over the page's corner.
             p.setPen(QPen(QColor(90, 90, 90), 0.8));
             p.setBrush(QColor(170, 170, 180));
             QPolygonF gear;
             // Sixteen corners, one every 22.5 degrees, switch between radius 4.2 and 3.2, which
             // gives eight points. The first corner is at (15.7, 11.5), the second at about (14.5,
             // 12.7). The count has to stay even, or two equal radii meet where the ring closes.
             for (int i = 0; i < 16; ++i) {
                 const double angle = i * std::numbers::pi / 8.0;
                 const double r = i % 2 == 0 ? 4.2 : 3.2;
                 gear << QPointF(11.5 + r * std::cos(angle), 11.5 + r * std::sin(angle));
             }
             p.drawPolygon(gear);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(11.5, 11.5), 1.3, 1.3);
         }},
        {"ruler-triangle.png", [](QPainter& p) {
             p.setPen(QPen(QColor(150, 110, 40), 0.9));
             p.setBrush(QColor(240, 200, 110));
             QPainterPath triangle;
             // addPolygon leaves its outline open, so the first point is repeated at the end to
             // close the triangle. The hole below does the same.
             triangle.addPolygon(QPolygonF({{1.5, 1.5}, {14.5, 14.5}, {1.5, 14.5}, {1.5, 1.5}}));
             QPainterPath hole;
             hole.addPolygon(QPolygonF({{4.5, 8}, {8, 11.5}, {4.5, 11.5}, {4.5, 8}}));
             // The hole is subtracted from the shape and not painted white, so the background of
             // the toolbar shows through it.
             p.drawPath(triangle.subtracted(hole));
             // The marks along the upright edge lie at y = 4, 6.2, 8.4, 10.6 and 12.8. Those with
             // an even index reach x = 3.5, the others 2.7, like the long and short marks on a
             // ruler.
             for (int i = 0; i < 5; ++i) {
                 const double y = 4 + 2.2 * i;
                 Polyline(p, {{1.5, y}, {i % 2 == 0 ? 3.5 : 2.7, y}}, QColor(120, 80, 20), 0.7);
             }
         }},
        {"font_color.png", [](QPainter& p) {
             Letter(p, {{3.5, 12}, {8, 2}, {12.5, 12}}, 1.8);
             Letter(p, {{5.3, 8.5}, {10.7, 8.5}}, 1.4);
         }},
        {"object_color.png", [](QPainter& p) {
             p.setPen(QPen(kOutline, 1));
             p.setBrush(QColor(250, 250, 250));
             p.drawPolygon(QPolygonF({{2, 7}, {8, 1.5}, {13.5, 7}, {8, 12.5}}));
             p.setBrush(QColor(60, 120, 200));
             p.drawEllipse(QPointF(13, 11), 1.6, 2.2);
         }},
        {"find.png", [](QPainter& p) { Magnifier(p); }},
        {"text_replace.png", [](QPainter& p) {
             // Two lines of text at the upper left, an arrow in the middle, and two lines at the
             // lower right, at y = 12 and 14.
             TextLines(p, 1.5, 3, 2);
             Polyline(p, {{8, 9}, {14, 9}, {11.5, 6.5}}, QColor(40, 130, 40), 1.4);
             TextLines(p, 8.5, 12, 2);
         }},
        {"brick_go.png", [](QPainter& p) {
             Brick(p, 1, 3);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 150, 40));
             p.drawEllipse(QPointF(11, 11), 4, 4);
             Polyline(p, {{9, 11}, {13, 11}, {11.5, 9.3}}, Qt::white, 1.3);
         }},
        {"select_restangular.png", [](QPainter& p) {
             // Dash lengths are measured in pen widths, so the pattern grows with the image. The
             // empty brush leaves the inside transparent.
             p.setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(2.5, 2.5, 11, 11));
         }},
        {"deselect.png", [](QPainter& p) {
             p.setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
             p.setBrush(Qt::NoBrush);
             // The selection is one unit smaller than in select_restangular.png and moved towards
             // the upper left, so that the cross from 9 to 14 lies on its lower right corner.
             p.drawRect(QRectF(1.5, 1.5, 10, 10));
             Cross(p, 11.5, 11.5, 2.5, QColor(200, 40, 40));
         }},
        {"remove.png", [](QPainter& p) { Polyline(p, {{2.5, 8}, {13.5, 8}}, QColor(210, 40, 40), 3); }},
        {"delete.png", [](QPainter& p) { Cross(p, 8, 8, 5, QColor(200, 40, 40)); }},
        {"check_box.png", [](QPainter& p) {
             CheckBox(p);
             Polyline(p, {{4.5, 8}, {7, 10.8}, {11.8, 5}}, QColor(40, 140, 60), 2);
         }},
        {"check_box_uncheck.png", [](QPainter& p) { CheckBox(p); }},
        {"bricks.png", [](QPainter& p) {
             // The lower bricks span x = 1 to 9 and 7 to 15, so the second covers 2 units of the
             // first. The upper one is centred over both, from 4 to 12.
             Brick(p, 1, 9);
             Brick(p, 7, 9);
             Brick(p, 4, 4);
         }},
        {"table_edit.png", [](QPainter& p) {
             p.setPen(QPen(kOutline, 0.9));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(1.5, 2.5, 11, 10));
             Polyline(p, {{1.5, 5.5}, {12.5, 5.5}}, kOutline, 0.9);
             Polyline(p, {{1.5, 9}, {12.5, 9}}, kOutline, 0.6);
             Polyline(p, {{6, 2.5}, {6, 12.5}}, kOutline, 0.6);
             Polyline(p, {{9, 14.5}, {15, 8.5}}, QColor(220, 160, 40), 2.2);
         }},
        {"textfield_rename.png", [](QPainter& p) {
             p.setPen(QPen(kOutline, 0.9));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(1.5, 4.5, 13, 7));
             Polyline(p, {{4, 8}, {8, 8}}, QColor(120, 120, 160), 1);
             Polyline(p, {{10, 3}, {10, 13}}, QColor(30, 30, 30), 1);
         }},
        {"cursor.png", [](QPainter& p) {
             p.setPen(QPen(QColor(30, 30, 30), 0.9));
             p.setBrush(Qt::white);
             p.drawPolygon(QPolygonF({{4, 1.5}, {4, 13}, {7, 10}, {9.5, 14.5}, {11, 13.5}, {8.7, 9.3}, {12.5, 9.3}}));
         }},
        {"hand.png", [](QPainter& p) {
             p.setPen(QPen(QColor(120, 80, 40), 0.9));
             p.setBrush(QColor(250, 215, 170));
             p.drawRoundedRect(QRectF(3.5, 7, 9, 7.5), 2.5, 2.5);
             // The first finger starts lower, at y = 5, and the others at 2. Being 7 long, they
             // all reach below the top of the palm at y = 7 and so join it. The comparison with
             // 4.0 is exact because x is taken from that same literal.
             for (const double x : {4.0, 6.5, 9.0, 11.0}) {
                 p.drawRoundedRect(QRectF(x, x == 4.0 ? 5 : 2, 2, 7), 1, 1);
             }
         }},
        {"zoom.png", [](QPainter& p) {
             // The two strokes cross at (6.5, 6.5), the centre of the lens.
             Magnifier(p);
             Polyline(p, {{4.5, 6.5}, {8.5, 6.5}}, QColor(30, 30, 30), 1.2);
             Polyline(p, {{6.5, 4.5}, {6.5, 8.5}}, QColor(30, 30, 30), 1.2);
         }},
        {"layouts_split.png", [](QPainter& p) {
             Frame(p);
             // The red line runs from 1 to 15 and so sticks out of the frame, which covers 2 to
             // 14, above and below.
             Polyline(p, {{8, 1}, {8, 15}}, QColor(200, 40, 40), 1.4);
         }},
        {"application_edit.png", [](QPainter& p) {
             Frame(p);
             // The band fills the top of the frame from its inner edge, 2.5 units high. With the
             // frame it makes the window shape that the layout icons also use.
             p.fillRect(QRectF(2, 3, 12, 2.5), QColor(90, 140, 210));
             Polyline(p, {{8, 14.5}, {14.5, 8}}, QColor(220, 160, 40), 2.2);
         }},
        {"outlook_calendar_week.png", [](QPainter& p) {
             Frame(p);
             p.fillRect(QRectF(2, 3, 12, 3), QColor(200, 60, 50));
             Bars(p, {QRectF(3, 8, 10, 3)}, QColor(120, 170, 230));
         }},
        {"folder_page_white.png", [](QPainter& p) {
             // The sheet is painted first and the folder over it, so that only the part of the
             // sheet above the folder's edge at y = 6.5 remains in view.
             Page(p, 5, 0.5);
             p.setPen(QPen(QColor(170, 120, 30), 0.9));
             p.setBrush(QColor(240, 200, 90));
             p.drawPolygon(QPolygonF({{1, 5}, {5, 5}, {6.5, 6.5}, {15, 6.5}, {15, 14.5}, {1, 14.5}}));
         }},
        {"openstreetmap.png", [](QPainter& p) {
             Frame(p, QColor(235, 240, 225));
             Polyline(p, {{2, 12}, {6, 7}, {10, 9}, {14, 3}}, QColor(120, 160, 60), 1.6);
         }},
        {"bing_maps.png", [](QPainter& p) {
             Frame(p, QColor(225, 235, 245));
             Polyline(p, {{5, 2.5}, {5, 13}, {11, 10}, {8, 8}}, QColor(0, 130, 120), 1.8);
         }},
        {"zoom_in.png", [](QPainter& p) {
             Magnifier(p);
             Polyline(p, {{4.5, 6.5}, {8.5, 6.5}}, QColor(30, 30, 30), 1.2);
             Polyline(p, {{6.5, 4.5}, {6.5, 8.5}}, QColor(30, 30, 30), 1.2);
         }},
        {"zoom_out.png", [](QPainter& p) {
             Magnifier(p);
             Polyline(p, {{4.5, 6.5}, {8.5, 6.5}}, QColor(30, 30, 30), 1.2);
         }},
        {"red_marker.png", [](QPainter& p) {
             Polyline(p, {{8, 1}, {8, 15}}, QColor(220, 30, 30), 2);
             Polyline(p, {{1, 8}, {15, 8}}, QColor(220, 30, 30), 2);
         }},
        {"blue_marker.png", [](QPainter& p) {
             Polyline(p, {{8, 1}, {8, 15}}, QColor(30, 60, 220), 2);
             Polyline(p, {{1, 8}, {15, 8}}, QColor(30, 60, 220), 2);
         }},
        {"diskette.png", [](QPainter& p) {
             p.setPen(QPen(QColor(30, 50, 110), 0.9));
             p.setBrush(QColor(70, 100, 190));
             p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4, 1.5, 8, 5));
             p.setBrush(QColor(200, 200, 200));
             p.drawRect(QRectF(4.5, 9.5, 7, 5));
         }},
        {"save_as.png", [](QPainter& p) {
             p.setPen(QPen(QColor(30, 50, 110), 0.9));
             p.setBrush(QColor(70, 100, 190));
             // The disk is 11 units wide here and 13 in diskette.png. The space gained at the
             // lower right is for the pencil.
             p.drawRoundedRect(QRectF(1.5, 1.5, 11, 11), 1.5, 1.5);
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4, 1.5, 6, 4));
             Polyline(p, {{8.5, 15}, {15, 8.5}}, QColor(220, 160, 40), 2.2);
         }},
        {"printer.png", [](QPainter& p) {
             // The order makes the paper pass through the machine: the sheet goes behind the body,
             // which hides it from y = 6.5, and the white output sheet is drawn over the front.
             Page(p, 4, 0.5);
             p.setPen(QPen(kOutline, 0.9));
             p.setBrush(QColor(170, 170, 180));
             p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4, 10.5, 8, 4));
         }},
        {"document_import.png", [](QPainter& p) {
             Page(p, 5.5, 1.5);
             Polyline(p, {{1, 8}, {8.5, 8}}, QColor(40, 130, 40), 1.8);
             Polyline(p, {{6, 5.5}, {8.5, 8}, {6, 10.5}}, QColor(40, 130, 40), 1.8);
         }},
        {"help.png", [](QPainter& p) {
             p.setPen(QPen(QColor(30, 80, 160), 1));
             p.setBrush(QColor(70, 130, 220));
             p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
             Polyline(p, {{5.8, 6}, {6.5, 4.3}, {8, 3.8}, {9.8, 4.5}, {10.2, 6.2}, {8, 8}, {8, 9.5}}, Qt::white, 1.6);
             // The dot is a filled circle and not a stroke, so it needs a brush and no pen. The
             // Polyline before it left the brush empty.
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(8, 12), 1, 1);
         }},
        {"cog.png", [](QPainter& p) {
             // Flat caps end the teeth squarely, at 7 units from the centre. Round caps would add
             // 1.3 and carry them beyond the grid.
             p.setPen(QPen(QColor(90, 90, 100), 2.6, Qt::SolidLine, Qt::FlatCap));
             // Each line passes through the centre and makes two opposite teeth, so four lines at
             // 0, 45, 90 and 135 degrees give eight.
             for (int i = 0; i < 4; ++i) {
                 // save and restore confine the shift and rotation to one pass. Without them the
                 // origin would move by another 8 units each time, and the disc below would land
                 // in the wrong place. The pen is set before the save and so survives the restore.
                 p.save();
                 p.translate(8, 8);
                 p.rotate(45.0 * i);
                 p.drawLine(QPointF(0, -7), QPointF(0, 7));
                 p.restore();
             }
             p.setPen(QPen(QColor(90, 90, 100), 1));
             p.setBrush(QColor(170, 170, 180));
             // The disc hides the middle of the lines and leaves the teeth from radius 4.5
             // outwards. The small white disc then makes the hub.
             p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(8, 8), 1.8, 1.8);
         }},
        {"qat.png", [](QPainter& p) {
             Polyline(p, {{4, 5}, {12, 5}}, kOutline, 1.4);
             p.setPen(Qt::NoPen);
             p.setBrush(kOutline);
             p.drawPolygon(QPolygonF({{4.5, 8}, {11.5, 8}, {8, 12}}));
         }},
        {"layout.png", [](QPainter& p) {
             Frame(p);
             p.fillRect(QRectF(2, 3, 12, 2.5), QColor(90, 140, 210));
             p.fillRect(QRectF(2, 5.5, 3.5, 8), QColor(200, 215, 235));
             p.fillRect(QRectF(10.5, 5.5, 3.5, 8), QColor(200, 215, 235));
         }},
        {"layout_add.png", [](QPainter& p) {
             Frame(p);
             p.fillRect(QRectF(2, 3, 12, 2.5), QColor(90, 140, 210));
             p.fillRect(QRectF(2, 5.5, 3.5, 8), QColor(200, 215, 235));
             Polyline(p, {{7, 10}, {14, 10}}, QColor(40, 140, 60), 2.2);
             Polyline(p, {{10.5, 6.5}, {10.5, 13.5}}, QColor(40, 140, 60), 2.2);
         }},
        {"layout_edit.png", [](QPainter& p) {
             Frame(p);
             p.fillRect(QRectF(2, 3, 12, 2.5), QColor(90, 140, 210));
             p.fillRect(QRectF(2, 5.5, 3.5, 8), QColor(200, 215, 235));
             Polyline(p, {{7.5, 14.5}, {14.5, 7.5}}, QColor(220, 160, 40), 2.2);
         }},
        {"reset_windows_position.png", [](QPainter& p) {
             Frame(p);
             p.fillRect(QRectF(2, 3, 12, 2.5), QColor(90, 140, 210));
             p.setPen(QPen(QColor(40, 140, 60), 1.6));
             p.setBrush(Qt::NoBrush);
             // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock. The
             // arc starts at the top, at 90 degrees, and runs 270 degrees round to three o'clock,
             // which leaves the upper right quarter open. The head then sits on the start of the
             // arc and points into the gap.
             p.drawArc(QRectF(5, 6.5, 6.5, 6.5), 90 * 16, 270 * 16);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 140, 60));
             p.drawPolygon(QPolygonF({{7, 5}, {10, 6.8}, {7, 8.6}}));
         }},
        {"arrow_undo.png", [](QPainter& p) { Arrow(p, true, QColor(40, 100, 190)); }},
        {"arrow_redo.png", [](QPainter& p) { Arrow(p, false, QColor(40, 100, 190)); }},
        {"arrow_repeat.png", [](QPainter& p) {
             p.setPen(QPen(QColor(40, 140, 60), 2));
             p.setBrush(Qt::NoBrush);
             // The arc runs from 60 to 340 degrees. Its start lies at about (10.8, 3.2), which is
             // under the arrowhead painted next.
             p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 140, 60));
             p.drawPolygon(QPolygonF({{9, 0.5}, {13.5, 3}, {9.5, 6.5}}));
         }},
        {"bullet_add.png", [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 140, 60));
             // The same disc and plus as DrawBadge draws for Badge::Add, here without a picture
             // beneath.
             p.drawEllipse(QPointF(11.5, 11.5), 4.5, 4.5);
             Polyline(p, {{9, 11.5}, {14, 11.5}}, Qt::white, 1.6);
             Polyline(p, {{11.5, 9}, {11.5, 14}}, Qt::white, 1.6);
         }},
        {"eye.png", [](QPainter& p) {
             p.setPen(QPen(kOutline, 1));
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(8, 8), 6.5, 4);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(60, 110, 190));
             p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
         }},
        {"eye-close.png", [](QPainter& p) {
             p.setPen(QPen(kOutline, 1.2));
             p.setBrush(Qt::NoBrush);
             // From 200 degrees over 140 this is the lower part of the oval. Its lowest point is
             // (8, 12), where the middle lash begins.
             p.drawArc(QRectF(1.5, 2, 13, 10), 200 * 16, 140 * 16);
             Polyline(p, {{4, 11}, {3, 13}}, kOutline, 1);
             Polyline(p, {{8, 12}, {8, 14}}, kOutline, 1);
             Polyline(p, {{12, 11}, {13, 13}}, kOutline, 1);
         }},
        {"lock.png", [](QPainter& p) {
             p.setPen(QPen(QColor(120, 120, 130), 1.6));
             p.setBrush(Qt::NoBrush);
             // The half circle ends at y = 6, the middle of its rectangle, and the two short lines
             // carry it down to 8. The body starts at 7.5 and is drawn last, so it covers their
             // ends.
             p.drawArc(QRectF(4.5, 2, 7, 8), 0, 180 * 16);
             Polyline(p, {{4.5, 6}, {4.5, 8}}, QColor(120, 120, 130), 1.6);
             Polyline(p, {{11.5, 6}, {11.5, 8}}, QColor(120, 120, 130), 1.6);
             p.setPen(QPen(QColor(150, 110, 20), 1));
             p.setBrush(QColor(230, 190, 60));
             p.drawRect(QRectF(3, 7.5, 10, 7));
         }},
        {"lock-unlock.png", [](QPainter& p) {
             p.setPen(QPen(QColor(120, 120, 130), 1.6));
             p.setBrush(Qt::NoBrush);
             // The shackle is moved right and up. Its free side hangs at x = 14.5, beyond the
             // body, which ends at 11.5, and the other side stops at y = 4.5, above the body's top
             // at 7.5.
             p.drawArc(QRectF(8.5, 1, 6, 7), 0, 180 * 16);
             Polyline(p, {{14.5, 4.5}, {14.5, 6}}, QColor(120, 120, 130), 1.6);
             p.setPen(QPen(QColor(150, 110, 20), 1));
             p.setBrush(QColor(230, 190, 60));
             p.drawRect(QRectF(1.5, 7.5, 10, 7));
         }},
        {"application_form_edit.png", [](QPainter& p) {
             Frame(p);
             p.fillRect(QRectF(2, 3, 12, 2.5), QColor(90, 140, 210));
             p.setPen(QPen(QColor(130, 130, 130), 0.7));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(6, 7, 6, 2));
             p.drawRect(QRectF(6, 10.5, 6, 2));
             p.fillRect(QRectF(3, 7.5, 2, 1), QColor(110, 110, 110));
             p.fillRect(QRectF(3, 11, 2, 1), QColor(110, 110, 110));
             Pencil(p);
         }},
        {"error_checking.png", [](QPainter& p) {
             p.setPen(QPen(QColor(150, 110, 0), 0.9));
             p.setBrush(QColor(250, 200, 40));
             // The triangle is smaller than in warning.png and shifted to the upper left, with its
             // tip at x = 6.5, to make room for the badge.
             p.drawPolygon(QPolygonF({{6.5, 1}, {12.5, 12}, {0.5, 12}}));
             Polyline(p, {{6.5, 4.5}, {6.5, 8}}, QColor(40, 40, 40), 1.5);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 40, 40));
             p.drawEllipse(QPointF(6.5, 10), 0.8, 0.8);
             DrawBadge(p, Badge::Valid);
         }},
        {"calendar_valid.png", [](QPainter& p) {
             CalendarPage(p);
             DrawBadge(p, Badge::Valid);
         }},
        {"calculate_timings.png", [](QPainter& p) {
             Bars(p, {QRectF(1, 2, 7, 2.5), QRectF(4, 6, 6, 2.5)}, QColor(70, 130, 220));
             p.setPen(QPen(kOutline, 1));
             p.setBrush(Qt::white);
             // The clock is filled with white and drawn after the bars, so it covers the right end
             // of the lower one. One line through the centre (10.5, 10.5) makes both hands.
             p.drawEllipse(QPointF(10.5, 10.5), 5, 5);
             Polyline(p, {{10.5, 7}, {10.5, 10.5}, {13, 12}}, QColor(40, 40, 40), 1.2);
         }},
        {"layouts_split_vertical.png", [](QPainter& p) {
             Frame(p);
             p.fillRect(QRectF(2, 3, 12, 3.5), QColor(200, 215, 235));
             Polyline(p, {{0.5, 6.5}, {15.5, 6.5}}, QColor(200, 40, 40), 1.4);
         }},
        {"multisplit.png", [](QPainter& p) {
             Frame(p);
             for (const double x : {5.0, 8.0, 11.0}) {
                 Polyline(p, {{x, 1}, {x, 15}}, QColor(200, 40, 40), 1.2);
             }
         }},
        {"sql-join-outer.png", [](QPainter& p) {
             p.setPen(QPen(QColor(40, 70, 120), 1));
             // The fill has an alpha of 200 out of 255, so the first circle shines through the
             // second and the shared part, from x = 6 to 10, stands out.
             p.setBrush(QColor(90, 140, 210, 200));
             p.drawEllipse(QPointF(5.5, 8), 4.5, 4.5);
             p.drawEllipse(QPointF(10.5, 8), 4.5, 4.5);
         }},
        {"dependency_creator.png", [](QPainter& p) {
             Bars(p, {QRectF(1, 1.5, 7, 3)}, QColor(70, 130, 220));
             Bars(p, {QRectF(5, 10, 4, 3)}, QColor(70, 130, 220));
             // The connector leaves the first bar at the middle of its right end, (8, 3), turns
             // twice and comes down at x = 3. The head drawn next covers its lower end, which is
             // why it is centred on the same x.
             Polyline(p, {{8, 3}, {10, 3}, {10, 6}, {3, 6}, {3, 9}}, QColor(40, 40, 40), 1);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 40, 40));
             p.drawPolygon(QPolygonF({{1.5, 8.5}, {4.5, 8.5}, {3, 10.5}}));
             DrawBadge(p, Badge::Add);
         }},
        {"add_to_sumtask.png", [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 40, 40));
             // A flat bar with a point hanging down at either end: the corners drop to y = 5.5 at
             // x = 1 and 14, while the underside between them stays at 4.
             p.drawPolygon(QPolygonF({{1, 2}, {14, 2}, {14, 5.5}, {12.5, 4}, {2.5, 4}, {1, 5.5}}));
             Bars(p, {QRectF(3, 7, 6, 2.5)}, QColor(70, 130, 220));
             DrawBadge(p, Badge::Add);
         }},
        {"calculator.png", [](QPainter& p) {
             p.setPen(QPen(QColor(70, 70, 80), 0.9));
             p.setBrush(QColor(150, 155, 165));
             p.drawRoundedRect(QRectF(2.5, 0.5, 11, 15), 1.5, 1.5);
             p.setBrush(QColor(200, 230, 200));
             p.drawRect(QRectF(4, 2, 8, 3));
             for (int row = 0; row < 3; ++row) {
                 for (int column = 0; column < 3; ++column) {
                     // The keys are 2 units wide and 3 apart, at x = 4, 7 and 10 and y = 6.5, 9.5
                     // and 12.5. The last one, at the lower right, is orange.
                     p.fillRect(QRectF(4 + column * 3, 6.5 + row * 3, 2, 2), column == 2 && row == 2
                                                                                   ? QColor(230, 120, 40)
                                                                                   : QColor(245, 245, 245));
                 }
             }
         }},
        {"remove_hauls.png", [](QPainter& p) {
             Tipper(p);
             DrawBadge(p, Badge::Remove);
         }},
        {"update_baseline.png", [](QPainter& p) {
             Baseline(p);
             p.setPen(QPen(QColor(40, 140, 60), 1.6));
             p.setBrush(Qt::NoBrush);
             // The same open circle as in reset_windows_position.png, 6 units wide. The middle of
             // the head, y = 8.5, is the top of the circle, where the arc begins.
             p.drawArc(QRectF(8.5, 8.5, 6, 6), 90 * 16, 270 * 16);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 140, 60));
             p.drawPolygon(QPolygonF({{10.5, 7}, {13.5, 8.5}, {10.5, 10}}));
         }},
        {"baseline_valid.png", [](QPainter& p) {
             Baseline(p);
             DrawBadge(p, Badge::Valid);
         }},
        {"add_to_filter.png", [](QPainter& p) {
             Funnel(p);
             DrawBadge(p, Badge::Add);
         }},
        {"excel_exports.png", [](QPainter& p) {
             // The table is drawn first and the green tile with the cross covers its left part.
             // Its rows are 11 / 5 = 2.2 high.
             Table(p, 4.5, 1.5, 10, 11, 3, 4);
             p.setPen(QPen(QColor(20, 90, 50), 0.8));
             p.setBrush(QColor(30, 130, 70));
             p.drawRoundedRect(QRectF(0.5, 5.5, 8, 8), 1, 1);
             Polyline(p, {{2.5, 7.5}, {6.5, 11.5}}, Qt::white, 1.4);
             Polyline(p, {{6.5, 7.5}, {2.5, 11.5}}, Qt::white, 1.4);
         }},
        {"expand_all.png", [](QPainter& p) {
             Frame(p);
             Polyline(p, {{4.5, 8}, {11.5, 8}}, QColor(40, 40, 40), 1.6);
             Polyline(p, {{5, 6}, {8, 3.5}, {11, 6}}, QColor(60, 100, 180), 1.4);
             Polyline(p, {{5, 10}, {8, 12.5}, {11, 10}}, QColor(60, 100, 180), 1.4);
             Polyline(p, {{8, 3.5}, {8, 6.5}}, QColor(60, 100, 180), 1.2);
             Polyline(p, {{8, 9.5}, {8, 12.5}}, QColor(60, 100, 180), 1.2);
         }},
        {"shape_move_front.png", [](QPainter& p) { Stack(p, true); }},
        {"shape_move_back.png", [](QPainter& p) { Stack(p, false); }},
        {"shape_move_forwards.png", [](QPainter& p) {
             // The squares are those of shape_move_front.png. The small arrow is what tells the
             // single step from the move all the way.
             Stack(p, true);
             SmallArrow(p, true);
         }},
        {"shape_move_backwards.png", [](QPainter& p) {
             Stack(p, false);
             SmallArrow(p, false);
         }},
        {"sort_asc_az.png", [](QPainter& p) { SortMark(p, true); }},
        {"sort_desc_az.png", [](QPainter& p) { SortMark(p, false); }},
        {"sort_delete.png", [](QPainter& p) {
             // This is the arrow of SortMark moved from x = 11.5 to x = 5, because the badge takes
             // up the lower right.
             Polyline(p, {{5, 1.5}, {5, 13.5}}, QColor(40, 100, 190), 1.6);
             Polyline(p, {{2, 10.5}, {5, 14}, {8, 10.5}}, QColor(40, 100, 190), 1.6);
             DrawBadge(p, Badge::Remove);
         }},
        {"table-insert-row.png", [](QPainter& p) {
             Table(p, 1.5, 1.5, 11, 10, 3, 3);
             // The coloured strip marks a row. It is painted after the table, whose white fill
             // would hide it, and before the badge, which must stay on top.
             p.fillRect(QRectF(2, 7.3, 10, 1.8), QColor(120, 200, 130));
             DrawBadge(p, Badge::Add);
         }},
        {"table-delete-row.png", [](QPainter& p) {
             Table(p, 1.5, 1.5, 11, 10, 3, 3);
             p.fillRect(QRectF(2, 7.3, 10, 1.8), QColor(240, 150, 150));
             DrawBadge(p, Badge::Remove);
         }},
        {"table-insert-column.png", [](QPainter& p) {
             Table(p, 1.5, 1.5, 11, 10, 3, 3);
             // The strip lies inside the middle column, between the dividers at about 5.17 and
             // 8.83, and starts below the header, which ends at 4.
             p.fillRect(QRectF(5.4, 4.5, 2.8, 6.5), QColor(120, 200, 130));
             DrawBadge(p, Badge::Add);
         }},
        {"table-delete-column.png", [](QPainter& p) {
             Table(p, 1.5, 1.5, 11, 10, 3, 3);
             p.fillRect(QRectF(5.4, 4.5, 2.8, 6.5), QColor(240, 150, 150));
             DrawBadge(p, Badge::Remove);
         }},
        {"text_indent.png", [](QPainter& p) {
             IndentedLines(p, 5.5);
             SideArrow(p, true);
         }},
        {"text_indent_remove.png", [](QPainter& p) {
             IndentedLines(p, 5.5);
             SideArrow(p, false);
         }},
        {"word_wrap.png", [](QPainter& p) {
             const QColor color(90, 90, 110);
             Polyline(p, {{1.5, 3}, {14.5, 3}}, color, 1.2);
             Polyline(p, {{1.5, 13}, {6, 13}}, color, 1.2);
             // A path that begins at this point and not at the origin, so the first lineTo draws
             // the straight part to x = 11.5.
             QPainterPath wrap({1.5, 8});
             wrap.lineTo(11.5, 8);
             // The control points at x = 15.5 only pull the curve. It goes no further than 11.5 +
             // 0.75 * 4 = 14.5, in line with the right end of the upper text line.
             wrap.cubicTo(15.5, 8, 15.5, 13, 11.5, 13);
             wrap.lineTo(9.5, 13);
             p.setPen(QPen(QColor(40, 100, 190), 1.3));
             p.setBrush(Qt::NoBrush);
             p.drawPath(wrap);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 100, 190));
             p.drawPolygon(QPolygonF({{10, 10.5}, {7.5, 13}, {10, 15.5}}));
         }},
        {"zoom_actual_equal.png", [](QPainter& p) {
             Magnifier(p);
             Polyline(p, {{4.5, 5.3}, {8.5, 5.3}}, QColor(30, 30, 30), 1.1);
             Polyline(p, {{4.5, 7.7}, {8.5, 7.7}}, QColor(30, 30, 30), 1.1);
         }},
        {"zoom_fit.png", [](QPainter& p) {
             Magnifier(p);
             const QColor color(30, 30, 30);
             // Four corner marks of a square from 4 to 9, centred on the lens at 6.5. Its corners
             // are about 3.5 from the centre, inside the radius of 4.5.
             Polyline(p, {{4, 5.5}, {4, 4}, {5.5, 4}}, color, 0.9);
             Polyline(p, {{7.5, 4}, {9, 4}, {9, 5.5}}, color, 0.9);
             Polyline(p, {{4, 7.5}, {4, 9}, {5.5, 9}}, color, 0.9);
             Polyline(p, {{7.5, 9}, {9, 9}, {9, 7.5}}, color, 0.9);
         }},
        {"arrow_up.png", [](QPainter& p) {
             p.setPen(QPen(QColor(30, 90, 170), 0.8));
             p.setBrush(QColor(70, 140, 220));
             // The four plain arrows share one shape. arrow_down.png has y replaced by 16 - y,
             // arrow_left.png has x and y exchanged, and arrow_right.png mirrors that one, so a
             // change of proportions belongs in all four.
             p.drawPolygon(QPolygonF({{8, 1.5}, {14, 8}, {10.5, 8}, {10.5, 14.5}, {5.5, 14.5}, {5.5, 8}, {2, 8}}));
         }},
        {"arrow_down.png", [](QPainter& p) {
             p.setPen(QPen(QColor(30, 90, 170), 0.8));
             p.setBrush(QColor(70, 140, 220));
             p.drawPolygon(QPolygonF({{8, 14.5}, {14, 8}, {10.5, 8}, {10.5, 1.5}, {5.5, 1.5}, {5.5, 8}, {2, 8}}));
         }},
        {"arrow_left.png", [](QPainter& p) {
             p.setPen(QPen(QColor(30, 90, 170), 0.8));
             p.setBrush(QColor(70, 140, 220));
             p.drawPolygon(QPolygonF({{1.5, 8}, {8, 2}, {8, 5.5}, {14.5, 5.5}, {14.5, 10.5}, {8, 10.5}, {8, 14}}));
         }},
        {"arrow_right.png", [](QPainter& p) {
             p.setPen(QPen(QColor(30, 90, 170), 0.8));
             p.setBrush(QColor(70, 140, 220));
             p.drawPolygon(QPolygonF({{14.5, 8}, {8, 2}, {8, 5.5}, {1.5, 5.5}, {1.5, 10.5}, {8, 10.5}, {8, 14}}));
         }},
        {"arrow_top.png", [](QPainter& p) {
             p.setPen(QPen(QColor(30, 90, 170), 0.8));
             p.setBrush(QColor(70, 140, 220));
             p.drawRect(QRectF(2, 1.5, 12, 2));
             // The tip is at 4.5, one unit below the bar that ends at 3.5. arrow_bottom.png is the
             // same picture upside down.
             p.drawPolygon(QPolygonF({{8, 4.5}, {14, 10}, {10.5, 10}, {10.5, 14.5}, {5.5, 14.5}, {5.5, 10}, {2, 10}}));
         }},
        {"arrow_bottom.png", [](QPainter& p) {
             p.setPen(QPen(QColor(30, 90, 170), 0.8));
             p.setBrush(QColor(70, 140, 220));
             p.drawRect(QRectF(2, 12.5, 12, 2));
             p.drawPolygon(QPolygonF({{8, 11.5}, {14, 6}, {10.5, 6}, {10.5, 1.5}, {5.5, 1.5}, {5.5, 6}, {2, 6}}));
         }},
        {"reset.png", [](QPainter& p) {
             QPainterPath circle;
             // arcTo joins the arc to the current point with a straight line, so the path must
             // first be moved to where the arc begins. Without this step a line from the origin
             // would appear. These two calls take plain degrees, unlike drawArc.
             circle.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 120);
             // The arc runs 290 degrees from 120 to 410, which is 50 degrees, and leaves a gap at
             // the top. The arrowhead covers the start at about (5.3, 3.2).
             circle.arcTo(QRectF(2.5, 2.5, 11, 11), 120, 290);
             p.setPen(QPen(QColor(40, 120, 60), 1.6));
             p.setBrush(Qt::NoBrush);
             p.drawPath(circle);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 120, 60));
             p.drawPolygon(QPolygonF({{2, 1.5}, {7.5, 2.5}, {3.5, 6.5}}));
         }},
    };
    return icons;
}

/// The command icons that also get a 32x32 image.
const std::set<QString>& GetLargeCommandIcons()
{
    static const std::set<QString> names = {
        "page_white_paste.png", "layout_add.png",     "layout.png",          "layout_edit.png",
        "reset_windows_position.png", "application_form_edit.png", "error_checking.png", "calculate_timings.png",
        "calculator.png",      "update_baseline.png", "excel_exports.png",   "zoom_actual_equal.png",
        "zoom_in.png",         "zoom_out.png",        "zoom_fit.png",        "cog.png",
        "printer.png"};
    return names;
}

// The icons that main draws at both sizes without asking GetLargeCommandIcons. The functions are
// the same for 16 and 32 pixels, since WriteIcon does the scaling. The table is built once, like
// the one of the command icons.
const std::map<QString, Draw>& GetIcons()
{
    static const std::map<QString, Draw> icons = {
        {"calendar.png", [](QPainter& p) { CalendarPage(p); }},
        {"folder.png",
         [](QPainter& p) {
             p.setPen(QPen(QColor(170, 120, 30), 0.9));
             p.setBrush(QColor(240, 200, 90));
             // The back of the folder with its tab. The lighter front, from y = 6.5, covers the
             // lower part of it.
             p.drawPolygon(QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}}));
             p.setBrush(QColor(250, 220, 120));
             p.drawRect(QRectF(1.5, 6.5, 13, 7));
         }},
        {"empty_color.png",
         [](QPainter& p) {
             p.setPen(QPen(kOutline, 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(2.5, 2.5, 11, 11));
             Polyline(p, {{3.5, 12.5}, {12.5, 3.5}}, QColor(210, 30, 30), 1.5);
         }},
        {"color_wheel.png",
         [](QPainter& p) {
             const QRectF circle(1.5, 1.5, 13, 13);
             // Six slices of 60 degrees with the hues 0, 60, 120, 180, 240 and 300, which stay
             // within the valid range of 0 to 359. They have no outline, so no lines part the
             // colours. The rim comes afterwards with an empty brush, or it would cover the wheel.
             for (int segment = 0; segment < 6; ++segment) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(QColor::fromHsv(segment * 60, 220, 240));
                 p.drawPie(circle, segment * 60 * 16, 60 * 16);
             }
             p.setPen(QPen(kOutline, 0.8));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(circle);
         }},
        {"intersection.png",
         [](QPainter& p) {
             Polyline(p, {{8, 1}, {8, 15}}, QColor(110, 110, 110), 4);
             Polyline(p, {{1, 8}, {15, 8}}, QColor(110, 110, 110), 4);
             Polyline(p, {{8, 1.5}, {8, 14.5}}, Qt::white, 0.6);
         }},
        {"shape_square.png",
         [](QPainter& p) {
             p.setPen(QPen(QColor(30, 70, 150), 1));
             p.setBrush(QColor(80, 130, 220));
             p.drawRect(QRectF(2.5, 2.5, 11, 11));
         }},
        {"road.png",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(100, 100, 100));
             // The road narrows from 14 units at the bottom to 4 at the top, which makes it seem
             // to lead away.
             p.drawPolygon(QPolygonF({{6, 1}, {10, 1}, {15, 15}, {1, 15}}));
             p.setPen(QPen(Qt::white, 1, Qt::DashLine));
             p.drawLine(QPointF(8, 2), QPointF(8, 15));
         }},
        {"helmet.png",
         [](QPainter& p) {
             p.setPen(QPen(QColor(150, 110, 0), 0.8));
             p.setBrush(QColor(250, 200, 30));
             // The upper half of an oval 14 units high that starts at y = 3, so it is cut off at y
             // = 10. The brim begins at that height.
             p.drawChord(QRectF(2.5, 3, 11, 14), 0, 180 * 16);
             p.drawRect(QRectF(1, 10, 14, 2));
         }},
        {"soil_layers.png",
         [](QPainter& p) {
             // The layers touch: each starts where the one above ends, at y = 6 and y = 9.5. A
             // change in one height moves the start of those below.
             Bars(p, {QRectF(1.5, 2.5, 13, 3.5)}, QColor(120, 180, 80));
             Bars(p, {QRectF(1.5, 6, 13, 3.5)}, QColor(170, 120, 70));
             Bars(p, {QRectF(1.5, 9.5, 13, 4)}, QColor(210, 180, 130));
         }},
        {"link.png",
         [](QPainter& p) {
             // With an empty brush both rings stay visible where they overlap, from x = 6.5 to
             // 9.5. A fill would let the second hide the first.
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(QColor(90, 90, 160), 1.8));
             p.drawRoundedRect(QRectF(1.5, 5, 8, 6), 3, 3);
             p.drawRoundedRect(QRectF(6.5, 5, 8, 6), 3, 3);
         }},
        {"manual_move_mode.png",
         [](QPainter& p) {
             p.setPen(QPen(QColor(20, 110, 40), 0.8));
             p.setBrush(QColor(60, 170, 80));
             p.drawPolygon(QPolygonF({{1, 6}, {9, 6}, {9, 2.5}, {15, 8}, {9, 13.5}, {9, 10}, {1, 10}}));
         }},
        {"database.png",
         [](QPainter& p) {
             p.setPen(QPen(QColor(40, 80, 130), 0.8));
             p.setBrush(QColor(110, 160, 210));
             // The sides of the cylinder. The two ovals are centred on its lower edge at 12.5 and
             // its upper edge at 3.5 and are painted over them, so the straight edges vanish
             // beneath the fill.
             p.drawRect(QRectF(3, 3.5, 10, 9));
             p.drawEllipse(QRectF(3, 10.5, 10, 4));
             p.drawEllipse(QRectF(3, 1.5, 10, 4));
         }},
        {"location_configuration.png",
         [](QPainter& p) {
             Bars(p, {QRectF(1.5, 3, 13, 2.5), QRectF(1.5, 7, 9, 2.5), QRectF(1.5, 11, 11, 2.5)},
                  QColor(120, 120, 120));
             p.setPen(QPen(QColor(150, 20, 20), 0.8));
             p.setBrush(QColor(220, 50, 50));
             p.drawEllipse(QRectF(10.5, 5.5, 5, 5));
         }},
        {"filter.png", [](QPainter& p) { Funnel(p); }},
        {"masscurve.png",
         [](QPainter& p) {
             QPainterPath curve({1, 12});
             // The control points lie outside the grid, at y = -2 and 18, to give the curve a
             // strong swing. The curve does not reach them: it turns at about y = 6.7 and y = 9.3
             // on its way from 12 to 4.
             curve.cubicTo(5, -2, 10, 18, 15, 4);
             p.setPen(QPen(QColor(30, 90, 180), 1.6));
             p.setBrush(Qt::NoBrush);
             p.drawPath(curve);
         }},
        {"usage_break.png",
         [](QPainter& p) {
             Bars(p, {QRectF(3.5, 2.5, 3, 11), QRectF(9.5, 2.5, 3, 11)}, QColor(210, 60, 50));
         }},
        {"draw_polygon.png",
         [](QPainter& p) {
             p.setPen(QPen(QColor(40, 100, 40), 1.2));
             p.setBrush(QColor(130, 200, 120));
             p.drawPolygon(QPolygonF({{8, 1.5}, {14.5, 6}, {12, 14}, {4, 14}, {1.5, 6}}));
         }},
        {"image.png",
         [](QPainter& p) {
             Frame(p, QColor(190, 225, 250));
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(70, 150, 60));
             p.drawPolygon(QPolygonF({{2, 13}, {6.5, 7}, {9, 10}, {11, 8}, {14, 13}}));
             p.setBrush(QColor(250, 200, 40));
             p.drawEllipse(QRectF(10, 4, 3, 3));
         }},
        {"brick.png",
         [](QPainter& p) {
             p.setPen(QPen(QColor(120, 50, 20), 0.8));
             p.setBrush(QColor(200, 90, 50));
             p.drawRect(QRectF(1.5, 4.5, 13, 7));
             // One level joint and three upright ones. The upright joints of the lower course, at
             // x = 5 and 11, are offset from the one at 8 above, as in a brick wall.
             p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
             p.drawLine(QPointF(8, 4.5), QPointF(8, 8));
             p.drawLine(QPointF(5, 8), QPointF(5, 11.5));
             p.drawLine(QPointF(11, 8), QPointF(11, 11.5));
         }},
        {"remove_all.png",
         [](QPainter& p) {
             // The last bar is 7 long and not 12, because the badge covers the space to its right.
             Bars(p, {QRectF(1.5, 2, 12, 2.5), QRectF(1.5, 6, 12, 2.5), QRectF(1.5, 10, 7, 2.5)},
                  QColor(130, 130, 130));
             DrawBadge(p, Badge::Remove);
         }},
        {"add_main_road.png",
         [](QPainter& p) {
             Polyline(p, {{1, 5}, {15, 5}}, QColor(100, 100, 100), 4);
             Polyline(p, {{1.5, 5}, {14.5, 5}}, Qt::white, 0.6);
             DrawBadge(p, Badge::Add);
         }},
        {"generate_side_roads.png",
         [](QPainter& p) {
             Polyline(p, {{1, 4}, {15, 4}}, QColor(100, 100, 100), 3.5);
             Polyline(p, {{4, 4}, {2, 14}}, QColor(140, 140, 140), 2.2);
             Polyline(p, {{10, 4}, {13, 14}}, QColor(140, 140, 140), 2.2);
             // Drawn last, so the centre line of the main road runs unbroken over the side roads,
             // which start at the same height, y = 4.
             Polyline(p, {{1.5, 4}, {14.5, 4}}, Qt::white, 0.6);
         }},
        {"map.png", [](QPainter& p) { MapPanels(p); }},
        {"add.png",
         [](QPainter& p) {
             Polyline(p, {{8, 2.5}, {8, 13.5}}, QColor(40, 150, 60), 3);
             Polyline(p, {{2.5, 8}, {13.5, 8}}, QColor(40, 150, 60), 3);
         }},
        {"remove.png", [](QPainter& p) { Polyline(p, {{2.5, 8}, {13.5, 8}}, QColor(210, 40, 40), 3); }},
        {"delete.png",
         [](QPainter& p) {
             Polyline(p, {{3.5, 3.5}, {12.5, 12.5}}, QColor(210, 40, 40), 2.6);
             Polyline(p, {{12.5, 3.5}, {3.5, 12.5}}, QColor(210, 40, 40), 2.6);
         }},
        {"collapse_all.png",
         [](QPainter& p) {
             Frame(p);
             Polyline(p, {{4.5, 8}, {11.5, 8}}, QColor(40, 40, 40), 1.6);
             Polyline(p, {{5, 5.5}, {8, 3}, {11, 5.5}}, QColor(60, 100, 180), 1.4);
             Polyline(p, {{5, 10.5}, {8, 13}, {11, 10.5}}, QColor(60, 100, 180), 1.4);
         }},
        {"table_edit.png",
         [](QPainter& p) {
             Frame(p);
             Polyline(p, {{2, 6}, {14, 6}}, QColor(120, 120, 120), 0.8);
             Polyline(p, {{2, 10}, {14, 10}}, QColor(120, 120, 120), 0.8);
             Polyline(p, {{7, 2}, {7, 14}}, QColor(120, 120, 120), 0.8);
             Polyline(p, {{6, 14}, {14.5, 5.5}}, QColor(230, 160, 30), 2.4);
         }},
        {"draw_line.png",
         [](QPainter& p) {
             Polyline(p, {{2.5, 13.5}, {13.5, 2.5}}, QColor(40, 40, 40), 1.4);
             p.setBrush(QColor(220, 60, 60));
             p.setPen(Qt::NoPen);
             p.drawEllipse(QPointF(2.5, 13.5), 1.8, 1.8);
             p.drawEllipse(QPointF(13.5, 2.5), 1.8, 1.8);
         }},
        {"mass_haul_view.png",
         [](QPainter& p) {
             Frame(p);
             p.setPen(QPen(QColor(200, 120, 30), 1.2));
             p.setBrush(Qt::NoBrush);
             // Both arcs are upper halves, and the middle of either rectangle is at y = 10, so the
             // two humps stand on a common line.
             p.drawArc(QRectF(3, 5, 6, 10), 0, 180 * 16);
             p.drawArc(QRectF(6, 3, 7, 14), 0, 180 * 16);
         }},
        {"gantt_view.png",
         [](QPainter& p) {
             Frame(p);
             Bars(p, {QRectF(3, 4, 5, 2), QRectF(6, 7, 5, 2), QRectF(9, 10, 4, 2)}, QColor(70, 130, 220));
         }},
        {"time_location_view.png",
         [](QPainter& p) {
             Frame(p);
             Polyline(p, {{3, 12}, {8, 4}}, QColor(200, 50, 50), 1.3);
             Polyline(p, {{7, 12}, {13, 5}}, QColor(50, 120, 200), 1.3);
         }},
        {"mass_curve_view.png",
         [](QPainter& p) {
             Frame(p);
             QPainterPath curve({3, 11});
             curve.cubicTo(6, 2, 9, 14, 13, 5);
             p.setPen(QPen(QColor(30, 90, 180), 1.2));
             p.setBrush(Qt::NoBrush);
             p.drawPath(curve);
         }},
        {"map_view.png",
         [](QPainter& p) {
             Frame(p, QColor(170, 215, 160));
             Polyline(p, {{2, 11}, {6, 8}, {10, 9}, {14, 4}}, QColor(110, 110, 110), 1.6);
         }},
        {"resource_view.png",
         [](QPainter& p) {
             Frame(p);
             // The columns differ in top and height but share the foot at y = 13: 8 + 5, 5 + 8, 9
             // + 4 and 6 + 7. A new column has to keep that sum.
             Bars(p, {QRectF(3, 8, 2, 5), QRectF(5.5, 5, 2, 8), QRectF(8, 9, 2, 4), QRectF(10.5, 6, 2, 7)},
                  QColor(120, 170, 60));
         }},
        {"chart_view.png",
         [](QPainter& p) {
             Frame(p);
             Polyline(p, {{3, 12}, {6, 8}, {9, 10}, {13, 4}}, QColor(200, 60, 60), 1.3);
         }},
        {"chart_line_edit.png",
         [](QPainter& p) {
             Polyline(p, {{1.5, 13}, {5, 8}, {8, 10}, {11, 5}}, QColor(200, 60, 60), 1.3);
             p.setPen(QPen(QColor(120, 80, 20), 0.8));
             p.setBrush(QColor(240, 190, 60));
             p.drawPolygon(QPolygonF({{9, 14.5}, {9.5, 12}, {14, 7.5}, {15.5, 9}, {11, 13.5}}));
         }},
        {"draw_ellipse.png",
         [](QPainter& p) {
             p.setPen(QPen(QColor(120, 40, 140), 1.2));
             p.setBrush(QColor(200, 140, 220));
             p.drawEllipse(QRectF(1.5, 4, 13, 8));
         }},
        {"text_large_cap.png",
         [](QPainter& p) {
             Polyline(p, {{2.5, 14}, {8, 2}, {13.5, 14}}, QColor(30, 30, 30), 2);
             Polyline(p, {{5, 9.5}, {11, 9.5}}, QColor(30, 30, 30), 1.6);
         }},
        {"tipper.png", [](QPainter& p) { Tipper(p); }},
        {"report.png",
         [](QPainter& p) {
             p.setPen(QPen(kOutline, 0.8));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(3, 1.5, 10, 13));
             for (int line = 0; line < 5; ++line) {
                 // The lines lie 2.2 apart, from y = 3.5 to 12.3, and alternate between 7 and 5
                 // units in length, like running text.
                 p.fillRect(QRectF(4.5, 3.5 + line * 2.2, line % 2 == 0 ? 7 : 5, 1), QColor(90, 110, 160));
             }
         }},
        {"table.png",
         [](QPainter& p) {
             Frame(p);
             p.fillRect(QRectF(2, 3, 12, 2.5), QColor(110, 150, 210));
             p.setPen(QPen(QColor(120, 120, 120), 0.6));
             // The first line is the lower edge of the header band, which ends at 5.5. The two
             // upright lines at 6 and 10 divide the inside from 2 to 14 into three equal columns.
             for (double y : {5.5, 8.25, 11.0}) {
                 p.drawLine(QPointF(2, y), QPointF(14, y));
             }
             for (double x : {6.0, 10.0}) {
                 p.drawLine(QPointF(x, 3), QPointF(x, 13.5));
             }
         }},
        {"map_torn.png",
         [](QPainter& p) {
             MapPanels(p);
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             // The torn edge is made by painting a jagged white area over the right side of the
             // map. That part of the image is therefore opaque white and not transparent.
             p.drawPolygon(QPolygonF({{11, 1}, {16, 1}, {16, 16}, {12, 16}, {13.5, 12}, {11.5, 9}, {13.5, 6}, {11.5, 3}}));
         }},
        {"baseline.png", [](QPainter& p) { Baseline(p); }},
        {"chart.png",
         [](QPainter& p) {
             p.setPen(QPen(Qt::white, 0.6));
             p.setBrush(QColor(70, 130, 220));
             // The three slices have to fill the circle: 90 to 290, 290 to 390, which is 30
             // degrees, and 30 to 90, so 200 + 100 + 60 = 360. Changing one span means adjusting
             // the start or span of its neighbour.
             p.drawPie(QRectF(1.5, 1.5, 13, 13), 90 * 16, 200 * 16);
             p.setBrush(QColor(230, 150, 40));
             p.drawPie(QRectF(1.5, 1.5, 13, 13), 290 * 16, 100 * 16);
             p.setBrush(QColor(90, 180, 90));
             p.drawPie(QRectF(1.5, 1.5, 13, 13), 30 * 16, 60 * 16);
         }},
        {"application_side_tree.png",
         [](QPainter& p) {
             Frame(p);
             p.fillRect(QRectF(2, 3, 12, 2), QColor(110, 150, 210));
             p.fillRect(QRectF(2, 5, 5, 8.5), QColor(225, 232, 245));
             p.setPen(QPen(QColor(90, 90, 90), 0.7));
             // The trunk and its three branches stay within the pale side panel, which ends at x =
             // 7.
             p.drawLine(QPointF(3, 6.5), QPointF(3, 12));
             for (double y : {7.5, 9.5, 11.5}) {
                 p.drawLine(QPointF(3, y), QPointF(6, y));
             }
         }},
        {"show_in_view.png",
         [](QPainter& p) {
             Frame(p);
             Polyline(p, {{2, 8}, {10, 8}}, QColor(40, 140, 60), 1.6);
             Polyline(p, {{7, 5}, {10, 8}, {7, 11}}, QColor(40, 140, 60), 1.6);
             p.fillRect(QRectF(11, 4, 2.5, 8), QColor(70, 130, 220));
         }},
        {"missing.png",
         [](QPainter& p) {
             Frame(p);
             Polyline(p, {{4, 5}, {12, 11}}, QColor(210, 30, 30), 2);
             Polyline(p, {{12, 5}, {4, 11}}, QColor(210, 30, 30), 2);
         }},
        {"plus.png",
         [](QPainter& p) {
             p.setPen(QPen(QColor(120, 120, 120), 1));
             p.setBrush(Qt::white);
             // The same box as in minus.png, which leaves out the upright stroke. Keeping the two
             // equal stops the sign from jumping when one replaces the other.
             p.drawRect(QRectF(3.5, 3.5, 9, 9));
             Polyline(p, {{5.5, 8}, {10.5, 8}}, QColor(30, 30, 30), 1.2);
             Polyline(p, {{8, 5.5}, {8, 10.5}}, QColor(30, 30, 30), 1.2);
         }},
        {"minus.png",
         [](QPainter& p) {
             p.setPen(QPen(QColor(120, 120, 120), 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(3.5, 3.5, 9, 9));
             Polyline(p, {{5.5, 8}, {10.5, 8}}, QColor(30, 30, 30), 1.2);
         }},
        {"date.png",
         [](QPainter& p) {
             CalendarPage(p);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(210, 50, 40));
             p.drawEllipse(QRectF(8.5, 8.5, 4, 4));
         }},
        {"menu.png",
         [](QPainter& p) {
             p.setPen(QPen(kOutline, 0.9));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(2.5, 1.5, 11, 13));
             p.fillRect(QRectF(3, 5.5, 10, 2.5), QColor(110, 150, 210));
             // The line at 6.75 lies in the middle of the blue band from 5.5 to 8 and is white to
             // stand out on it. The comparison is exact because y comes from the same literal.
             for (double y : {3.5, 6.75, 10.0, 12.5}) {
                 Polyline(p, {{4.5, y}, {11.5, y}}, y == 6.75 ? QColor(Qt::white) : QColor(90, 90, 90), 0.9);
             }
         }},
        {"warning.png",
         [](QPainter& p) {
             p.setPen(QPen(QColor(170, 120, 0), 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.setBrush(QColor(250, 200, 40));
             p.drawPolygon(QPolygonF({{8, 1.5}, {15, 14.5}, {1, 14.5}}));
             Polyline(p, {{8, 5.5}, {8, 10}}, QColor(40, 40, 40), 1.6);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 40, 40));
             p.drawEllipse(QPointF(8, 12.2), 0.9, 0.9);
         }},
        // The print preview: PDF output, the fit modes and the page columns.
        {"file_extension_pdf.png",
         [](QPainter& p) {
             Page(p, 3.5, 1.5);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(200, 30, 30));
             p.drawRect(QRectF(1.5, 8.5, 10, 5));
             // Three small characters made of strokes, between y = 9.5 and 12.5 so that they fit
             // on the red band from 8.5 to 13.5.
             Polyline(p, {{3, 12.5}, {3, 9.5}, {4.5, 9.5}, {4.5, 11}, {3, 11}}, Qt::white, 0.8);
             Polyline(p, {{6, 12.5}, {6, 9.5}, {7, 9.5}, {7.5, 11}, {7, 12.5}, {6, 12.5}}, Qt::white, 0.8);
             Polyline(p, {{10, 9.5}, {9, 9.5}, {9, 12.5}}, Qt::white, 0.8);
         }},
        {"text_resize.png",
         [](QPainter& p) {
             Page(p, 3.5, 1.5);
             // A diagonal with a corner at either end, which reads as an arrow pointing both ways.
             // text_width.png does the same along a level line.
             Polyline(p, {{5, 5}, {11, 11}}, QColor(30, 90, 170), 1.2);
             Polyline(p, {{5, 7.5}, {5, 5}, {7.5, 5}}, QColor(30, 90, 170), 1.2);
             Polyline(p, {{8.5, 11}, {11, 11}, {11, 8.5}}, QColor(30, 90, 170), 1.2);
         }},
        {"text_width.png",
         [](QPainter& p) {
             Page(p, 3.5, 1.5);
             Polyline(p, {{4.5, 8}, {11.5, 8}}, QColor(30, 90, 170), 1.2);
             Polyline(p, {{6.5, 6}, {4.5, 8}, {6.5, 10}}, QColor(30, 90, 170), 1.2);
             Polyline(p, {{9.5, 6}, {11.5, 8}, {9.5, 10}}, QColor(30, 90, 170), 1.2);
         }},
        {"column_single.png",
         [](QPainter& p) {
             p.setPen(QPen(kOutline, 0.9));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4.5, 1.5, 7, 13));
             // Five lines at y = 4, 6, 8, 10 and 12, from x = 5.5 to 10.5, so they keep a margin
             // of about one unit to the sides of the page.
             TextLines(p, 5.5, 4, 5);
         }},
        {"column_double.png",
         [](QPainter& p) {
             p.setPen(QPen(kOutline, 0.9));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(1.5, 2.5, 6, 11));
             p.drawRect(QRectF(8.5, 2.5, 6, 11));
         }},
        {"column_four.png",
         [](QPainter& p) {
             p.setPen(QPen(kOutline, 0.9));
             p.setBrush(Qt::white);
             // Pages of 6 units with a gap of 1 between them, in two columns and two rows from 1.5
             // to 14.5.
             for (const double x : {1.5, 8.5}) {
                 for (const double y : {1.5, 8.5}) {
                     p.drawRect(QRectF(x, y, 6, 6));
                 }
             }
         }},
    };
    return icons;
}

/// The larger pictures of the about dialog, each drawn once at its own size at the root of
/// the resources: the program logo and the maker's mark.
const std::map<QString, std::pair<int, Draw>>& GetBitmaps()
{
    static const std::map<QString, std::pair<int, Draw>> bitmaps = {
        {"logo.png",
         {96,
          [](QPainter& p) {
              // A road cut through a hill: earth, the road bed and its centre line.
              p.setPen(Qt::NoPen);
              // Painted from back to front: the hill, the earth of the cutting, the road and its
              // dashes. Each layer covers part of the one before.
              p.setBrush(QColor(120, 170, 90));
              p.drawEllipse(QRectF(0.5, 3, 15, 13));
              p.setBrush(QColor(165, 120, 70));
              p.drawPolygon(QPolygonF({{2, 12}, {6, 7}, {10, 7}, {14, 12}}));
              p.setBrush(QColor(70, 70, 75));
              p.drawPolygon(QPolygonF({{6.5, 15.5}, {7.4, 4}, {8.6, 4}, {9.5, 15.5}}));
              // The dashes widen from 0.3 to 0.4 towards the lower edge, as the road does, to
              // suggest depth. At 96 pixels that is 1.8 to 2.4 pixels.
              Polyline(p, {{8, 5}, {8, 7}}, Qt::white, 0.3);
              Polyline(p, {{8, 9}, {8, 11.5}}, Qt::white, 0.35);
              Polyline(p, {{8, 13}, {8, 15.5}}, Qt::white, 0.4);
          }}},
        {"tellvarin.png",
         {64,
          [](QPainter& p) {
              p.setPen(Qt::NoPen);
              p.setBrush(QColor(30, 80, 150));
              p.drawRoundedRect(QRectF(1, 1, 14, 14), 2.5, 2.5);
              p.setBrush(Qt::white);
              p.drawRect(QRectF(3.5, 3.5, 9, 2));
              p.drawRect(QRectF(7, 3.5, 2, 9));
          }}},
    };
    return bitmaps;
}

// Draws one square image and saves it as PNG. The result is false if the file cannot be written,
// for instance because its folder does not exist, so main creates the folders first. Each image
// gets its own painter, so a pen or brush left behind by one drawing cannot reach the next. `draw`
// must hold a function, as calling an empty one throws.
bool WriteIcon(const QString& path, int size, const Draw& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Without this step the parts that the drawing leaves
    // untouched would show random content.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 16 unit grid to the image: a factor of 1 at size 16 and 2 at size 32. Pen widths
    // grow with it, so a line of 0.8 is 1.6 pixels wide at size 32.
    painter.scale(size / 16.0, size / 16.0);
    draw(painter);
    // The painter must be finished before the image is saved, so that the drawing is complete in
    // it.
    painter.end();
    return image.save(path, "PNG");
}

}  // namespace

// Draws the images size by size while collecting their names, and writes the resource list at the
// end. It returns 2 for a wrong call, 1 for the first folder or file that cannot be written and 0
// on success. After an error the images written so far stay on disk, and the list is not reached.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QString qrc;
    // The stream writes into `qrc` in memory. The list reaches the disk in one go after the images
    // have been written. Names go into it as they are, so they must not contain characters that
    // XML reserves, such as & or <.
    QTextStream stream(&qrc);
    stream << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/resources/bitmaps\">\n";
    for (const int size : {16, 32}) {
        // arg replaces both places marked %1, so 16 gives "16x16". The name is used as the folder
        // on disk and as part of the path in the resource list.
        const QString folder = QStringLiteral("%1x%1").arg(size);
        // mkpath also creates missing parents, so the output folder itself need not exist. It
        // succeeds too if the folder is already there, which allows repeated runs into the same
        // place.
        if (!out.mkpath(folder)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(out.filePath(folder)));
            return 1;
        }
        for (const auto& [name, draw] : GetIcons()) {
            const QString file = folder + QLatin1Char('/') + name;
            if (!WriteIcon(out.filePath(file), size, draw)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(file)));
                return 1;
            }
            // The path is relative to the output folder, which is where the list itself is saved,
            // and rcc looks for files relative to its list. With the prefix, calendar.png at size
            // 16 becomes ":/resources/bitmaps/16x16/calendar.png".
            stream << "  <file>" << file << "</file>\n";
        }
        for (const auto& [name, draw] : GetCommandIcons()) {
            // At size 16 the first test fails and the icon is drawn without asking the set. At
            // size 32 only listed names pass: cog.png is drawn, cut.png is skipped and gets no
            // entry in the list either.
            if (size != 16 && GetLargeCommandIcons().count(name) == 0) {
                continue;
            }
            const QString file = folder + QLatin1Char('/') + name;
            if (!WriteIcon(out.filePath(file), size, draw)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(file)));
                return 1;
            }
            stream << "  <file>" << file << "</file>\n";
        }
    }
    // These images stand outside the loop over the sizes because they bring their own. Their names
    // carry no folder, so they land directly in the output folder, which mkpath has created by
    // now.
    for (const auto& [name, bitmap] : GetBitmaps()) {
        if (!WriteIcon(out.filePath(name), bitmap.first, bitmap.second)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
            return 1;
        }
        stream << "  <file>" << name << "</file>\n";
    }
    stream << "</qresource>\n</RCC>\n";
    // Makes sure that whatever the stream still holds is in `qrc` before toUtf8 reads it below.
    stream.flush();
    QFile file(out.filePath(QStringLiteral("marlowen_icons.qrc")));
    // Truncate drops the content of an earlier run. If the file does not open, the write is not
    // tried. write reports an error as -1, which the comparison catches. The file is closed when
    // `file` goes out of scope.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(qrc.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    return 0;
}
