#pragma once

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

class MassCurve;

/// The options of the mass-curve view: the mass curve definition it draws.
class MassCurveViewSettings : public ViewSettings {
public:
    MassCurveViewSettings(StateManager& manager, const ObjectIdType& objectId);
    explicit MassCurveViewSettings(domain::Object& parent);
    /// Stores the mass curve that the source shows, its fallback included.
    MassCurveViewSettings(const MassCurveViewSettings& other);
    ~MassCurveViewSettings() override;

    MW_OBJECT_CLASS(MassCurveViewSettings, ViewSettings, "mw::presentation::MassCurveViewSettings",
                    "51d43023-c446-4f02-9d5c-737eb13f4eda", 1)

    /// The stored mass curve, else the first mass curve among the children of the
    /// presentation settings (this object's parent); null when there is none.
    MassCurve* GetMassCurve() const;

protected:
    void RestoreSubjects() override;

public:
    domain::ValueProperty<MassCurve*, "massCurve",
                          serialization::CustomGet<MassCurve* (MassCurveViewSettings::*)() const,
                                                   &MassCurveViewSettings::GetMassCurve>>
        massCurve;
};

}  // namespace mw::presentation
