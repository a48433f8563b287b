/*
 * Restores locations, their shapes, usage breaks and intersections from legacy records. Records
 * may refer to objects whose own record comes later, so references go through GetOrCreateObject,
 * and values that depend on another object being complete are put into m_deferredActions.
 * RestoreLocationAttributes serves the centerline locations here, and RestoreVariantTiming serves
 * both usage breaks and intersections. RestoreShape notes in m_shapes which location took over a
 * shape, for the later draw order.
 */
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Task.h"
#include "geometry/Polygon.h"
#include "importexport/legacy/LegacyValues.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/Memento.h"
#include "serialization/SnapshotObject.h"
#include "utils/Exception.h"

namespace mw::importexport {

namespace {

using UuidType = MarlowenInputArchive::UuidType;


}  // namespace

// Sets the parent and the look of a location. The style is a record of its own, and the font is a
// further record that the style refers to.
void MarlowenInputArchive::RestoreLocationAttributes(domain::Location& location, const Memento& record)
{
    location.parent.Set(GetOrCreateObject<domain::Location>(record.Get<UuidType>("217")));
    const std::unique_ptr<Memento> style = MakeMemento(record, "216");
    const auto colors = style->Get<std::map<int, std::uint32_t>>("202");
    // Legacy state key, property and fallback colour. The keys do not follow the listed order: 3
    // is finished and 2 is downtime. Fallbacks pass through MakeLegacyColor like stored values, so
    // they must be written in the archive's colour format.
    static constexpr std::tuple<int, const char*, std::uint32_t> kColors[] = {
        {6, "color", 0xFFFFFF},         {0, "colorNotStarted", 0x646464}, {1, "colorInProgress", 0x0000FF},
        {3, "colorFinished", 0x00FF00}, {2, "colorDowntime", 0x808080},
    };
    for (const auto& [key, property, fallback] : kColors) {
        const auto it = colors.find(key);
        location.SetProperty(property, MakeLegacyColor(it != colors.end() ? it->second : fallback));
    }
    location.SetProperty("MapView/opacity", style->Get<double>("206"));
    RestoreFont(location, *MakeMemento(*style, "201"));
}

void MarlowenInputArchive::RestoreCenterlineLocation(const Memento& record)
{
    domain::Location& location = *GetOrCreateObject<domain::Location>(record.GetObject().GetObjectId());
    RestoreLocationAttributes(location, record);
    location.width.Set(record.Get<double>("316"));
    using Sample = std::tuple<double, double, double, double>;
    // Filled in ascending station order, as the map iterates, so the points run along the line.
    std::vector<geometry::OutlinePoint> samples;
    for (const auto& [station, sample] : record.Get<std::map<double, Sample>>("317")) {
        // The record stores right before left, whereas OutlinePoint takes left first; swapping
        // them would mirror the outline about the line.
        const auto& [x, y, right, left] = sample;
        location.SetCenterlinePoint(station, x, y);
        samples.push_back(geometry::OutlinePoint{left, right, geometry::Point(x, y)});
    }
    if (record.Get<bool>("318")) {
        location.polygon.Set(geometry::MakePolygonAroundLine(samples));
    }
    const int direction = record.Get<int>("319");
    // Tested before the cast, because a number outside 0 to 2 would become an enum value without a
    // meaning.
    if (direction < 0 || direction > 2) {
        MW_THROW(std::runtime_error("invalid file format"));
    }
    location.haulDirection.Set(static_cast<domain::Location::Direction>(direction));
}

// Gives the points to the location if it has no polygon yet. A shape without a location, or a
// further shape of one that has its outline, becomes a graphics polygon in the map view instead.
void MarlowenInputArchive::RestoreShape(const Memento& record)
{
    domain::Location* location = GetOrCreateObject<domain::Location>(record.Get<UuidType>("200"));
    const auto points = record.Get<std::vector<geometry::Point>>("300");
    const UuidType& id = record.GetObject().GetObjectId();
    if (location != nullptr && location->polygon.Get().empty()) {
        for (const geometry::Point& point : points) {
            location->AddPolygonPoint(point.x, point.y);
        }
        // The shape's id gets no object in this case, so SetMapViewDrawOrder needs this entry to
        // resolve it.
        m_shapes[id] = location;
        return;
    }
    auto* polygon = new presentation::Polygon(points, *m_settings->mapViewSettings.Get());
    polygon->NotifyCreated();
    // Set before RestoreNameAndDescription, which is passed the record and not the polygon.
    polygon->SetObjectId(id);
    RestoreNameAndDescription(record);
    if (location != nullptr) {
        polygon->link.Set(location);
        // The location's own record may come later and bring its opacity only then.
        m_deferredActions.emplace_back(
            [polygon, location] { polygon->opacity.Set(location->GetPropertyValue("MapView/opacity", 1.0)); });
    }
}

// Returns the task that gives a record its times, and whether it was created here. Type 0 means no
// timing, 1 a date in the record, 2 the time of another task. With begin type 1 and end type 2, a
// new task starts at the date in field 204 and finishes with the task in field 201. Callers may
// set parent and name only on a created task; otherwise they would change one that belongs
// elsewhere.
std::pair<domain::Task*, bool> MarlowenInputArchive::RestoreVariantTiming(const Memento& record)
{
    const int beginType = record.Get<int>("202");
    const int endType = record.Get<int>("203");
    if (beginType == 0 || endType == 0) {
        // No timing is valid only for both ends together; one zero beside another type fails the
        // assertion.
        const bool bothZero = beginType == 0 && endType == 0;
        ASSERT_MSG(bothZero, "beginTimingType == 0 && endTimingType == 0");
        return {nullptr, false};
    }
    if (beginType == 2 && endType == 2) {
        domain::Task* begin = GetOrCreateObject<domain::Task>(GetRequiredReference(record, "200"));
        domain::Task* end = GetOrCreateObject<domain::Task>(GetRequiredReference(record, "201"));
        // Both ends follow the same task, so that task is used directly and no copy is made.
        if (begin == end) {
            return {begin, false};
        }
    }
    auto* task = new domain::Task(*m_project);
    task->NotifyCreated();
    task->calendar.Set(nullptr);
    if (beginType == 1) {
        const date::Date start = GetLegacyDate(record, "204");
        m_deferredActions.emplace_back([task, start] { task->startTime.Set(start); });
    } else if (beginType == 2) {
        domain::Task* source = GetOrCreateObject<domain::Task>(GetRequiredReference(record, "200"));
        // Reads the source when the action runs, not now, as its record may not have been restored
        // yet. Both tasks are held by plain pointer and must live until then.
        m_deferredActions.emplace_back([task, source] { task->startTime.Set(source->startTime.Get()); });
    } else {
        ASSERT(false);
    }
    if (endType == 1) {
        const date::Date finish = GetLegacyDate(record, "205");
        m_deferredActions.emplace_back([task, finish] { task->finishTime.Set(finish); });
    } else if (endType == 2) {
        domain::Task* source = GetOrCreateObject<domain::Task>(GetRequiredReference(record, "201"));
        m_deferredActions.emplace_back([task, source] { task->finishTime.Set(source->finishTime.Get()); });
    } else {
        ASSERT(false);
    }
    return {task, true};
}

// The break is created under its location, so the reference in field 304 is required. Without
// timing it keeps its stations and simply gets no timing task.
void MarlowenInputArchive::RestoreUsageBreak(const Memento& record)
{
    domain::Location* location = GetOrCreateObject<domain::Location>(GetRequiredReference(record, "304"));
    auto* usageBreak = new domain::UsageBreak(*location);
    usageBreak->NotifyCreated();
    usageBreak->SetObjectId(record.GetObject().GetObjectId());
    RestoreNameAndDescription(record);
    usageBreak->startStation.Set(static_cast<double>(record.Get<int>("300")));
    usageBreak->endStation.Set(static_cast<double>(record.Get<int>("301")));
    const auto [task, created] = RestoreVariantTiming(record);
    if (task == nullptr) {
        return;
    }
    usageBreak->timingTask.Set(task);
    // Parent, name and style go only to a task made for this break, never to a shared one.
    if (created) {
        task->parent.Set(m_usageBreaks);
        task->name.Set(usageBreak->name.Get());
        RestoreGraphicStyle(*task, *MakeMemento(record, "312"));
    }
}

// Each end is a record of its own that holds a location and a station. The intersection comes from
// GetOrCreateObject, so one that another record has already referred to is filled in rather than
// doubled.
void MarlowenInputArchive::RestoreIntersection(const Memento& record)
{
    const std::unique_ptr<Memento> from = MakeMemento(record, "202*");
    const std::unique_ptr<Memento> to = MakeMemento(record, "203*");
    domain::Location* locationFrom = GetOrCreateObject<domain::Location>(GetRequiredReference(*from, "203"));
    const auto stationFrom = from->Get<double>("204");
    domain::Location* locationTo = GetOrCreateObject<domain::Location>(GetRequiredReference(*to, "203"));
    const auto stationTo = to->Get<double>("204");
    const auto length = record.Get<double>("201*");
    // The flag follows the timing fields; records that repeat its number keep it second.
    const auto twoWay = record.Get<bool>(record.HasField("206*") ? "206*" : "206");

    domain::Intersection& intersection =
        *GetOrCreateObject<domain::Intersection>(record.GetObject().GetObjectId());
    intersection.locationFrom.Set(locationFrom);
    intersection.stationFrom.Set(stationFrom);
    intersection.locationTo.Set(locationTo);
    intersection.stationTo.Set(stationTo);
    intersection.length.Set(length);
    intersection.twoWay.Set(twoWay);
    if (intersection.name.Get().empty()) {
        intersection.autoname.Set(true);
    }
    const auto [task, created] = RestoreVariantTiming(record);
    if (task == nullptr) {
        return;
    }
    intersection.timingTask.Set(task);
    // A task that was merely referred to keeps its own parent and name.
    if (created) {
        task->parent.Set(m_intersections);
        task->name.Set(intersection.name.Get());
    }
}

}  // namespace mw::importexport
