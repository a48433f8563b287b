/*
 * Paints filled pieces and a stroked left-to-right line with antialiased edges, one pixel column
 * at a time. FillPieces and StrokeSteps cut their shape into vertical spans, each weighted by the
 * share of the column's width it takes up. Add gathers these spans in two per-row arrays, and
 * Flush turns the sums into alpha, blends one colour into the image and clears the arrays. Spans
 * of one column must arrive together, because a change of column flushes it and a later return
 * would blend a second time.
 */
#include "charts/StepRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QImage>

#include "utils/Exception.h"

namespace mw::charts {

namespace {

/// Each channel of the premultiplied pixel times a / 255, rounded as Qt's raster engine does.
QRgb ByteMul(QRgb x, uint a)
{
    // Spreads the four channels over 16-bit lanes, so one multiplication scales them all; 255 *
    // 255 still fits a lane and carries nothing into the next.
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    // Divides each lane by 255 with rounding: 255 * 128 = 32640, plus 127 and 128 is 32895, and
    // the shift gives 128.
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return static_cast<QRgb>(t) | static_cast<QRgb>(t >> 24);
}

/// A segment of a stroked polyline with its extent.
struct Segment {
    // Directions are dropped, so the box equals the segment only where it is horizontal or
    // vertical.
    double xMin;
    double xMax;
    double yMin;
    double yMax;

