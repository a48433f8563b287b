/*
 * Registers the scheduling classes with the shared object factory, each under its own static class
 * id; a further class must be added here for the factory to know it by its id.
 */
#include "domain/RegisterClasses.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "serialization/ObjectFactory.h"

namespace mw::domain {

void RegisterSchedulingClasses()
{
    auto& factory = serialization::ObjectFactory::Instance();
    factory.Register<Calendar>(Calendar::GetStaticClassId());
    factory.Register<Resource>(Resource::GetStaticClassId());
    factory.Register<HaulResource>(HaulResource::GetStaticClassId());
    factory.Register<UsageBreak>(UsageBreak::GetStaticClassId());
}

}  // namespace mw::domain
