/*
 * Turns an exception code into message text through the shared enum helper.
 */
#include "date/Exception.h"

#include "utils/Enum.h"

namespace mw::date {

std::string Exception::MakeMessage(ExceptionCode code)
{
    return mw::utils::MakeEnumMessage(code);
}

}  // namespace mw::date
