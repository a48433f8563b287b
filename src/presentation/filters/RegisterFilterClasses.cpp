/*
 * Binds the class ids of the filter classes to their types in the shared object factory, which
 * needs them before it can create stored filters by id. RouteCriterion has its own entry beside
 * Criterion.
 */
#include "presentation/RegisterClasses.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/filters/RouteCriterion.h"
#include "serialization/ObjectFactory.h"

namespace mw::presentation {

void RegisterFilterClasses()
{
    auto& factory = serialization::ObjectFactory::Instance();
    factory.Register<Filter>(Filter::GetStaticClassId());
    factory.Register<ObjectFilter>(ObjectFilter::GetStaticClassId());
    factory.Register<Criterion>(Criterion::GetStaticClassId());
    factory.Register<RouteCriterion>(RouteCriterion::GetStaticClassId());
}

}  // namespace mw::presentation
