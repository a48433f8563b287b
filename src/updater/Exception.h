#pragma once

#include <string>

#include <boost/describe/enum.hpp>

#include "utils/Exception.h"

namespace mw::updater {

/// Why an update check or a step of an update failed. Each code has a fixed English message
/// that the dialog shows as it is.
enum class ExceptionCode : int {
    BAD_CAST = 0,
    INVALID_APPLICATION_VERSION = 1,
    UNSUPPORTED_CHANNEL = 2,
    MANIFEST_TOO_LARGE = 3,
    VERSION_TOO_LONG = 4,
    INVALID_MANIFEST = 5,
    PACKAGE_REFUSED = 6,
};
BOOST_DESCRIBE_ENUM(ExceptionCode, BAD_CAST, INVALID_APPLICATION_VERSION, UNSUPPORTED_CHANNEL, MANIFEST_TOO_LARGE,
                    VERSION_TOO_LONG, INVALID_MANIFEST, PACKAGE_REFUSED)

class Exception : public mw::utils::BaseException<Exception, ExceptionCode> {
public:
    explicit Exception(ExceptionCode code) : BaseException(code) {}

    /// The message shown for `code`.
    static std::string MakeMessage(ExceptionCode code);
};

}  // namespace mw::updater
