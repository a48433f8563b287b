#include "gui/properties/ObjectHelpers.h"

#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "serialization/ObjectManager.h"
#include "serialization/Property.h"
#include "serialization/StateManager.h"

namespace mw::gui {

namespace {

/// The presentation properties of the project that the property editor offers although
/// the project declares no field for them, with their defaults.
std::any GetProjectPresentationDefault(const QString& name)
{
    if (name == QLatin1String("decimalPlaces")) {
        return 0;
    }
    if (name == QLatin1String("durationResolution")) {
        return 3;
    }
    return {};
}

}  // namespace

domain::Object* FindObject(const serialization::ObjectIdType& id, const domain::Project* project)
{
    if (!project) {
        project = GetProject();
    }
    if (!project) {
        return nullptr;
    }
    return dynamic_cast<domain::Object*>(project->GetManager().GetObjectManager().GetObject(id));
}

std::any GetPropertyValue(const serialization::StateObject& object, const QString& name, bool* editable)
{
    if (editable) {
        *editable = false;
    }
    if (const serialization::Property* property = object.FindProperty(name.toStdString())) {
        // Passwords never leave their object through the generic path.
        if (property->IsSensitive()) {
            return {};
        }
        if (editable) {
            *editable = property->IsEditable();
        }
        return property->GetValue();
    }
    if (dynamic_cast<const domain::Project*>(&object)) {
        std::any value = GetProjectPresentationDefault(name);
        if (editable && value.has_value()) {
            *editable = true;
        }
        return value;
    }
    return {};
}

}  // namespace mw::gui
