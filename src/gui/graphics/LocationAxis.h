#pragma once

#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QSize>
#include <QString>

#include "domain/locations/Location.h"
#include "gui/graphics/Axis.h"
#include "presentation/charts/LocationLayout.h"

namespace mw::gui {

/// The horizontal axis of the views of work along the road line: lays the view's active
/// location (a layout, one location, or all of the project's side by side) out along scene
/// x 0..1, paints one row per location of each stretch (bar, haul direction, usage breaks,
/// station ticks), bands the stretches in the scene, and maps between stations and x.
/// Queries for locations that are not on the axis give empty results, never errors.
class LocationAxis : public Axis {
    Q_OBJECT

public:
    /// (location, station at x1, station at x2).
    using LocationRange = std::tuple<const domain::Location*, double, double>;
    using LocationChooser = std::function<const domain::Location*(const std::unordered_set<const domain::Location*>&)>;

    /// Empty until the first Rebuild.
    explicit LocationAxis(GraphicalView& view);
    ~LocationAxis() override;

    void Rebuild() override;
    void DrawGrid(QPainter& painter, const QRect& rect) override;
    /// Changes when the spans that the grid shows (their pixels, labels or colours) do.
    std::optional<std::uint64_t> GetGridGeneration() const override;
    double ToCoordinate(const QVariant& value) const override;
    QVariant ToValue(double coordinate) const override;
    int GetValueType() const override;
    /// The scene width of one station unit on the most stretched location; 0 without any.
    double GetMinimumViewExtent() const override;
    double GetContentsMargin() const override;
    void Paint(QPainter& painter, const QRect& rect) override;
    /// Draws the ruler from the picture it keeps of it while the picture would come out the
    /// same (a vertical scroll leaves it as it is); otherwise paints it as Axis does.
    void Render(QPainter& painter) override;
    using Axis::Render;
    QString MakeToolTip(double coordinate) const override;

    const std::vector<presentation::LocationSpan>& GetSpans() const { return m_spans; }
    bool ContainsLocation(const domain::Location& location) const;
    /// The scene x of a station: `atEnd` picks, where two stretches meet, the one that ends
    /// there; `interval` receives the stretch's x range; `clamp` keeps the station inside
    /// the location's range on the axis.
    std::optional<double> GetCoordinate(const domain::Location& location, double station, bool atEnd,
                                        std::pair<double, double>* interval, bool clamp) const;
    /// The smallest start and the largest end station of the location on the axis.
    std::optional<std::pair<double, double>> GetStationRange(const domain::Location& location) const;
    /// Every location of the span under x with its station there.
    std::vector<std::pair<const domain::Location*, double>> GetStationsAtCoordinate(double x) const;
    /// The x intervals that show the stations, running from station1 towards station2.
    std::vector<std::pair<double, double>> MapStationRange(const domain::Location& location, double station1,
                                                           double station2) const;
    /// Station units per scene unit of the location's first stretch; 0 off the axis.
    double GetLocationSpan(const domain::Location& location) const;
    /// The location and stations under x1 and x2 for a task dragged along the axis. Over a
    /// top-level location a new child location is made (the caller's transaction holds it);
    /// `choose` picks among side-by-side locations. Empty when nothing qualifies.
    std::optional<LocationRange> GetLocationRange(double x1, double x2, const LocationChooser& choose);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    /// One stretch of x of a location: [x0, x1) and its (start, end) station pairs.
    struct StationEntry {
        double x0 = 0.0;
        double x1 = 0.0;
        std::set<std::pair<double, double>> stations;
    };
    /// Entries in x order.
    using StationMap = std::vector<StationEntry>;
    struct VisibleSpan {
        double px0 = 0.0;
        double px1 = 0.0;
        std::vector<std::pair<QString, QColor>> labels;
        bool operator==(const VisibleSpan&) const = default;
    };

    /// The see-through tint of one visible span, in axis pixels.
    struct GridTint {
        double px0 = 0.0;
        double px1 = 0.0;
        QRgb color = 0;
        bool operator==(const GridTint&) const = default;
    };

    /// The stretches in view at the axis's width, with the pixels, visible fractions and
    /// locations of each, in x order.
    void ForEachVisibleSpan(const std::function<void(const presentation::LocationSpan& span, double px0, double px1,
                                                     double ta, double tb)>& visit) const;
    /// The spans the grid shows, made again from the locations, the view rect and the width
    /// whenever one of them has changed since: never older than the axis's last rebuild.
    const std::vector<VisibleSpan>& GetVisibleSpans() const;
    /// Paints the tints with one call from a row of pixels stretched down the rect; false
    /// when the painter's device or transform would not show that row pixel for pixel.
    bool DrawGridStrip(QPainter& painter, const QRect& rect, const std::vector<GridTint>& tints);
    void DrawLocationRow(QPainter& painter, const domain::Location& location, double from, double to,
                         const QRectF& row, const QColor& color) const;
    const StationMap* FindMap(const domain::Location& location) const;

    std::vector<presentation::LocationSpan> m_spans;
    std::unordered_map<const domain::Location*, StationMap> m_stationMaps;
    std::unordered_map<const domain::Location*, QString> m_labels;
    std::unordered_map<const domain::Location*, QColor> m_colors;
    std::unordered_map<const domain::Location*, domain::Location::Direction> m_directions;
    std::unordered_map<const domain::Location*, std::vector<std::pair<double, double>>> m_usageBreaks;
    /// What the visible spans were made from.
    struct VisibleKey {
        std::uint64_t rebuild = 0;
        double start = 0.0;
        double end = 0.0;
        int width = -1;
        bool operator==(const VisibleKey&) const = default;
    };
    mutable std::vector<VisibleSpan> m_visibleSpans;
    mutable std::optional<VisibleKey> m_visibleKey;
    mutable std::uint64_t m_gridGeneration = 0;
    /// The tints painted into one row, kept while the visible spans stay (vertical scrolls).
    QImage m_gridStrip;
    int m_gridStripLeft = 0;
    std::vector<GridTint> m_gridStripTints;
    QPainter::RenderHints m_gridStripHints;
    /// Everything that the ruler's picture was painted from besides the axis's own data.
    struct RulerKey {
        std::uint64_t rebuild = 0;
        QSize size;
        QImage::Format format = QImage::Format_Invalid;
        int dpiX = 0;
        int dpiY = 0;
        double start = 0.0;
        double end = 0.0;
        QFont font;
        QPainter::RenderHints hints;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QBrush button;
        QColor shadow;
        QLocale locale;
        bool operator==(const RulerKey&) const = default;
    };
    /// Counts the rebuilds, which change what the ruler shows.
    std::uint64_t m_rebuilds = 0;
    QImage m_ruler;
    RulerKey m_rulerKey;
};

}  // namespace mw::gui
