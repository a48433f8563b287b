#pragma once

#include <string>
#include <utility>

#include <boost/describe/enum.hpp>

#include "utils/Exception.h"

namespace mw::serialization {

/// Failures that come from stored data or from the rules of the object model. Broken
/// invariants are internal checks instead.
enum class ExceptionCode : int {
    Indestructible = 0,
    InvalidFieldId = 1,
    InvalidFieldFormat = 2,
    UnsupportedLibraryVersion = 3,
    UnsupportedClassVersion = 4,
};
BOOST_DESCRIBE_ENUM(ExceptionCode, Indestructible, InvalidFieldId, InvalidFieldFormat, UnsupportedLibraryVersion,
                    UnsupportedClassVersion)

class Exception : public mw::utils::BaseException<Exception, ExceptionCode> {
public:
    explicit Exception(ExceptionCode code) : BaseException(code) {}
    /// With a message that says what is wrong, for the log and the user.
    Exception(ExceptionCode code, std::string message) : BaseException(code, std::move(message)) {}

    /// The enumerator's name; meant for logs, the GUI translates the code itself.
    static std::string MakeMessage(ExceptionCode code);
};

}  // namespace mw::serialization
