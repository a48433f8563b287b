#include "gui/properties/ObjectHelpers.h"

#include "domain/project/Project.h"
#include "domain/locations/Material.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/properties/PropertyManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Property.h"
#include "serialization/StateManager.h"

namespace mw::gui {

namespace {

/// A task with a real material shows and edits the material's colour as its own.
const domain::Material* GetColorMaterial(const serialization::StateObject& object, const QString& name)
{
    if (name != QLatin1String("color")) {
        return nullptr;
    }
    const auto* task = dynamic_cast<const domain::Task*>(&object);
    if (!task) {
        return nullptr;
    }
    const domain::Material* material = task->GetMaterial();
    return material && !material->IsInvisible() ? material : nullptr;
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
    // Cleared here as well, so that a caller that forgets to clear it never reads garbage.
    if (editable) {
        *editable = false;
    }
    if (const domain::Material* material = GetColorMaterial(object, name)) {
        if (editable) {
            *editable = true;
        }
        return material->GetPropertyValue("color");
    }
    if (const serialization::Property* property = object.FindProperty(name.toStdString())) {
        // Passwords never leave their object through the generic path.
        if (property->IsSensitive()) {
            return {};
        }
        if (editable) {
            *editable = property->IsEditable();
            // A value shown through a getter without its setter cannot be written back.
            if (const PropertyManager::PropertyData* data = PropertyManager::GetInstance().FindPropertyText(name)) {
                if ((data->textListGetter && !data->textListSetter) ||
                    (data->multiOptionGetter && !data->multiOptionSetter)) {
                    *editable = false;
                }
            }
        }
        return property->GetValue();
    }
    if (const auto* records = PropertyManager::GetInstance().FindPresentationProperties(object.GetClassId())) {
        const auto found = records->find(name);
        if (found != records->end()) {
            if (editable) {
                *editable = true;
            }
            return found->second.defaultValue;
        }
    }
    if (editable && IsCustomPropertyName(name)) {
        *editable = true;
    }
    return {};
}

}  // namespace mw::gui
