/*
 * Lays road locations out side by side on a horizontal axis whose coordinates start at 0, converts
 * between stations and those coordinates, and draws the ruler and the tinted grid behind the
 * scene. Rebuild takes the spans from the view settings and fills per-location tables of stations,
 * labels, colours, directions and usage breaks; lookups and painting read these tables, so it has
 * to run after a change in any of them. One walk over the visible spans feeds both ruler and grid
 * with pixel edges. The ruler image, the visible spans and the grid strip are cached, each with a
 * record of the inputs it was made from.
 */
#include "gui/graphics/LocationAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFontMetricsF>
#include <QLineF>
#include <QPaintEngine>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/CoordinateAxis.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/ViewSettings.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

/// A location of the road line itself (the root, or directly under it) rather than a
/// section of one.
bool IsTopLevel(const domain::Location& location)
{
    const domain::Location* parent = location.GetLocationParent();
    return parent == nullptr || parent->GetLocationParent() == nullptr;
}

}  // namespace

LocationAxis::LocationAxis(GraphicalView& view) : Axis(view) {}

LocationAxis::~LocationAxis() = default;

void LocationAxis::Rebuild()
{
    // The count is part of the keys compared in GetVisibleSpans and Render, so a rebuild makes
    // both caches stale even when the size and the visible range stay the same.
    ++m_rebuilds;
    m_ruler = QImage();
    m_spans.clear();
    m_stationMaps.clear();
    m_labels.clear();
    m_colors.clear();
    m_directions.clear();
    m_usageBreaks.clear();

    // Without settings or an active location the spans stay empty: lookups then find nothing and
    // the paint code has no span to visit.
    const presentation::ViewSettings* settings = GetView().GetViewSettings();
    const domain::Project* project = GetProject();
    const domain::Object* active = settings != nullptr ? settings->GetActiveLocation() : nullptr;
    // An invisible active location stands for the whole project here. If the project has no
    // locations, the branch below takes the active object by itself.
    if (active != nullptr && active->IsInvisible() && project != nullptr && !project->GetLocations(false).empty()) {
        // All of the project's locations side by side, by label in natural order.
        std::vector<const domain::Location*> locations;
        // Labels are made once before sorting, because the comparison looks them up many times.
        std::unordered_map<const domain::Location*, QString> labels;
        for (const domain::Location* location : project->GetLocations(true)) {
            locations.push_back(location);
            labels.emplace(location, MakeObjectLabel(*location, GetView()));
        }
        const Collator collator;
        // Equal labels are decided by comparing the objects themselves; if that ties too, the
        // stable sort keeps the project's order.
        std::stable_sort(locations.begin(), locations.end(), [&](const domain::Location* a, const domain::Location* b) {
            const int order = collator.Compare(labels.at(a), labels.at(b));
            return order != 0 ? order < 0 : collator.Compare(a, b) < 0;
        });
        m_spans = presentation::MakeSpans(locations);
    } else if (active != nullptr) {
        m_spans = presentation::MakeSpans(active);
    }

    const presentation::Filter* filter = settings != nullptr ? settings->activeFilter() : nullptr;
    // Left edge of the current span, the sum of the fractions before it. Fractions 0.25 and 0.75
    // give spans at 0 to 0.25 and 0.25 to 1.
    double pos = 0.0;
    for (const presentation::LocationSpan& span : m_spans) {
        const double width = span.fraction;
        for (const auto& [location, start, end] : span.entries) {
            StationMap& map = m_stationMaps[location];
            // True when the same location occurs twice within one span. Comparing doubles exactly
            // works because x0 was copied from this very pos, which does not change inside the
            // span. The lookups below read just the first station pair of an entry.
            if (!map.empty() && map.back().x0 == pos) {
                map.back().stations.emplace(start, end);
            } else {
                map.push_back(StationEntry{pos, pos + width, {{start, end}}});
            }
            m_labels[location] = MakeObjectLabel(*location, GetView());
            m_colors[location] = GetObjectColor(*location, 1.0, false);
            // Label, colour and direction are kept by location, so a location that occurs in
            // several spans simply gets the same values again.
            m_directions[location] = location->haulDirection.Get();
            auto& breaks = m_usageBreaks[location];
            auto add = [&breaks](const domain::UsageBreak* usageBreak) {
                breaks.emplace_back(usageBreak->startStation.Get(), usageBreak->endStation.Get());
            };
            // With an active filter the breaks it returns for the location are shown, otherwise
            // all of the location's own.
            if (filter != nullptr) {
                std::ranges::for_each(filter->GetUsageBreaks(*location), add);
            } else {
                std::ranges::for_each(location->GetUsageBreaks(), add);
            }
        }
        pos += width;
    }

    // A location that runs on through adjacent spans maps linearly across them.
    for (auto& [location, map] : m_stationMaps) {
        StationMap merged;
        for (StationEntry& entry : map) {
            // Exact equality is enough: x1 was computed as pos + width, the same sum that became
            // the next span's pos. Stations 0 to 300 at 0 to 0.3 followed by 300 to 500 at 0.3 to
            // 0.5 become one entry, 0 to 500 at 0 to 0.5. Entries with another span between them
            // stay separate.
            if (!merged.empty() && entry.x0 == merged.back().x1) {
                StationEntry& previous = merged.back();
                // The pair is built as a copy, since it reads the old stations that are replaced
                // just below.
                const std::pair<double, double> stations(previous.stations.begin()->first,
                                                         entry.stations.begin()->second);
                previous.x1 = entry.x1;
                previous.stations = {stations};
            } else {
                merged.push_back(std::move(entry));
            }
        }
        map = std::move(merged);
    }
    update();
}

