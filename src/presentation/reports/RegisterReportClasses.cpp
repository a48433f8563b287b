/*
 * Registers Report and PrintSettings with the shared object factory, each under its own static
 * class id, the key for creating it.
 */
#include "presentation/RegisterClasses.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/reports/Report.h"
#include "serialization/ObjectFactory.h"

namespace mw::presentation {

void RegisterReportClasses()
{
    auto& factory = serialization::ObjectFactory::Instance();
    factory.Register<Report>(Report::GetStaticClassId());
    factory.Register<PrintSettings>(PrintSettings::GetStaticClassId());
}

}  // namespace mw::presentation
