/*
 * Registers the base object class with the shared object factory under its class id.
 */
#include "domain/RegisterClasses.h"
#include "domain/core/Object.h"
#include "serialization/ObjectFactory.h"

namespace mw::domain {

void RegisterCoreClasses()
{
    serialization::ObjectFactory::Instance().Register<Object>(Object::GetStaticClassId());
}

}  // namespace mw::domain
