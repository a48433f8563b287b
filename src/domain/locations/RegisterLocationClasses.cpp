/*
 * Enters Location, Intersection and Material in the object factory under their static class ids,
 * then calls RegisterHaulClasses, so that one call covers the haul classes as well.
 */
#include "domain/RegisterClasses.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/locations/RegisterHaulClasses.h"
#include "serialization/ObjectFactory.h"

namespace mw::domain {

void RegisterLocationClasses()
{
    auto& factory = serialization::ObjectFactory::Instance();
    factory.Register<Location>(Location::GetStaticClassId());
    factory.Register<Intersection>(Intersection::GetStaticClassId());
    factory.Register<Material>(Material::GetStaticClassId());
    RegisterHaulClasses();
}

}  // namespace mw::domain