const LocationAxis::StationMap* LocationAxis::FindMap(const domain::Location& location) const
{
    // The lookup goes by address, so a different object for the same road is not found.
    const auto found = m_stationMaps.find(&location);
    return found != m_stationMaps.end() ? &found->second : nullptr;
}

bool LocationAxis::ContainsLocation(const domain::Location& location) const
{
    return FindMap(location) != nullptr;
}

std::optional<double> LocationAxis::GetCoordinate(const domain::Location& location, double station, bool atEnd,
                                                  std::pair<double, double>* interval, bool clamp) const
{
    const StationMap* map = FindMap(location);
    if (map == nullptr) {
        return std::nullopt;
    }
    // Moves the station into the location's overall range first; the half-open test below still
    // applies to the result.
    if (clamp) {
        if (const auto range = GetStationRange(location)) {
            station = std::clamp(station, range->first, range->second);
        }
    }
    for (const StationEntry& entry : *map) {
        const auto [start, end] = *entry.stations.begin();
        const bool matches = atEnd ? station > start && utils::IsLessOrEqual(station, end)
                                   : utils::IsGreaterOrEqual(station, start) && station < end;
        if (matches) {
            // Receives the full extent of the entry that matched, and is left untouched when none
            // does.
            if (interval != nullptr) {
                *interval = {entry.x0, entry.x1};
            }
            // Station 150 in 100 to 200 at 0.6 to 1 gives 0.8. The clamp takes up rounding that
            // would leave 0 to 1.
            return std::clamp(utils::MapRange(station, start, end, entry.x0, entry.x1), 0.0, 1.0);
        }
    }
    return std::nullopt;
}

// The lowest start and highest end over all entries. Stretches between entries that are not on the
// axis do not show in the result.
std::optional<std::pair<double, double>> LocationAxis::GetStationRange(const domain::Location& location) const
{
    const StationMap* map = FindMap(location);
    if (map == nullptr || map->empty()) {
        return std::nullopt;
    }
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const StationEntry& entry : *map) {
        low = std::min(low, entry.stations.begin()->first);
        high = std::max(high, entry.stations.begin()->second);
    }
    return std::pair(low, high);
}

// Finds the span under x and interpolates a station for each location in it. In a span from 0.5 to
// 0.75 with stations 200 to 400, x = 0.625 is halfway and gives 300. Left of 0, or at or past the
// end of the last span, the result is empty.
std::vector<std::pair<const domain::Location*, double>> LocationAxis::GetStationsAtCoordinate(double x) const
{
    std::vector<std::pair<const domain::Location*, double>> result;
    double pos = 0.0;
    for (const presentation::LocationSpan& span : m_spans) {
        const double width = span.fraction;
        // A boundary belongs to the span on its right. A span of zero width cannot match, which
        // also keeps the division by width below from dividing by zero.
        if (pos <= x && x < pos + width) {
            for (const auto& [location, start, end] : span.entries) {
                result.emplace_back(location, start + (x - pos) / width * (end - start));
            }
            break;
        }
        pos += width;
    }
    return result;
}

