/*
 * Teaches the shared object factory to make the chart classes, pairing each with its own static
 * class id, before objects are requested by that id.
 */
#include "presentation/RegisterClasses.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/charts/MassCurve.h"
#include "serialization/ObjectFactory.h"

namespace mw::presentation {

void RegisterChartClasses()
{
    auto& factory = serialization::ObjectFactory::Instance();
    factory.Register<Chart>(Chart::GetStaticClassId());
    factory.Register<MassCurve>(MassCurve::GetStaticClassId());
    factory.Register<LocationLayout>(LocationLayout::GetStaticClassId());
}

}  // namespace mw::presentation
