#pragma once

#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "geometry/Box.h"
#include "geometry/Point.h"

struct pj_ctx;
struct PJconsts;

namespace mw::geometry {

/// One coordinate reference system of PROJ's database.
struct CoordinateSystemInfo {
    /// Authority and code joined with ":", such as "EPSG:4326".
    std::string id;
    std::string name;
    /// The area of use in degrees, as the database stores it.
    double westLongitude = 0;
    double southLatitude = 0;
    double eastLongitude = 0;
    double northLatitude = 0;
};

/// The known systems by identifier.
using CoordinateSystems = std::map<std::string, CoordinateSystemInfo>;

/// The systems of a PROJ database, read on a thread of their own from construction on, with
/// a PROJ context of that thread's own. Every look waits for the read to end; a database that
/// cannot be read gives no systems (and an error in the log). The destructor waits as well.
class CoordinateSystemList {
public:
    explicit CoordinateSystemList(const std::string& databasePath);

    const CoordinateSystems& Get() const { return m_systems.get(); }
    /// See CoordinateSystemManager::GetAreaOfUse.
    Box GetAreaOfUse(const std::string& id) const;

private:
    std::shared_future<CoordinateSystems> m_systems;
};

/// The program's one door to PROJ: the systems of its database and conversions between WGS 84
/// longitude and latitude in degrees ("EPSG:4326") and any of them. A conversion that cannot
/// be made is logged and answered with a fallback (the input, (0, 0) or the empty box); the
/// Try forms report the failure instead. Safe from any thread: the PROJ context and the cache
/// of transformations are used under one lock.
class CoordinateSystemManager {
public:
    CoordinateSystemManager(const CoordinateSystemManager&) = delete;
    CoordinateSystemManager& operator=(const CoordinateSystemManager&) = delete;
    ~CoordinateSystemManager();

    /// The path of PROJ's "proj.db"; must be set before the first GetInstance.
    static void SetDataFilePath(const std::string& path);
    /// The manager, built by the first call (internal check "!m_strDataFilePath.empty()"),
    /// which starts reading the systems; conversions need not wait for them.
    static CoordinateSystemManager& GetInstance();

    /// Waits for the systems to be read.
    const CoordinateSystems& GetCoordinateSystems() const { return m_coordinateSystems->Get(); }
    /// The area of use in degrees, min (west, south) and max (east, north); an area across the
    /// antimeridian has its east bound beyond 180. The empty box for an unknown identifier.
    /// Waits for the systems to be read.
    Box GetAreaOfUse(const std::string& id) const { return m_coordinateSystems->GetAreaOfUse(id); }

    Point FromGeographic(const std::string& id, const Point& point);
    Point ToGeographic(const std::string& id, const Point& point);
    /// Boxes follow the curved edges of the converted rectangle (21 points an edge).
    Box BoundsFromGeographic(const std::string& id, const Box& box);
    Box BoundsToGeographic(const std::string& id, const Box& box);

    /// No value where the fallback forms would answer with a fallback.
    std::optional<Point> TryFromGeographic(const std::string& id, const Point& point);
    std::optional<Point> TryToGeographic(const std::string& id, const Point& point);
    std::optional<Box> TryBoundsFromGeographic(const std::string& id, const Box& box);
    std::optional<Box> TryBoundsToGeographic(const std::string& id, const Box& box);

private:
    CoordinateSystemManager();

    /// The cached transformation from "EPSG:4326" to `id`, null when PROJ cannot make one.
    /// The caller holds the lock.
    PJconsts* GetTransformation(const std::string& id);
    /// The input when there is no transformation; no value when PROJ fails to convert.
    std::optional<Point> Transform(const std::string& id, const Point& point, int direction, bool* transformed);
    std::optional<Box> TransformBounds(const std::string& id, const Box& box, int direction, bool* transformed);

    static std::string m_strDataFilePath;
    pj_ctx* m_context = nullptr;
    std::map<std::string, PJconsts*> m_transformations;
    std::mutex m_mutex;
    std::optional<CoordinateSystemList> m_coordinateSystems;
};

}  // namespace mw::geometry
