#pragma once

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

/// The options of the mass-haul view.
class MassHaulViewSettings : public ViewSettings {
public:
    MassHaulViewSettings(StateManager& manager, const ObjectIdType& objectId);
    explicit MassHaulViewSettings(domain::Object& parent);
    MassHaulViewSettings(const MassHaulViewSettings& other);
    ~MassHaulViewSettings() override;

    static const char* GetStaticClassName();
    static const ClassIdType& GetStaticClassId();
    static VersionType GetStaticClassVersion();

    const char* GetClassName() const override;
    ClassIdType GetClassId() const override;
    VersionType GetClassVersion() const override;
    bool IsKindOf(const ClassIdType& classId) const override;
    Object* Clone() const override;

    domain::ValueProperty<bool, "showTaskLabels"> showTaskLabels;
    domain::ValueProperty<DisplayMode, "displayMode"> displayMode;
};

}  // namespace mw::presentation
