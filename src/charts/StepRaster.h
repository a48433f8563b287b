#pragma once

#include <limits>
#include <vector>

#include <QPointF>
#include <QRgb>

class QImage;

namespace mw::charts {

/// Draws regions bounded by axis-aligned edges straight into a premultiplied ARGB32 image,
/// antialiased by the exact area each pixel has inside the region, as Qt's raster engine does
/// for paths, blended source-over as the engine blends a solid colour. A region is built
/// column by column from vertical intervals, so that pieces sharing an edge inside a pixel add
/// up to the coverage of their union rather than blending twice.
///
/// Meant for stacked staircases of thousands of points, whose strokes with round joins Qt's
/// stroker and rasteriser take far longer to draw.
class StepRaster {
public:
    /// A piece of a band: between y0 and y1 (either order) for x0 <= x < x1, device pixels.
    struct Piece {
        double x0;
        double x1;
        double y0;
        double y1;
    };

    /// Draws into `image`, which must stay alive and be of Format_ARGB32_Premultiplied.
    explicit StepRaster(QImage& image);
    ~StepRaster();

    /// Fills the pieces, sorted by x and not overlapping, with the premultiplied colour.
    void FillPieces(const std::vector<Piece>& pieces, QRgb color);
    /// Strokes the polyline through `vertices` (x non-decreasing, every segment horizontal or
    /// vertical) with a pen of width 2 `halfWidth`, round joins and round caps: every point
    /// within `halfWidth` of the line.
    void StrokeSteps(const std::vector<QPointF>& vertices, double halfWidth, QRgb color);

private:
    /// Adds weight times the part of each row that [y0, y1] covers to the open column.
    void Add(int column, double y0, double y1, double weight);
    /// Blends the open column's coverage into the image and clears it.
    void Flush();

    QImage& m_image;
    int m_width;
    int m_height;
    QRgb m_color = 0;
    /// The column whose coverage is being gathered, or -1.
    int m_column = -1;
    /// Per row: the coverage of rows an interval covers in part; the running sum of `m_steps`
    /// adds the weight of the intervals that cover the row whole.
    std::vector<double> m_partial;
    std::vector<double> m_steps;
    int m_low = std::numeric_limits<int>::max();
    int m_high = -1;
};

}  // namespace mw::charts
