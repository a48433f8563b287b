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

    static const char* GetStaticClassName();
    static const ClassIdType& GetStaticClassId();
    static VersionType GetStaticClassVersion();

    const char* GetClassName() const override;
    ClassIdType GetClassId() const override;
    VersionType GetClassVersion() const override;
    bool IsKindOf(const ClassIdType& classId) const override;
    Object* Clone() const override;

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
