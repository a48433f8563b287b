#pragma once

#include <cstdint>
#include <string>

#include <boost/describe/enum.hpp>

#include "utils/Exception.h"

namespace mw::date {

enum class ExceptionCode : std::int32_t {
    DATE_OUT_OF_RANGE = 0,
    INVALID_DATE = 1,
    BEGIN_TIME_GREATER_THAN_END_TIME = 2,
    BAD_DAY_OF_MONTH = 3,
};
BOOST_DESCRIBE_ENUM(ExceptionCode, DATE_OUT_OF_RANGE, INVALID_DATE, BEGIN_TIME_GREATER_THAN_END_TIME, BAD_DAY_OF_MONTH)

/// Failures of dates and generators; always thrown through MW_THROW.
class Exception : public mw::utils::BaseException<Exception, ExceptionCode> {
public:
    using BaseException::BaseException;
    /// The enumerator name of the code; a value outside the enumeration fails the internal check.
    static std::string MakeMessage(ExceptionCode code);
};

}  // namespace mw::date
