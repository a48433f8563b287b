/*
 * Converts points and boxes between geographic degrees and other coordinate systems through PROJ,
 * and lists the systems of its database. The data file path has to be set first, because the
 * singleton's constructor hands it both to its own context and to a background read with a
 * separate context. A conversion takes the lock, finds or builds the cached transformation and
 * runs it forward or inverse. The public conversions choose the direction and decide how a missing
 * transformation or a failed conversion reaches the caller.
 */
#include "geometry/CoordinateSystemManager.h"

#include <proj.h>

#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::geometry {

std::string CoordinateSystemManager::m_strDataFilePath;

namespace {

void LogFromProj(void* /*userData*/, int level, const char* message)
{
    utils::Severity severity;
    switch (level) {
    case PJ_LOG_ERROR:
        severity = utils::Severity::Error;
        break;
    case PJ_LOG_DEBUG:
        severity = utils::Severity::Debug;
        break;
    case PJ_LOG_TRACE:
        severity = utils::Severity::Trace;
        break;
    // Any other level has no matching severity here, so its message is dropped.
    default:
        return;
    }
    MW_LOG(severity) << "proj: " << message;
}

const char* kGeographic = "EPSG:4326";

pj_ctx* MakeContext()
{
    pj_ctx* context = proj_context_create();
    proj_log_func(context, nullptr, &LogFromProj);
    // The most detailed of the mapped levels is asked for, so that PROJ hands its debug and trace
    // messages to the callback as well as its errors.
    proj_log_level(context, PJ_LOG_TRACE);
    return context;
}

CoordinateSystems ReadCoordinateSystems(const std::string& databasePath)
{
    // This runs on the list's own thread while the manager may already be converting, so it cannot
    // borrow the manager's context, which is used under a lock that this function does not take.
    pj_ctx* context = MakeContext();
    // The manager's own context reports a path that PROJ refuses; the list's error follows.
    proj_context_set_database_path(context, databasePath.c_str(), nullptr, nullptr);
    CoordinateSystems systems;
    if (PROJ_CRS_INFO** list = proj_get_crs_info_list_from_database(context, nullptr, nullptr, nullptr)) {
        // A null pointer ends PROJ's array, so the loop needs no count.
        for (PROJ_CRS_INFO** entry = list; *entry; ++entry) {
            const PROJ_CRS_INFO& info = **entry;
            CoordinateSystemInfo system;
            system.id = std::string(info.auth_name) + ':' + info.code;
            // A std::string must not be built from a null pointer, so a system without a name gets
            // an empty one.
            system.name = info.name ? info.name : "";
            system.westLongitude = info.west_lon_degree;
            system.southLatitude = info.south_lat_degree;
            system.eastLongitude = info.east_lon_degree;
            system.northLatitude = info.north_lat_degree;
            // std::move is only a cast here: the map's pair copies its key from system.id before
            // it moves the value in. If an identifier came up twice, the first entry would stay.
            systems.emplace(system.id, std::move(system));
        }
        // The entries and their strings belong to the list, which is why they were copied into the
        // map before this call frees them.
        proj_crs_info_list_destroy(list);
    } else {
        MW_LOG(utils::Severity::Error) << "proj_get_crs_info_list_from_database:" << proj_context_errno(context);
    }
    proj_context_destroy(context);
    return systems;
}

}  // namespace

CoordinateSystemList::CoordinateSystemList(const std::string& databasePath)
    : m_systems(std::async(std::launch::async, &ReadCoordinateSystems, databasePath))
{
}

Box CoordinateSystemList::GetAreaOfUse(const std::string& id) const
{
    const CoordinateSystems& systems = Get();
    const auto it = systems.find(id);
    if (it == systems.end()) {
        return {};
    }
    const CoordinateSystemInfo& system = it->second;
    double east = system.eastLongitude;
    // West above east crosses the antimeridian: unwrap the east bound rather than swap the
    // two, which would give the complement of the area.
    if (system.westLongitude > east) {
        // West 170 and east -170 become 170 to 190, an area 20 degrees wide. Swapping them would
        // give -170 to 170, which is 340 degrees wide.
        east += 360;
    }
    return Box(system.westLongitude, system.southLatitude, east, system.northLatitude, true);
}

