#include "presentation/views/MassCurveViewSettings.h"

#include <boost/uuid/string_generator.hpp>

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

const char* MassCurveViewSettings::GetStaticClassName()
{
    return "mw::presentation::MassCurveViewSettings";
}

const serialization::ClassIdType& MassCurveViewSettings::GetStaticClassId()
{
    static const serialization::ClassIdType id = boost::uuids::string_generator{}("51d43023-c446-4f02-9d5c-737eb13f4eda");
    return id;
}

serialization::VersionType MassCurveViewSettings::GetStaticClassVersion()
{
    return 1;
}

MassCurveViewSettings::~MassCurveViewSettings() = default;

const char* MassCurveViewSettings::GetClassName() const
{
    return GetStaticClassName();
}

serialization::ClassIdType MassCurveViewSettings::GetClassId() const
{
    return GetStaticClassId();
}

serialization::VersionType MassCurveViewSettings::GetClassVersion() const
{
    return GetStaticClassVersion();
}

bool MassCurveViewSettings::IsKindOf(const ClassIdType& classId) const
{
    return classId == GetStaticClassId() || ViewSettings::IsKindOf(classId);
}

domain::Object* MassCurveViewSettings::Clone() const
{
    auto* copy = new MassCurveViewSettings(*this);
    try {
        copy->NotifyCreated();
    } catch (...) {
        copy->Destroy();
        throw;
    }
    return copy;
}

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
