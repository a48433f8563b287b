#pragma once

#include <string>

#include <boost/describe/enum.hpp>

#include "utils/Exception.h"

namespace mw::presentation {

/// Why a report definition cannot be turned into rows. Numbered from 0.
enum class ExceptionCode : int {
    INVALID_CROSSTAB = 0,
    INVALID_WEIGHT_COLUMN = 1,
};
BOOST_DESCRIBE_ENUM(ExceptionCode, INVALID_CROSSTAB, INVALID_WEIGHT_COLUMN)

/// The exception of the presentation model; the report view shows a text for its code.
class Exception : public mw::utils::BaseException<Exception, ExceptionCode> {
public:
    explicit Exception(ExceptionCode code) : BaseException(code) {}

    /// The enumerator's name; a value outside the enumeration fails the internal check
    /// "false".
    static std::string MakeMessage(ExceptionCode code);
};

}  // namespace mw::presentation
