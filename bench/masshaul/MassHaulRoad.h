#pragma once

#include "common/RoadProject.h"

namespace mw::domain {
class Material;
class Project;
}  // namespace mw::domain

namespace mw::bench {

/// The generated road of the mass-haul benchmarks: the stretches, tasks and hauls of
/// RoadProject, with cuts of "Earth" that go to fills of "Embankment", each task's 1,500
/// spread unevenly over `segments` equal pieces of its stations (its hauls take 1,000).
struct MassHaulRoad {
    RoadProject road;
    domain::Material* earth = nullptr;
    domain::Material* embankment = nullptr;
};

/// Builds the road into the project inside the caller's transaction: 400 stretches, 4,000
/// cut and fill bands of 10 segments and 25,000 hauls unless told otherwise.
void BuildMassHaulRoad(domain::Project& project, MassHaulRoad& road, int locations = 400, int tasks = 4000,
                       int segments = 10, int hauls = 25000);

}  // namespace mw::bench
