#pragma once

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

/// The settings of the map view; its layers are the inherited layer list, into which
/// the presentation settings put every location of the project.
class MapViewSettings : public ViewSettings {
public:
    MapViewSettings(StateManager& manager, const ObjectIdType& objectId);
    explicit MapViewSettings(domain::Object& parent);
    MapViewSettings(const MapViewSettings& other);
    ~MapViewSettings() override;

    static const char* GetStaticClassName();
    static const ClassIdType& GetStaticClassId();
    static VersionType GetStaticClassVersion();

    const char* GetClassName() const override;
    ClassIdType GetClassId() const override;
    VersionType GetClassVersion() const override;
    bool IsKindOf(const ClassIdType& classId) const override;
    Object* Clone() const override;
};

}  // namespace mw::presentation
