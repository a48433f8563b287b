#pragma once

#include <string>

#include <boost/describe/enum.hpp>

#include "utils/Exception.h"

namespace mw::platform {

/// What the platform services refuse. Verification never throws; these come from signing.
enum class ExceptionCode : int {
    CANNOT_READ_KEY = 0,
    CANNOT_READ_FILE = 1,
    CANNOT_WRITE_FILE = 2,
    CANNOT_SIGN = 3,
    INVALID_METADATA = 4,
};
BOOST_DESCRIBE_ENUM(ExceptionCode, CANNOT_READ_KEY, CANNOT_READ_FILE, CANNOT_WRITE_FILE, CANNOT_SIGN, INVALID_METADATA)

class Exception : public mw::utils::BaseException<Exception, ExceptionCode> {
public:
    explicit Exception(ExceptionCode code) : BaseException(code) {}

    /// The enumerator's name.
    static std::string MakeMessage(ExceptionCode code);
};

}  // namespace mw::platform
