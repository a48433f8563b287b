#include "presentation/RegisterClasses.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/ChartViewSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/ObjectFactory.h"

namespace mw::presentation {

// Called once by RegisterClasses.
void RegisterViewClasses()
{
    auto& factory = serialization::ObjectFactory::Instance();
    factory.Register<ViewSettings>(ViewSettings::GetStaticClassId());
    factory.Register<ProjectViewSettings>(ProjectViewSettings::GetStaticClassId());
    factory.Register<ObjectGridViewSettings>(ObjectGridViewSettings::GetStaticClassId());
    factory.Register<MassHaulViewSettings>(MassHaulViewSettings::GetStaticClassId());
    factory.Register<MassCurveViewSettings>(MassCurveViewSettings::GetStaticClassId());
    factory.Register<TimeLocationViewSettings>(TimeLocationViewSettings::GetStaticClassId());
    factory.Register<GanttViewSettings>(GanttViewSettings::GetStaticClassId());
    factory.Register<ResourceGraphViewSettings>(ResourceGraphViewSettings::GetStaticClassId());
    factory.Register<MapViewSettings>(MapViewSettings::GetStaticClassId());
    factory.Register<ChartViewSettings>(ChartViewSettings::GetStaticClassId());
    factory.Register<Settings>(Settings::GetStaticClassId());
}

}  // namespace mw::presentation
