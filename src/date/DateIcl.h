#pragma once

// Boost.ICL traits of Date, declared once for every interval container over dates: a
// specialisation seen by some translation units and not by others would give the same
// container two meanings.

#include <boost/icl/type_traits/difference_type_of.hpp>
#include <boost/icl/type_traits/identity_element.hpp>
#include <boost/icl/type_traits/is_continuous.hpp>
#include <boost/icl/type_traits/is_discrete.hpp>

#include "date/Date.h"
#include "date/TimeDuration.h"

namespace boost::icl {

// Dates form a continuous domain: intervals of them are never enumerated element by element,
// so default intervals carry their bounds at run time and cardinalities are infinite.
template <>
struct is_discrete<mw::date::Date> {
    using type = is_discrete;
    static constexpr bool value = false;
};
template <>
struct is_continuous<mw::date::Date> {
    using type = is_continuous;
    static constexpr bool value = true;
};

// The difference of two Dates is a TimeDuration: length() and distance() of date intervals
// are durations.
template <>
struct has_difference<mw::date::Date> {
    using type = has_difference;
    static constexpr bool value = true;
};
template <>
struct difference_type_of<mw::date::Date> {
    using type = mw::date::TimeDuration;
};

// A default TimeDuration is the invalid one; the neutral duration (the length of an empty
// interval) is zero.
template <>
inline mw::date::TimeDuration identity_element<mw::date::TimeDuration>::value()
{
    return mw::date::Seconds(0);
}

}  // namespace boost::icl
