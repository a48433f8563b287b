#include "presentation/views/MassCurveViewSettings.h"

#include "presentation/charts/MassCurve.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"

namespace mw::presentation {

MassCurveViewSettings::MassCurveViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : ViewSettings(manager, objectId),
      massCurve{this, nullptr}
{
}

MassCurveViewSettings::MassCurveViewSettings(domain::Object& parent)
    : ViewSettings(parent),
      massCurve{this, nullptr}
{
}

MassCurveViewSettings::MassCurveViewSettings(const MassCurveViewSettings& other)
    : ViewSettings(other),
      massCurve{this, other.GetMassCurve()}
{
}

MassCurveViewSettings::~MassCurveViewSettings() = default;

MassCurve* MassCurveViewSettings::GetMassCurve() const
{
    if (MassCurve* stored = massCurve.GetStored()) {
        return stored;
    }
    if (const Object* settings = parent()) {
        for (Object* child : settings->children()) {
            if (auto* curve = dynamic_cast<MassCurve*>(child)) {
                return curve;
            }
        }
    }
    return nullptr;
}

void MassCurveViewSettings::RestoreSubjects()
{
    ViewSettings::RestoreSubjects();
    // The fallback is watched too; clearing a reference that is already null is no change.
    if (const MassCurve* curve = GetMassCurve()) {
        WhenDestroyed(*curve, [this] { massCurve.Set(nullptr); });
    }
}

}  // namespace mw::presentation
