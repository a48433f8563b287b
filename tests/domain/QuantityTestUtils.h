/*
 * Builds, prints and compares interval maps of densities for tests. A map made from a list of
 * elements can be checked against another such list, and a mismatch reports the contents of the
 * actual map.
 */
#pragma once

#include <cmath>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/tasks/QuantityIntervalMap.h"

namespace mw::domain::test {

/// One element of a distribution as a test writes it: [lower, upper) with a density.
struct Element {
    double lower;
    double upper;
    double density;
};

inline QuantityIntervalMap MakeMap(std::initializer_list<Element> elements)
{
    QuantityIntervalMap map;
    for (const Element& element : elements) {
        // Adding combines the densities where elements overlap, unlike set, which would overwrite
        // them.
        map.add(std::make_pair(QuantityInterval::right_open(element.lower, element.upper), element.density));
    }
    return map;
}

inline std::string Describe(const QuantityIntervalMap& map)
{
    std::ostringstream text;
    // Seventeen significant digits identify a double exactly, so differences near the tolerance
    // stay visible in the message.
    text.precision(17);
    for (const auto& [interval, density] : map) {
        text << "[" << boost::icl::lower(interval) << ", " << boost::icl::upper(interval) << ") " << density << "; ";
    }
    return text.str();
}

/// The map holds exactly these right-open elements, compared with a small tolerance.
inline ::testing::AssertionResult HasElements(const QuantityIntervalMap& map, const std::vector<Element>& expected)
{
    const auto failure = [&] {
        return ::testing::AssertionFailure() << "map is " << Describe(map);
    };
    // iterative_size counts the stored segments. Checking it first keeps the iterator below from
    // running past the end when more elements are expected than stored.
    if (map.iterative_size() != expected.size()) {
        return failure();
    }
    auto it = map.begin();
    for (const Element& element : expected) {
        const auto& [interval, density] = *it++;
        // Bounds are compared as well as limits, since a closed interval with the same end points
        // covers different stations.
        if (interval.bounds() != boost::icl::interval_bounds::right_open() ||
            std::abs(boost::icl::lower(interval) - element.lower) > 1e-9 ||
            std::abs(boost::icl::upper(interval) - element.upper) > 1e-9 ||
            std::abs(density - element.density) > 1e-9) {
            return failure();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace mw::domain::test
