/*
 * Registers the haul-truck settings class with the object factory under its static class id;
 * std::call_once makes concurrent callers wait for one registration, and lets a later call retry
 * one that threw.
 */
#include "importexport/projects/RegisterClasses.h"

#include <mutex>

#include "importexport/projects/HaulTruckImportSettings.h"
#include "presentation/RegisterClasses.h"
#include "serialization/ObjectFactory.h"

namespace mw::importexport {

void RegisterClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        presentation::RegisterClasses();
        serialization::ObjectFactory::Instance().Register<HaulTruckImportSettings>(
            HaulTruckImportSettings::GetStaticClassId());
    });
}

}  // namespace mw::importexport