// Gives the coordinate intervals that a station range covers, one for each entry it touches, so
// that gaps between entries stay out. With stations 0 to 100 at 0 to 0.2 and 100 to 200 at 0.6 to
// 1, the range 50 to 150 gives 0.1 to 0.2 and 0.6 to 0.8.
std::vector<std::pair<double, double>> LocationAxis::MapStationRange(const domain::Location& location,
                                                                     double station1, double station2) const
{
    std::vector<std::pair<double, double>> result;
    const double low = std::min(station1, station2);
    const double high = std::max(station1, station2);
    if (utils::IsLessOrEqual(high, low)) {
        return result;
    }
    // The low end is looked up as a start and the high end as an end, so a range that stops on an
    // entry boundary does not spill into the next entry. There is no clamping: if either end is
    // off the axis, the result is empty.
    const std::optional<double> x0 = GetCoordinate(location, low, false, nullptr, false);
    const std::optional<double> x1 = GetCoordinate(location, high, true, nullptr, false);
    if (!x0 || !x1 || utils::AreEqual(*x0, *x1, 1e-9, 1e-9)) {
        return result;
    }
    // FindMap cannot return null here, because both coordinates were found through the same map.
    for (const StationEntry& entry : *FindMap(location)) {
        const double from = std::max(entry.x0, *x0);
        const double to = std::min(entry.x1, *x1);
        if (from < to) {
            result.emplace_back(from, to);
        }
    }
    // Stations given from high to low give the intervals in that direction too, the last one first
    // and each with its ends swapped: 150 to 50 in the example gives 0.8 to 0.6, then 0.2 to 0.1.
    if (station1 > station2) {
        std::reverse(result.begin(), result.end());
        for (auto& [from, to] : result) {
            std::swap(from, to);
        }
    }
    return result;
}

// Station units per unit of coordinate, taken from the location's first entry: stations 0 to 500
// over 0 to 0.5 give 1000. A location that is not on the axis gives 0, which callers must not
// divide by.
double LocationAxis::GetLocationSpan(const domain::Location& location) const
{
    const StationMap* map = FindMap(location);
    if (map == nullptr || map->empty()) {
        return 0.0;
    }
    const StationEntry& entry = map->front();
    const auto [start, end] = *entry.stations.begin();
    return (end - start) / (entry.x1 - entry.x0);
}

// Turns two coordinates into a station range on one location. The first coordinate decides the
// location, by itself if there is one candidate and through the chooser otherwise; the second has
// to find a matching station. This can add a location to the project, so it is no mere query.
std::optional<LocationAxis::LocationRange> LocationAxis::GetLocationRange(double x1, double x2,
                                                                          const LocationChooser& choose)
{
    const auto first = GetStationsAtCoordinate(x1);
    const auto second = GetStationsAtCoordinate(x2);
    if (first.empty() || second.empty()) {
        return std::nullopt;
    }
    const domain::Location* chosen = nullptr;
    bool makeChild = false;
    double station1 = 0.0;
    // A single top-level location is not used itself: the range goes to a new child of it. Where
    // several locations share the span no child is made, whichever is chosen.
    if (first.size() == 1) {
        chosen = first.front().first;
        makeChild = IsTopLevel(*chosen);
        station1 = first.front().second;
    } else {
        std::unordered_set<const domain::Location*> candidates;
        for (const auto& entry : first) {
            candidates.insert(entry.first);
        }
        chosen = choose ? choose(candidates) : nullptr;
        const auto found = std::find_if(first.begin(), first.end(), [&](const auto& e) { return e.first == chosen; });
        // No chooser, a null answer or a location that was not among the candidates ends the call
        // without a range.
        if (chosen == nullptr || found == first.end()) {
            return std::nullopt;
        }
        station1 = found->second;
    }
    // A new child location is never among the second stations: only top-level ones qualify then.
    const auto end = std::find_if(second.begin(), second.end(), [&](const auto& entry) {
        return IsTopLevel(*entry.first) || (!makeChild && entry.first == chosen);
    });
    if (end == second.end()) {
        return std::nullopt;
    }
    if (makeChild) {
        // Made only once the range is sure, so an empty answer leaves the project alone.
        // Through Object&: a Location argument would pick the copy constructor.
        auto* child = new domain::Location(static_cast<domain::Object&>(const_cast<domain::Location&>(*chosen)));
        child->NotifyCreated();
        // The child takes its parent's place in the answer, while the stations stay as they were
        // read at the two coordinates.
        chosen = child;
    }
    // The stations keep the order of x1 and x2, so the first is not necessarily the lower one.
    return LocationRange(chosen, station1, end->second);
}

