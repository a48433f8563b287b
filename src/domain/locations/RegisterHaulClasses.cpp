/*
 * Makes haul objects known to the object factory: the shared instance gets one entry for Haul and
 * one for ActualHaul, under their static class ids.
 */
#include "domain/locations/RegisterHaulClasses.h"

#include "domain/locations/ActualHaul.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Material.h"
#include "domain/tasks/Task.h"
#include "serialization/ObjectFactory.h"

namespace mw::domain {

void RegisterHaulClasses()
{
    auto& factory = serialization::ObjectFactory::Instance();
    factory.Register<Haul>(Haul::GetStaticClassId());
    factory.Register<ActualHaul>(ActualHaul::GetStaticClassId());
}

}  // namespace mw::domain
