#include "geometry/AreaOfUse.h"

#include <memory>

#include <proj.h>

namespace mw::geometry {

Box GetAreaOfUse(const std::string& coordinateSystem)
{
    const std::size_t colon = coordinateSystem.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == coordinateSystem.size()) {
        return {};
    }
    // A context per call: PROJ contexts are not shared between threads.
    const std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> context(proj_context_create(),
                                                                              &proj_context_destroy);
    if (!context) {
        return {};
    }
    // An unknown code is an answer here, not an error for the log.
    proj_log_level(context.get(), PJ_LOG_NONE);
    const std::string authority = coordinateSystem.substr(0, colon);
    const std::string code = coordinateSystem.substr(colon + 1);
    const std::unique_ptr<PJ, decltype(&proj_destroy)> crs(
        proj_create_from_database(context.get(), authority.c_str(), code.c_str(), PJ_CATEGORY_CRS, 0, nullptr),
        &proj_destroy);
    if (!crs) {
        return {};
    }
    double west = 0;
    double south = 0;
    double east = 0;
    double north = 0;
    if (!proj_get_area_of_use(context.get(), crs.get(), &west, &south, &east, &north, nullptr) || west == -1000) {
        return {};
    }
    return Box(west, south, east, north, true);
}

}  // namespace mw::geometry
