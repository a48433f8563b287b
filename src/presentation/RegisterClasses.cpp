/*
 * Registers the domain's classes, then those of each presentation topic; call_once makes later
 * calls do nothing and makes concurrent callers wait for the first.
 */
#include "presentation/RegisterClasses.h"

#include <mutex>

#include "domain/RegisterClasses.h"

namespace mw::presentation {

void RegisterClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        domain::RegisterClasses();
        RegisterViewClasses();
        RegisterFilterClasses();
        RegisterGraphicsClasses();
        RegisterChartClasses();
        RegisterReportClasses();
    });
}

}  // namespace mw::presentation
