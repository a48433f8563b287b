/*
 * Makes an exception code's message by handing it to MakeEnumMessage.
 */
#include "serialization/Exception.h"

#include "utils/Enum.h"

namespace mw::serialization {

std::string Exception::MakeMessage(ExceptionCode code)
{
    return mw::utils::MakeEnumMessage(code);
}

}  // namespace mw::serialization
