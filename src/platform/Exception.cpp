/*
 * Builds the exception's message from the enumerator's name, asserting that the code has one.
 */
#include "platform/Exception.h"

#include "utils/Enum.h"

namespace mw::platform {

std::string Exception::MakeMessage(ExceptionCode code)
{
    if (!mw::utils::GetEnumeratorName(code)) {
        ASSERT(false);
    }
    return mw::utils::MakeEnumMessage(code);
}

}  // namespace mw::platform