CoordinateSystemManager::CoordinateSystemManager() : m_context(MakeContext())
{
    // A refused path is only logged: the manager is still built, and later conversions report
    // their own errors.
    if (!proj_context_set_database_path(m_context, m_strDataFilePath.c_str(), nullptr, nullptr)) {
        MW_LOG(utils::Severity::Error) << "proj_context_set_database_path:" << proj_context_errno(m_context);
    }
    // Started after the check above, so that its error stays first in the log.
    m_coordinateSystems.emplace(m_strDataFilePath);
}

CoordinateSystemManager::~CoordinateSystemManager()
{
    // The transformations were created in m_context, so they are destroyed before it.
    for (auto& [id, transformation] : m_transformations) {
        proj_destroy(transformation);
    }
    proj_context_destroy(m_context);
}

void CoordinateSystemManager::SetDataFilePath(const std::string& path)
{
    // The constructor reads this path once, so a change after the first GetInstance does not reach
    // the manager that already exists.
    m_strDataFilePath = path;
}

CoordinateSystemManager& CoordinateSystemManager::GetInstance()
{
    MW_ASSERT_TEXT(!m_strDataFilePath.empty());
    // The language guarantees that a function-local static is initialised once even when several
    // threads arrive together; the others wait for the constructor to finish.
    static CoordinateSystemManager manager;
    return manager;
}

PJ* CoordinateSystemManager::GetTransformation(const std::string& id)
{
    // Only successes are cached. An identifier that PROJ refuses is tried, and logged, again at
    // each call.
    if (const auto it = m_transformations.find(id); it != m_transformations.end()) {
        return it->second;
    }
    PJ* created = proj_create_crs_to_crs(m_context, kGeographic, id.c_str(), nullptr);
    if (!created) {
        MW_LOG(utils::Severity::Error) << "proj_create_crs_to_crs: " << proj_context_errno(m_context);
        return nullptr;
    }
    // EPSG:4326 officially puts latitude first. The normalised transformation takes longitude as x
    // and latitude as y, as the callers' points do. It is a new object, so the one it was made
    // from is destroyed whether or not this step succeeds.
    PJ* normalized = proj_normalize_for_visualization(m_context, created);
    proj_destroy(created);
    if (!normalized) {
        MW_LOG(utils::Severity::Error) << "proj_normalize_for_visualization: " << proj_context_errno(m_context);
        return nullptr;
    }
    m_transformations.emplace(id, normalized);
    return normalized;
}

std::optional<Point> CoordinateSystemManager::Transform(const std::string& id, const Point& point, int direction,
                                                        bool* transformed)
{
    // The lock covers the lookup and the conversion together, because both use the shared context
    // and the transformation carries its own error state.
    std::lock_guard lock(m_mutex);
    PJ* transformation = GetTransformation(id);
    *transformed = transformation != nullptr;
    if (!transformation) {
        return point;
    }
    const PJ_DIRECTION pjDirection = static_cast<PJ_DIRECTION>(direction);
    PJ_COORD coordinate = proj_coord(point.x, point.y, 0, 0);
    // Callers work in degrees, but some PROJ pipelines take angles in radians. The test depends on
    // the direction, since the input side of the forward run is the output side of the inverse
    // one.
    if (proj_angular_input(transformation, pjDirection)) {
        coordinate.xy.x = proj_torad(coordinate.xy.x);
        coordinate.xy.y = proj_torad(coordinate.xy.y);
    }
    // Clears any error left by an earlier call, so that a nonzero code after proj_trans belongs to
    // this conversion. The old code is put back on success.
    const int saved = proj_errno_reset(transformation);
    coordinate = proj_trans(transformation, pjDirection, coordinate);
    if (const int error = proj_errno(transformation); error != 0) {
        MW_LOG(utils::Severity::Error) << "proj_trans: " << proj_errno_string(error);
        return std::nullopt;
    }
    proj_errno_restore(transformation, saved);
    if (proj_angular_output(transformation, pjDirection)) {
        coordinate.xy.x = proj_todeg(coordinate.xy.x);
        coordinate.xy.y = proj_todeg(coordinate.xy.y);
    }
    return Point(coordinate.xy.x, coordinate.xy.y);
}

