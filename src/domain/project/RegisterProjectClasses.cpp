/*
 * Registers Project with the serialization object factory under the class's own static class id.
 */
#include "domain/RegisterClasses.h"
#include "domain/project/Project.h"
#include "serialization/ObjectFactory.h"

namespace mw::domain {

void RegisterProjectClasses()
{
    serialization::ObjectFactory::Instance().Register<Project>(Project::GetStaticClassId());
}

}  // namespace mw::domain
