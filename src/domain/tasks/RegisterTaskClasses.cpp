/*
 * Registers the task, dependency and baseline classes with the shared object factory, each under
 * its own static class id, so that it can create them.
 */
#include "domain/RegisterClasses.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/ObjectFactory.h"

namespace mw::domain {

void RegisterTaskClasses()
{
    auto& factory = serialization::ObjectFactory::Instance();
    factory.Register<Task>(Task::GetStaticClassId());
    factory.Register<Dependency>(Dependency::GetStaticClassId());
    factory.Register<Baseline>(Baseline::GetStaticClassId());
}

}  // namespace mw::domain
