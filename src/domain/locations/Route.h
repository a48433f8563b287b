#pragma once

#include <utility>
#include <vector>

namespace mw::domain {

class Intersection;
class Location;

/// The intersection ends a haul passes, in travel order: two entries per crossed
/// intersection, first the end where the haul enters it, then the end where it leaves it.
/// The flag true names the end on `locationFrom` at `stationFrom`, false the end on
/// `locationTo` at `stationTo`. An empty route stays on one location.
using Route = std::vector<std::pair<const Intersection*, bool>>;

/// The location of one end of an intersection (side true: `locationFrom`).
const Location& GetLocation(const Intersection& intersection, bool side);
/// The station of one end of an intersection (side true: `stationFrom`).
double GetStation(const Intersection& intersection, bool side);

}  // namespace mw::domain
