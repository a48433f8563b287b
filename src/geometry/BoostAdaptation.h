#pragma once

// Registers Point as a Boost.Geometry cartesian point and Polygon as a closed ring.
// Include from .cpp files only: the Boost.Geometry headers are heavy. Every
// translation unit that uses Boost.Geometry with these types includes this one
// header, so that all of them see the same registration.

#include <boost/geometry/core/cs.hpp>
#include <boost/geometry/geometries/register/point.hpp>
#include <boost/geometry/geometries/register/ring.hpp>

#include "geometry/Polygon.h"

BOOST_GEOMETRY_REGISTER_POINT_2D(mw::geometry::Point, double, boost::geometry::cs::cartesian, x, y)
BOOST_GEOMETRY_REGISTER_RING(mw::geometry::Polygon)