    /// The horizontal distance from x to the segment.
    double GetDistance(double x) const { return std::max({0.0, xMin - x, x - xMax}); }
};

/// Samples across a part of a pixel column where a round cap or join bends the edge.
constexpr int kArcSamples = 8;

}  // namespace

// The arrays have one entry more than there are rows, as a span that reaches the bottom edge ends
// its step at index m_height.
StepRaster::StepRaster(QImage& image)
    : m_image(image),
      m_width(image.width()),
      m_height(image.height()),
      m_partial(static_cast<std::size_t>(std::max(image.height(), 0)) + 1, 0.0),
      m_steps(static_cast<std::size_t>(std::max(image.height(), 0)) + 1, 0.0)
{
    ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
}

StepRaster::~StepRaster() = default;

// Costs the same for any span height: the end rows get their partial cover, and the full rows
// between are a step up and a step down that Flush sums. From 1.25 to 4.5 at weight 1, row 1 gets
// 0.75, the steps are +1 at row 2 and -1 at row 4, and row 4 gets 0.5.
void StepRaster::Add(int column, double y0, double y1, double weight)
{
    if (column != m_column) {
        Flush();
        m_column = column;
    }
    y0 = std::max(y0, 0.0);
    y1 = std::min(y1, static_cast<double>(m_height));
    // Written as a negation so that NaN is rejected along with spans that are empty or outside the
    // image.
    if (!(y1 > y0) || weight <= 0.0) {
        return;
    }
    const int r0 = static_cast<int>(std::floor(y0));
    const int r1 = std::min(static_cast<int>(std::floor(y1)), m_height);
    m_low = std::min(m_low, r0);
    if (r0 == r1) {
        m_partial[static_cast<std::size_t>(r0)] += weight * (y1 - y0);
        m_high = std::max(m_high, r0);
        return;
    }
    m_partial[static_cast<std::size_t>(r0)] += weight * (r0 + 1 - y0);
    m_steps[static_cast<std::size_t>(r0 + 1)] += weight;
    m_steps[static_cast<std::size_t>(r1)] -= weight;
    if (r1 < m_height) {
        m_partial[static_cast<std::size_t>(r1)] += weight * (y1 - r1);
    }
    // Row r1 counts even when y1 is whole and covers none of it, because its step must be cleared
    // by Flush.
    m_high = std::max(m_high, std::min(r1, m_height - 1));
}

void StepRaster::Flush()
{
    if (m_column >= 0 && m_low <= m_high) {
        uchar* const bits = m_image.bits();
        const qsizetype bytesPerLine = m_image.bytesPerLine();
        double running = 0.0;
        for (int r = m_low; r <= m_high; ++r) {
            const auto row = static_cast<std::size_t>(r);
            // The step applies from its own row on, so it is added before the row's coverage is
            // read.
            running += m_steps[row];
            const double coverage = m_partial[row] + running;
            m_partial[row] = 0.0;
            m_steps[row] = 0.0;
            // Rounded half up, as the share is never negative.
            const auto alpha = static_cast<uint>(std::clamp(coverage, 0.0, 1.0) * 255.0 + 0.5);
            if (alpha == 0) {
                continue;
            }
            QRgb& pixel = reinterpret_cast<QRgb*>(bits + r * bytesPerLine)[m_column];
            const QRgb source = alpha == 255 ? m_color : ByteMul(m_color, alpha);
            // Source-over for premultiplied colours: the inverted alpha is 255 minus the source's.
            // An opaque colour at coverage 0.5 gets alpha 128 and keeps 127/255 of the pixel.
            pixel = source + ByteMul(pixel, qAlpha(~source));
        }
        // Clears the closing step of a span that ran to the bottom edge, which the loop doesn't
        // visit.
        m_steps[static_cast<std::size_t>(m_high + 1)] = 0.0;
    }
    m_column = -1;
    m_low = std::numeric_limits<int>::max();
    m_high = -1;
}

// The colour must be premultiplied. Consecutive pieces that meet at x = 2.4 add 0.4 and 0.6 to
// column 2 before it is blended, so no seam shows.
void StepRaster::FillPieces(const std::vector<Piece>& pieces, QRgb color)
{
    if (qAlpha(color) == 0 || m_width <= 0 || m_height <= 0) {
        return;
    }
    m_color = color;
    Flush();
    for (const Piece& piece : pieces) {
        const double x0 = std::max(piece.x0, 0.0);
        const double x1 = std::min(piece.x1, static_cast<double>(m_width));
        if (!(x1 > x0)) {
            continue;
        }
        const double top = std::min(piece.y0, piece.y1);
        const double bottom = std::max(piece.y0, piece.y1);
        // A piece that ends at 3.0 stops at column 2, one that ends at 3.2 at column 3.
        const int last = std::min(static_cast<int>(std::ceil(x1)) - 1, m_width - 1);
        for (int c = static_cast<int>(std::floor(x0)); c <= last; ++c) {
            Add(c, top, bottom, std::min(x1, c + 1.0) - std::max(x0, static_cast<double>(c)));
        }
    }
    Flush();
}

// The vertices must not go back in x, since the column range and the sliding window rely on that
// order.
void StepRaster::StrokeSteps(const std::vector<QPointF>& vertices, double halfWidth, QRgb color)
{
    // A path that only starts draws no line.
    if (vertices.size() < 2 || qAlpha(color) == 0 || !(halfWidth > 0.0) || m_width <= 0 || m_height <= 0) {
        return;
    }
    m_color = color;
    Flush();
    std::vector<Segment> segments;
    segments.reserve(vertices.size() - 1);
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        const QPointF& a = vertices[i];
        const QPointF& b = vertices[i + 1];
        segments.push_back({std::min(a.x(), b.x()), std::max(a.x(), b.x()), std::min(a.y(), b.y()),
                            std::max(a.y(), b.y())});
    }
    const double h = halfWidth;
    const int firstColumn = std::max(static_cast<int>(std::floor(segments.front().xMin - h)), 0);
    const int lastColumn = std::min(static_cast<int>(std::floor(segments.back().xMax + h)), m_width - 1);
    // The segments within reach of the column: as the line runs left to right, a window
    // sliding along them.
    std::size_t front = 0;
    std::size_t back = 0;
    std::vector<double> breaks;
    std::vector<const Segment*> arcs;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        while (front < segments.size() && segments[front].xMax < c - h) {
            ++front;
        }
        // Keeps the window from turning negative when front has passed segments that back never
        // reached.
        back = std::max(back, front);
        while (back < segments.size() && segments[back].xMin <= c + 1 + h) {
            ++back;
        }
        // Across the column, the stroke is one interval of y at every x (the line runs left to
        // right without gaps), bounded straight except within reach of a segment's end, where
        // a cap or join bends it: split the column where that changes.
        breaks.assign({static_cast<double>(c), c + 1.0});
        for (std::size_t s = front; s < back; ++s) {
            for (const double x : {segments[s].xMin - h, segments[s].xMin, segments[s].xMax, segments[s].xMax + h}) {
                if (x > c && x < c + 1) {
                    breaks.push_back(x);
                }
            }
        }
        std::sort(breaks.begin(), breaks.end());
        for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
            const double left = breaks[i];
            const double right = breaks[i + 1];
            if (!(right > left)) {
                continue;
            }
            // No segment's reach begins or ends inside a part, so its middle can stand for the
            // whole of it.
            const double middle = (left + right) / 2.0;
            double top = std::numeric_limits<double>::infinity();
            double bottom = -top;
            for (std::size_t s = front; s < back; ++s) {
                // A vertical segment has no width to span a part, so it counts only through the
                // arcs below.
                if (segments[s].GetDistance(middle) == 0.0) {
                    top = std::min(top, segments[s].yMin - h);
                    bottom = std::max(bottom, segments[s].yMax + h);
                }
            }
            // Caps and joins that reach beyond the straight part.
            arcs.clear();
            for (std::size_t s = front; s < back; ++s) {
                const double dx = segments[s].GetDistance(middle);
                // Tests with the full h, the furthest an arc can reach, so segments hidden behind
                // the straight part cost no sampling.
                if (dx > 0.0 && dx < h && (segments[s].yMin - h < top || segments[s].yMax + h > bottom)) {
                    arcs.push_back(&segments[s]);
                }
            }
            if (arcs.empty()) {
                if (top < bottom) {
                    Add(c, top, bottom, right - left);
                }
                continue;
            }
            const double step = (right - left) / kArcSamples;
            for (int k = 0; k < kArcSamples; ++k) {
                // Samples sit in the middle of equal slices, whose weights add up to the width of
                // the part.
                const double x = left + (k + 0.5) * step;
                double sampleTop = top;
                double sampleBottom = bottom;
                for (const Segment* segment : arcs) {
                    const double dx = segment->GetDistance(x);
                    if (dx < h) {
                        // Half the height of the round end at this distance: with h = 5 and dx = 3
                        // it reaches 4 beyond the segment.
                        const double reach = std::sqrt(h * h - dx * dx);
                        sampleTop = std::min(sampleTop, segment->yMin - reach);
                        sampleBottom = std::max(sampleBottom, segment->yMax + reach);
                    }
                }
                if (sampleTop < sampleBottom) {
                    Add(c, sampleTop, sampleBottom, step);
                }
            }
        }
    }
    // The last column is still pending, as no later one has pushed it out.
    Flush();
}

}  // namespace mw::charts
