#pragma once

#include <string>

#include <boost/describe/enum.hpp>

#include "utils/Exception.h"

namespace mw::domain {

/// What the domain model refuses to do. Numbered from 1; the reserved codes keep their
/// numbers because the GUI has a user text for every one of them.
enum class ExceptionCode : int {
    BEGIN_TIME_GREATER_THAN_END_TIME = 1,
    NEGATIVE = 2,
    BEGIN_STATION_EQUAL_TO_END_STATION = 3,
    BEGIN_STATION_GREATER_THAN_END_STATION = 4,
    BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION = 5,
    CENTER_STATION_GREATER_THAN_END_STATION = 6,
    CENTER_STATION_SMALLER_THAN_BEGIN_STATION = 7,
    NEGATIVE_OR_ZERO = 8,
    CIRCULAR_DEPENDENCY = 9,
    UNKNOWN_START_TIME_AND_DURATION = 10,
    INVALID_HIERARCHY = 11,
    TASK_DEPENDENCY_CONFLICT = 12,
    IS_NULL = 13,
    QUANTITIES_INTERSECT = 14,
    FIXED_PARENT = 15,
    INVALID_GEOMETRY = 16,
    INCOMPATIBLE_UNITS = 17,
    CIRCULAR_RESOURCE_GROUP = 18,
};
BOOST_DESCRIBE_ENUM(ExceptionCode, BEGIN_TIME_GREATER_THAN_END_TIME, NEGATIVE, BEGIN_STATION_EQUAL_TO_END_STATION,
                    BEGIN_STATION_GREATER_THAN_END_STATION, BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION,
                    CENTER_STATION_GREATER_THAN_END_STATION, CENTER_STATION_SMALLER_THAN_BEGIN_STATION,
                    NEGATIVE_OR_ZERO, CIRCULAR_DEPENDENCY, UNKNOWN_START_TIME_AND_DURATION, INVALID_HIERARCHY,
                    TASK_DEPENDENCY_CONFLICT, IS_NULL, QUANTITIES_INTERSECT, FIXED_PARENT, INVALID_GEOMETRY,
                    INCOMPATIBLE_UNITS, CIRCULAR_RESOURCE_GROUP)

/// The exception of the domain model; broken invariants are internal checks instead.
class Exception : public mw::utils::BaseException<Exception, ExceptionCode> {
public:
    explicit Exception(ExceptionCode code) : BaseException(code) {}

    /// The enumerator's name ("NEGATIVE"); a value outside the enumeration fails the
    /// internal check "false".
    static std::string MakeMessage(ExceptionCode code);
};

}  // namespace mw::domain
