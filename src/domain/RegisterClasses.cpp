#include "domain/RegisterClasses.h"

#include <mutex>

#include "serialization/ObjectFactory.h"

namespace mw::domain {

void RegisterClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        serialization::RegisterClasses();
        RegisterCoreClasses();
        RegisterProjectClasses();
        RegisterTaskClasses();
        RegisterLocationClasses();
        RegisterSchedulingClasses();
    });
}

} // namespace mw::domain