double LocationAxis::ToCoordinate(const QVariant& value) const
{
    // Values on this axis are the coordinates themselves, so neither direction converts anything.
    // A variant that holds no number gives 0.
    return value.toDouble();
}

QVariant LocationAxis::ToValue(double coordinate) const
{
    return QVariant(coordinate);
}

int LocationAxis::GetValueType() const
{
    return QMetaType::Double;
}

// The coordinate width of one station unit, taken for the location where it is widest. Scales of
// 1000 and 200 units per coordinate give 0.001 and 0.005, so the result is 0.005. Locations with a
// scale of zero or less are passed over before the division.
double LocationAxis::GetMinimumViewExtent() const
{
    double extent = 0.0;
    for (const auto& [location, map] : m_stationMaps) {
        const double scale = GetLocationSpan(*location);
        if (!utils::IsLessOrEqual(scale, 0.0)) {
            extent = std::max(extent, 1.0 / scale);
        }
    }
    return extent;
}

double LocationAxis::GetContentsMargin() const
{
    return 0.01;
}

void LocationAxis::ForEachVisibleSpan(
    const std::function<void(const presentation::LocationSpan&, double, double, double, double)>& visit) const
{
    const double vs = GetVisibleStart();
    const double ve = GetVisibleEnd();
    const double widthPixels = width();
    double pos = 0.0;
    for (const presentation::LocationSpan& span : m_spans) {
        const double w = span.fraction;
        const double end = pos + w;
        // Spans without entries are dropped here because Paint divides by the number of entries
        // and DrawGrid by the number of labels.
        if (utils::IsLessOrEqual(end, vs) || utils::IsGreaterOrEqual(pos, ve) || span.entries.empty()) {
            // The position has to advance for skipped spans as well, or the later ones would be
            // placed too far left.
            pos = end;
            continue;
        }
        const double a = std::max(pos, vs);
        const double b = std::min(end, ve);
        visit(span, widthPixels * (a - vs) / (ve - vs), widthPixels * (b - vs) / (ve - vs), (a - pos) / w,
              (b - pos) / w);
        pos = end;
    }
}

const std::vector<LocationAxis::VisibleSpan>& LocationAxis::GetVisibleSpans() const
{
    // Made here and not while the ruler paints: the scene can draw its grid before the ruler
    // is painted again, or keep a picture of the ruler painted before the rebuild.
    const VisibleKey key{m_rebuilds, GetVisibleStart(), GetVisibleEnd(), width()};
    if (m_visibleKey == key) {
        return m_visibleSpans;
    }
    m_visibleKey = key;
    std::vector<VisibleSpan> spans;
    spans.reserve(m_spans.size());
    ForEachVisibleSpan([&](const presentation::LocationSpan& span, double px0, double px1, double, double) {
        VisibleSpan visible{px0, px1, {}};
        visible.labels.reserve(span.entries.size());
        for (const auto& [location, start, stop] : span.entries) {
            // The lookups with at() rely on Rebuild having entered every location of m_spans in
            // both tables.
            visible.labels.emplace_back(m_labels.at(location), m_colors.at(location));
        }
        spans.push_back(std::move(visible));
    });
    // The generation grows just when the visible spans really differ. A rebuild that leads to the
    // same edges, labels and colours keeps the old number, so a grid drawn for it still counts as
    // current.
    if (spans != m_visibleSpans) {
        m_visibleSpans = std::move(spans);
        ++m_gridGeneration;
    }
    return m_visibleSpans;
}

