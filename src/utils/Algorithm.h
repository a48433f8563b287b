#pragma once

#include "utils/Exception.h"

namespace mw::utils {

/// The lower bound of the first interval of an interval container.
template <class T>
auto GetIntervalContainerStart(const T& intervals)
{
    ASSERT_MSG(!intervals.empty(), "GetIntervalContainerStart: Empty intervals");
    return lower(intervals.begin()->first);
}

/// The upper bound of the last interval of an interval container.
template <class T>
auto GetIntervalContainerEnd(const T& intervals)
{
    ASSERT_MSG(!intervals.empty(), "GetIntervalContainerEnd: Empty intervals");
    return upper(intervals.rbegin()->first);
}

/// Casts away the constness of a value's type (for interfaces that take non-const
/// containers of pointers but only read them).
template <class T, class U>
T MakeNonConst(const U& value)
{
    return T(value.begin(), value.end());
}

}  // namespace mw::utils
