#include "importexport/Exception.h"

#include "utils/Enum.h"

namespace mw::importexport {

std::string Exception::MakeMessage(ExceptionCode code)
{
    // Checked here so that the failure names this function as its throw site.
    if (!mw::utils::GetEnumeratorName(code)) {
        ASSERT(false);
    }
    return mw::utils::MakeEnumMessage(code);
}

}  // namespace mw::importexport