std::optional<std::uint64_t> LocationAxis::GetGridGeneration() const
{
    // Brings the spans up to date first; otherwise the number could belong to an earlier visible
    // range or rebuild.
    GetVisibleSpans();
    return m_gridGeneration;
}

void LocationAxis::Paint(QPainter& painter, const QRect& rect)
{
    // The pixel positions from ForEachVisibleSpan run from left to right along the width, so
    // another orientation would be drawn wrongly.
    ASSERT(IsHorizontal());
    ASSERT(!IsReversed());
    if (rect.right() < rect.left() || rect.bottom() < rect.top()) {
        return;
    }
    painter.save();
    ForEachVisibleSpan([&](const presentation::LocationSpan& span, double px0, double px1, double ta, double tb) {
        // The locations of a span share the height evenly, one row for each, in entry order from
        // the top.
        const double rowHeight = double(rect.bottom() - rect.top()) / double(span.entries.size());
        for (std::size_t i = 0; i < span.entries.size(); ++i) {
            const auto& [location, start, stop] = span.entries[i];
            const QRectF row(QPointF(px0, double(i) * rowHeight), QPointF(px1, double(i + 1) * rowHeight));
            QColor color = m_colors.at(location);
            color.setAlpha(100);
            // The row gets the stations at its clipped edges, not those of the whole span:
            // stations 0 to 400 with fractions 0 to 0.5 are drawn as 0 to 200.
            DrawLocationRow(painter, *location, start + (stop - start) * ta, start + (stop - start) * tb, row, color);
        }
    });
    painter.restore();
}

void LocationAxis::Render(QPainter& painter)
{
    // The picture is copied pixel for pixel: only onto an image of the raster engine at whole
    // pixels, in the image's own format, and only when the ruler covers it with an opaque fill.
    QPaintEngine* engine = painter.paintEngine();
    // The painter's device can be a widget whose painting is redirected into an image. The engine
    // knows the surface really written to, so the pixel conditions are checked on that one, while
    // the resolution is read from the painter's device.
    QPaintDevice* target = engine != nullptr ? engine->paintDevice() : nullptr;
    const QPaintDevice* device = painter.device();
    const QTransform& transform = painter.deviceTransform();
    const QBrush button = palette().brush(QPalette::Current, QPalette::Button);
    if (GetSceneWidget().IsPrinting() || target == nullptr || device == nullptr ||
        engine->type() != QPaintEngine::Raster || target->devType() != QInternal::Image ||
        target->devicePixelRatioF() != 1.0 || transform.type() > QTransform::TxTranslate ||
        transform.dx() != std::round(transform.dx()) || transform.dy() != std::round(transform.dy()) ||
        painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        button.style() != Qt::SolidPattern || button.color().alpha() != 255 || width() <= 0 || height() <= 0) {
        Axis::Render(painter);
        return;
    }
    // The cast relies on the device type having been checked as an image above.
    const QImage::Format format = static_cast<const QImage*>(target)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) {
        Axis::Render(painter);
        return;
    }
    // Holds the inputs that decide whether the kept picture still fits; something new that alters
    // the drawing has to be added here, or an old ruler stays on screen. The locale is included
    // because the station numbers are formatted with it.
    RulerKey key;
    key.rebuild = m_rebuilds;
    key.size = size();
    key.format = format;
    key.dpiX = device->logicalDpiX();
    key.dpiY = device->logicalDpiY();
    key.start = GetVisibleStart();
    key.end = GetVisibleEnd();
    key.font = painter.font();
    key.hints = painter.renderHints();
    key.direction = painter.layoutDirection();
    key.button = button;
    key.shadow = palette().color(QPalette::Current, QPalette::Shadow);
    key.locale = QLocale();
    if (m_ruler.isNull() || !(key == m_rulerKey)) {
        // Fonts take their pixel size from the resolution, which must be the device's.
        QImage ruler(key.size, format);
        // Images store dots per metre as whole numbers: 96 dpi becomes 3780, which reads back as
        // 96.
        ruler.setDotsPerMeterX(utils::RoundToInt(key.dpiX / 0.0254));
        ruler.setDotsPerMeterY(utils::RoundToInt(key.dpiY / 0.0254));
        // If the image could not be allocated or its resolution does not read back exactly, the
        // ruler is painted directly and no picture is kept.
        if (ruler.isNull() || ruler.logicalDpiX() != key.dpiX || ruler.logicalDpiY() != key.dpiY) {
            m_ruler = QImage();
            Axis::Render(painter);
            return;
        }
        QPainter rulerPainter(&ruler);
        rulerPainter.setFont(key.font);
        rulerPainter.setRenderHints(key.hints);
        rulerPainter.setLayoutDirection(key.direction);
        rulerPainter.setPen(painter.pen());
        rulerPainter.setBrush(painter.brush());
        Axis::Render(rulerPainter);
        // Painting must end before the image is moved into the member.
        rulerPainter.end();
        m_ruler = std::move(ruler);
        m_rulerKey = std::move(key);
    }
    painter.drawImage(QPoint(0, 0), m_ruler);
}