std::optional<Box> CoordinateSystemManager::TransformBounds(const std::string& id, const Box& box, int direction,
                                                            bool* transformed)
{
    std::lock_guard lock(m_mutex);
    PJ* transformation = GetTransformation(id);
    *transformed = transformation != nullptr;
    if (!transformation) {
        return box;
    }
    double xmin = 0;
    double ymin = 0;
    double xmax = 0;
    double ymax = 0;
    const int saved = proj_errno_reset(transformation);
    // Converting the two corners alone would miss an edge that bulges beyond them, so PROJ also
    // samples points along the edges. The corners go in as given; only the result is normalised.
    proj_trans_bounds(m_context, transformation, static_cast<PJ_DIRECTION>(direction), box.min.x, box.min.y,
                      box.max.x, box.max.y, &xmin, &ymin, &xmax, &ymax, 21);
    if (const int error = proj_errno(transformation); error != 0) {
        MW_LOG(utils::Severity::Error) << "proj_trans_bounds: " << proj_errno_string(error);
        return std::nullopt;
    }
    proj_errno_restore(transformation, saved);
    return Box(xmin, ymin, xmax, ymax, true);
}

Point CoordinateSystemManager::FromGeographic(const std::string& id, const Point& point)
{
    bool transformed = false;
    // The two failures give different answers: without a transformation the point comes back
    // unchanged, while a failed conversion gives (0, 0).
    return Transform(id, point, PJ_FWD, &transformed).value_or(Point(0, 0));
}

Point CoordinateSystemManager::ToGeographic(const std::string& id, const Point& point)
{
    bool transformed = false;
    return Transform(id, point, PJ_INV, &transformed).value_or(Point(0, 0));
}

Box CoordinateSystemManager::BoundsFromGeographic(const std::string& id, const Box& box)
{
    bool transformed = false;
    // As for points, a missing transformation returns the box unchanged and a failed conversion
    // gives the empty box.
    return TransformBounds(id, box, PJ_FWD, &transformed).value_or(Box());
}

Box CoordinateSystemManager::BoundsToGeographic(const std::string& id, const Box& box)
{
    bool transformed = false;
    return TransformBounds(id, box, PJ_INV, &transformed).value_or(Box());
}

std::optional<Point> CoordinateSystemManager::TryFromGeographic(const std::string& id, const Point& point)
{
    bool transformed = false;
    std::optional<Point> result = Transform(id, point, PJ_FWD, &transformed);
    // Transform also returns a value, the unchanged input, when there is no transformation. The
    // flag keeps that from passing for a converted point.
    return transformed ? result : std::nullopt;
}

std::optional<Point> CoordinateSystemManager::TryToGeographic(const std::string& id, const Point& point)
{
    bool transformed = false;
    std::optional<Point> result = Transform(id, point, PJ_INV, &transformed);
    return transformed ? result : std::nullopt;
}

std::optional<Box> CoordinateSystemManager::TryBoundsFromGeographic(const std::string& id, const Box& box)
{
    bool transformed = false;
    std::optional<Box> result = TransformBounds(id, box, PJ_FWD, &transformed);
    return transformed ? result : std::nullopt;
}

std::optional<Box> CoordinateSystemManager::TryBoundsToGeographic(const std::string& id, const Box& box)
{
    bool transformed = false;
    std::optional<Box> result = TransformBounds(id, box, PJ_INV, &transformed);
    return transformed ? result : std::nullopt;
}

}  // namespace mw::geometry
