#pragma once

namespace mw::domain {
class Object;
}

namespace mw::gui {

/// Opens the object dialog on the object once the current event has been delivered, so
/// that the refresh its edits bring can replace the item that asked without pulling it
/// from under the scene's event delivery. Nothing opens when the object is gone by then.
void OpenObjectDialogLater(const domain::Object& object);

}  // namespace mw::gui