// Draws one location's row in layers: background, direction arrow, usage breaks, then ticks and
// numbers on top. from and to are the stations at the row's left and right edges.
void LocationAxis::DrawLocationRow(QPainter& painter, const domain::Location& location, double from, double to,
                                   const QRectF& row, const QColor& color) const
{
    painter.save();
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    painter.setPen(Qt::black);
    painter.drawRect(row);
    // Keeps the arrow, the ticks and the numbers inside the row, since each of them can reach past
    // its edges. The restore at the end brings back the earlier clip.
    painter.setClipRect(row, Qt::ReplaceClip);
    auto X = [&row](double f) { return row.left() + f * row.width(); };
    auto Y = [&row](double f) { return row.top() + f * row.height(); };

    const domain::Location::Direction direction = m_directions.at(&location);
    if (direction != domain::Location::Direction::TWO_WAY) {
        painter.save();
        // Mirrors the arrow about the row's centre. The inner save and restore confine this to the
        // arrow; otherwise the numbers would be mirrored too.
        if (direction == domain::Location::Direction::HIGH_TO_LOW) {
            painter.translate(row.center());
            painter.scale(-1.0, 1.0);
            painter.translate(-row.center());
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(color, Qt::SolidPattern));
        // The x where the arrow head begins. The head is twice as long as the shaft is thick: in a
        // row 400 wide and 50 high, starting at 0, the shaft is 17 thick and the head runs from
        // 346 to the tip at 380.
        const double t = X(0.95) - 2.0 * (Y(0.67) - Y(0.33));
        const QPolygonF arrow{QPointF(X(0.05), Y(0.33)), QPointF(t, Y(0.33)),
                              QPointF(t, Y(0.1)),        QPointF(X(0.95), (Y(0.33) + Y(0.67)) / 2.0),
                              QPointF(t, Y(0.9)),        QPointF(t, Y(0.67)),
                              QPointF(X(0.05), Y(0.67))};
        painter.drawPolygon(arrow);
        painter.restore();
    }

    const auto breaks = m_usageBreaks.find(&location);
    if (breaks != m_usageBreaks.end()) {
        const double d = 0.15 * row.height();
        for (const auto& [s0, s1] : breaks->second) {
            if (s0 > to || s1 < from) {
                continue;
            }
            // The break is cut to the visible stretch before it is mapped: with 100 to 300
            // visible, a break from 250 to 400 fills the row from 0.75 to 1.
            double l = X(utils::InverseLerp(from, to, std::max(from, s0)));
            double r = X(utils::InverseLerp(from, to, std::min(to, s1)));
            if (l == r) {
                // A break of no width on screen still shows, ten pixels wide.
                l = std::max(l - 5.0, row.left());
                // Held inside the row, so a break right at its edge keeps five of the ten pixels.
                r = std::min(r + 5.0, row.right());
            }
            painter.fillRect(QRectF(l, row.top() + d, r - l, row.height() - 2.0 * d), QColor(255, 0, 0, 220));
        }
    }

    const double pixelsPerUnit = row.width() / (to - from);
    // A stretch of no length gives an infinite or undefined scale, and then neither ticks nor
    // numbers are drawn.
    const double step = std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0.0 ? FindRulerStep(pixelsPerUnit) : 0.0;
    // The upper limit keeps the step within int, to which it is rounded below.
    if (step > 0.0 && step < std::numeric_limits<int>::max()) {
        painter.setPen(Qt::black);
        const double g = utils::RoundToInt(step);
        const int ascent = painter.fontMetrics().ascent();
        auto px = [&](double s) { return utils::RoundToInt(utils::MapRange(s, from, to, row.left(), row.right())); };
        auto ticks = [&](double every, double depth) {
            const int top = static_cast<int>(std::floor(row.top() + depth * row.height()));
            const int bottom = static_cast<int>(std::floor(row.top() + row.height()));
            // Starts at the multiple at or before the left edge; the clip cuts off what lies
            // outside the row.
            for (double s = std::floor(from / every) * every; s < to; s += every) {
                painter.drawLine(px(s), top, px(s), bottom);
            }
        };
        // Three levels of marks: tenths of the step in the lowest quarter of the row, halves in
        // the lower half, and whole steps over the full height with a number.
        ticks(g / 10.0, 0.75);
        ticks(g / 2.0, 0.5);
        const int bottom = static_cast<int>(std::floor(row.top() + row.height()));
        // From station 130 with a step of 100 the lines begin at 100. That line falls left of the
        // row, but its number may still reach into it.
        for (double s = std::floor(from / g) * g; s < to; s += g) {
            painter.drawLine(px(s), static_cast<int>(std::floor(row.top())), px(s), bottom);
            painter.drawText(QPointF(px(s) + 3, std::floor(row.top() + ascent)),
                             ToString(static_cast<int>(std::floor(s)), QLocale()));
        }
    }
    painter.restore();
}

