#include <string>

#include <gtest/gtest.h>

#include "geometry/AreaOfUse.h"

using mw::geometry::Box;
using mw::geometry::GetAreaOfUse;

TEST(AreaOfUseTest, KnownSystemsGiveTheirDatabaseBoundsAndOthersTheEmptyBox)
{
    struct Case {
        const char* system;
        double west;
        double south;
        double east;
        double north;
    };
    // Bounds as the EPSG register publishes them; PROJ's database carries the same.
    const Case cases[] = {
        {"EPSG:4326", -180, -90, 180, 90},
        {"EPSG:3067", 19.08, 58.84, 31.59, 70.09},
        // Across the antimeridian (98.69 E to 68.0 W): the longitudes come back swapped.
        {"EPSG:3832", -68.0, -60.0, 98.69, 66.67},
        {"EPSG:999999", 0, 0, 0, 0},
        {"NOSUCH:4326", 0, 0, 0, 0},
        {"EPSG:", 0, 0, 0, 0},
        {":4326", 0, 0, 0, 0},
        {"4326", 0, 0, 0, 0},
        {"+proj=longlat +datum=WGS84", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        const Box box = GetAreaOfUse(c.system);
        EXPECT_NEAR(box.GetMin().x, c.west, 0.01);
        EXPECT_NEAR(box.GetMin().y, c.south, 0.01);
        EXPECT_NEAR(box.GetMax().x, c.east, 0.01);
        EXPECT_NEAR(box.GetMax().y, c.north, 0.01);
    }
}
