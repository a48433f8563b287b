/*
 * Keeps a drawn object and its parent's layer list in step. Construction under a parent and
 * copying enter the list, destruction leaves it, and a validating ManageState pass adds a missing
 * entry. The factory constructor touches no list, so an object made that way relies on its stored
 * list or on that pass.
 */
#include "presentation/graphics/GraphicsObject.h"

#include <exception>

#include "presentation/views/ViewSettings.h"
#include "serialization/Memento.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::presentation {

GraphicsObject::GraphicsObject(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

GraphicsObject::GraphicsObject(ViewSettings& parent) : Object(parent)
{
    parent.AddGraphicsObject(*this);
}

GraphicsObject::GraphicsObject(const GraphicsObject& other)
    : Object(other),
      color{this, other.color()},
      strokeColor{this, other.strokeColor()},
      link{this, other.link()},
      opacity{this, other.opacity()},
      visible{this, other.visible()},
      locked{this, other.locked()},
      strokeWidth{this, other.strokeWidth()}
{
    ViewSettings* viewSettings = GetViewSettings();
    // The base copy must already have put this object under a view settings parent, since the
    // calls below dereference it.
    ASSERT(viewSettings);
    // -1 for an unlisted source puts the copy at the bottom.
    const int sourceIndex = viewSettings->IndexOfGraphicsObject(&other);
    viewSettings->AddGraphicsObject(*this);
    // With a list A, B, C and B as the source, the copy is appended at index 3 and then moved to 1
    // + 1 = 2, giving A, B, copy, C.
    viewSettings->MoveGraphicsObject(viewSettings->IndexOfGraphicsObject(this), sourceIndex + 1);
}

GraphicsObject::~GraphicsObject()
{
    // While a view settings object is destroyed its children go after its own part, so
    // the parent no longer is one and its list is gone.
    ViewSettings* viewSettings = GetViewSettings();
    if (viewSettings == nullptr || !viewSettings->IsGraphicsObjectChild(*this)) {
        return;
    }
    // An exception leaving a destructor would end the program, so a failed removal is only logged.
    try {
        viewSettings->RemoveGraphicsObject(*this);
    } catch (const std::exception& error) {
        MW_LOG(utils::Severity::Error) << "GraphicsObject: leaving the layer list failed: " << error.what();
    }
}

void GraphicsObject::CheckObject() const
{
    ASSERT(parent());
    ASSERT(dynamic_cast<ViewSettings*>(parent()));
    ASSERT(dynamic_cast<ViewSettings*>(parent())->IsGraphicsObjectChild(*this));
}

void GraphicsObject::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() != serialization::Memento::VALIDATE) {
        return;
    }
    ViewSettings* viewSettings = GetViewSettings();
    // The test prevents a second entry when the restored list already names this object.
    if (viewSettings != nullptr && !viewSettings->IsGraphicsObjectChild(*this)) {
        viewSettings->AddGraphicsObject(*this);
    }
}

void GraphicsObject::RestoreSubjects()
{
    Object::RestoreSubjects();
    WhenDestroyedNullify(link);
}

ViewSettings* GraphicsObject::GetViewSettings() const
{
    return dynamic_cast<ViewSettings*>(parent());
}

}  // namespace mw::presentation
