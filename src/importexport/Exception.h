#pragma once

#include <string>
#include <utility>

#include <boost/describe/enum.hpp>

#include "utils/Exception.h"

namespace mw::importexport {

/// What reading or writing a foreign file refuses. Only UNKNOWN_FORMAT and
/// INVALID_FILE_VERSION are raised; the GUI has a user text for every code.
enum class ExceptionCode : int {
    UNKNOWN_FORMAT = 0,
    INVALID_STATION_COLUMN = 1,
    INVALID_STATION_SPAN = 2,
    INVALID_FILE_VERSION = 3,
    EXPORT_ERROR = 4,
    INVALID_CREDENTIALS = 5,
    NOT_LOGGED_IN = 6,
    CANNOT_SET_ACCOUNT = 7,
    ACCOUNT_NOT_SET = 8,
    CANNOT_SET_SITE = 9,
    SITE_NOT_SET = 10,
    SERVER_ERROR = 11,
    INVALID_ID = 12,
    UNKNOWN_OBJECT = 13,
};
BOOST_DESCRIBE_ENUM(ExceptionCode, UNKNOWN_FORMAT, INVALID_STATION_COLUMN, INVALID_STATION_SPAN, INVALID_FILE_VERSION,
                    EXPORT_ERROR, INVALID_CREDENTIALS, NOT_LOGGED_IN, CANNOT_SET_ACCOUNT, ACCOUNT_NOT_SET,
                    CANNOT_SET_SITE, SITE_NOT_SET, SERVER_ERROR, INVALID_ID, UNKNOWN_OBJECT)

class Exception : public mw::utils::BaseException<Exception, ExceptionCode> {
public:
    explicit Exception(ExceptionCode code) : BaseException(code) {}
    /// With a message of its own: why a file was refused, where the code alone does not say.
    Exception(ExceptionCode code, std::string message) : BaseException(code, std::move(message)) {}

    /// The enumerator's name, for the log; a code outside the enumeration fails "false".
    static std::string MakeMessage(ExceptionCode code);
};

}  // namespace mw::importexport