// Draws all tints at once: they are painted into an image one pixel high, which is then stretched
// down over the rect. Returns false without drawing anything when this does not apply, and the
// caller then has to fill the tints itself.
bool LocationAxis::DrawGridStrip(QPainter& painter, const QRect& rect, const std::vector<GridTint>& tints)
{
    const QTransform transform = painter.deviceTransform();
    // The strip holds edges already smoothed for whole pixel positions; under scaling, rotation or
    // a fractional shift they would no longer fit.
    const bool pixelAligned = transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
                              transform.dy() == std::floor(transform.dy());
    if (tints.empty() || !pixelAligned || painter.paintEngine() == nullptr ||
        painter.paintEngine()->type() != QPaintEngine::Raster) {
        return false;
    }
    const QPainter::RenderHints hints = painter.renderHints();
    // The strip depends on the tints and render hints but not on the rect's height, so a taller or
    // shorter rect uses it again.
    if (m_gridStrip.isNull() || tints != m_gridStripTints || hints != m_gridStripHints) {
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        for (const GridTint& tint : tints) {
            low = std::min(low, tint.px0);
            high = std::max(high, tint.px1);
        }
        // One pixel spare on each side for the smoothed edges.
        m_gridStripLeft = static_cast<int>(std::floor(low)) - 1;
        // Tints from 10.3 to 20.6 give a left column of 9 and a width of 14, so columns 9 to 22.
        const int width = static_cast<int>(std::ceil(high)) + 1 - m_gridStripLeft + 1;
        m_gridStrip = QImage(std::max(width, 1), 1, QImage::Format_ARGB32_Premultiplied);
        m_gridStrip.fill(Qt::transparent);
        QPainter strip(&m_gridStrip);
        strip.setRenderHints(hints);
        // Lets the tints be drawn at their own pixel positions, with the strip's left column
        // falling on the image's first.
        strip.translate(-m_gridStripLeft, 0);
        strip.setPen(Qt::NoPen);
        for (const GridTint& tint : tints) {
            strip.setBrush(QColor::fromRgba(tint.color));
            strip.drawRect(QRectF(tint.px0, 0.0, tint.px1 - tint.px0, 1.0));
        }
        strip.end();
        m_gridStripTints = tints;
        m_gridStripHints = hints;
    }
    painter.save();
    // Without smoothing the stretch repeats each column as it is instead of blending it with its
    // neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(m_gridStripLeft, rect.top(), m_gridStrip.width(), rect.height()), m_gridStrip);
    painter.restore();
    return true;
}

