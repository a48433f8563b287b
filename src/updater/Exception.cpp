/*
 * Maps each updater failure code to one fixed English text, with no translation applied.
 */
#include "updater/Exception.h"

namespace mw::updater {

std::string Exception::MakeMessage(ExceptionCode code)
{
    switch (code) {
    case ExceptionCode::BAD_CAST:
        return "bad cast";
    case ExceptionCode::INVALID_APPLICATION_VERSION:
        return "Invalid application version";
    case ExceptionCode::UNSUPPORTED_CHANNEL:
        return "Unsupported update channel";
    case ExceptionCode::MANIFEST_TOO_LARGE:
        return "Update manifest is too large";
    case ExceptionCode::VERSION_TOO_LONG:
        return "Update version is too long";
    case ExceptionCode::INVALID_MANIFEST:
        return "Invalid or unsupported update manifest";
    case ExceptionCode::PACKAGE_REFUSED:
        return "The update package was refused";
    }
    // Every enumerator returns above, so only a value outside the enumeration gets here; a new
    // code needs its own case.
    ASSERT(false);
}

}  // namespace mw::updater
