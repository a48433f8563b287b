#pragma once

#include <string>

#include "geometry/Box.h"

namespace mw::geometry {

/// The area of use that PROJ's database gives the coordinate reference system
/// "AUTHORITY:CODE" (such as "EPSG:3067"), in degrees: min (west, south), max (east, north),
/// normalised, so that an area across the antimeridian comes back with its longitudes
/// swapped. The empty box for an identifier that is not in the database. Any thread.
Box GetAreaOfUse(const std::string& coordinateSystem);

}  // namespace mw::geometry