// Draws the tints first, then dotted lines at the left edges of the spans, then the labels, so
// that later layers stay readable above the tint.
void LocationAxis::DrawGrid(QPainter& painter, const QRect& rect)
{
    const std::vector<VisibleSpan>& spans = GetVisibleSpans();
    painter.save();
    std::vector<GridTint> tints;
    tints.reserve(spans.size());
    for (const VisibleSpan& span : spans) {
        const int n = static_cast<int>(span.labels.size());
        int red = 0;
        int green = 0;
        int blue = 0;
        for (const auto& [label, color] : span.labels) {
            // Averages the colours in whole numbers, each share rounded down, so a sum cannot pass
            // 255: reds of 200 and 101 give 100 + 50 = 150.
            red += color.red() / n;
            green += color.green() / n;
            blue += color.blue() / n;
        }
        tints.push_back(GridTint{span.px0, span.px1, qRgba(red, green, blue, 20)});
    }
    // Hundreds of full-height fills would each go through the raster engine on their own.
    if (!DrawGridStrip(painter, rect, tints)) {
        painter.setPen(Qt::NoPen);
        for (const GridTint& tint : tints) {
            painter.setBrush(QColor::fromRgba(tint.color));
            // The added one is needed because a QRect's bottom is its last row, not the edge below
            // it.
            painter.drawRect(QRectF(tint.px0, rect.top(), tint.px1 - tint.px0, rect.bottom() - rect.top() + 1));
        }
    }
    QVector<QLineF> lines;
    lines.reserve(static_cast<qsizetype>(spans.size()));
    for (const VisibleSpan& span : spans) {
        lines.append(QLineF(QPointF(span.px0, rect.top()), QPointF(span.px0, rect.bottom())));
    }
    painter.setPen(QPen(Qt::gray, 1.0, Qt::DotLine));
    painter.drawLines(lines);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(painter.font());
    for (const VisibleSpan& span : spans) {
        QString text;
        for (const auto& [label, color] : span.labels) {
            text += label + QLatin1Char('\n');
        }
        const QSizeF size = metrics.size(0, text);
        const double width = span.px1 - span.px0;
        if (width >= size.width()) {
            painter.drawText(QRectF(span.px0, rect.top(), width, rect.height()), 0, text);
        } else {
            // Too narrow: the labels read upward from the span's left edge.
            painter.save();
            // After the turn the text's x axis runs up the screen, so the origin is moved down by
            // the text's length: a label 80 wide starts 80 below the top and ends at the top. The
            // span's width then limits how many lines fit beside each other.
            painter.translate(span.px0, rect.top() + size.width());
            painter.rotate(-90.0);
            painter.drawText(QRectF(0.0, 0.0, size.width(), width), 0, text);
            painter.restore();
        }
    }
    painter.restore();
}

// Lists each location under the coordinate with its station and the project's length unit. Name
// and unit are escaped because the tip is rich text. The single arg call fills all places at once,
// so a name containing "%2" is not taken for a place to fill.
QString LocationAxis::MakeToolTip(double coordinate) const
{
    const domain::Project* project = GetProject();
    const QString unit = project != nullptr ? QString::fromStdString(project->lengthUnit.Get()) : QString();
    QStringList lines;
    for (const auto& [location, station] : GetStationsAtCoordinate(coordinate)) {
        lines << QStringLiteral("<b>%1</b>: %2 %3")
                     .arg(QString::fromStdString(location->GetName()).toHtmlEscaped(),
                          ToString(station, QLocale(), -1, false), unit.toHtmlEscaped());
    }
    return QStringLiteral("<p style = 'white-space: pre'>") + lines.join(QStringLiteral("<br/>")) +
           QStringLiteral("</p>");
}

void LocationAxis::mouseDoubleClickEvent(QMouseEvent* event)
{
    Axis::mouseDoubleClickEvent(event);
    // Exceptions must not leave a Qt event handler, so the work that opens the dialog runs inside
    // the barrier.
    RunBehindBarrier([this] {
        presentation::ViewSettings* settings = GetView().GetViewSettings();
        domain::Object* active = settings != nullptr ? settings->GetActiveLocation() : nullptr;
        // An invisible active location stands for all locations together, so there is no single
        // object to open.
        if (active != nullptr && !active->IsInvisible()) {
            if (GetViewDialogs().objectDialog) {
                GetViewDialogs().objectDialog(*active, this);
            }
        }
    });
}

}  // namespace mw::gui
