#include "importexport/Hooks.h"

namespace mw::importexport {

void InstallDocumentHooks()
{
}

}  // namespace mw::importexport
