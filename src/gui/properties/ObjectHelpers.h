#pragma once

#include <QString>

#include "gui/foundation/ObjectValues.h"

namespace mw::domain {
class Object;
}

// What shows an object in a view: its labels and its per-view visibility and lock. The value
// helpers below them come with ObjectValues.h.

namespace mw::gui {

class View;

/// The object's label in the view: its "<view>/label" template (its own, else its class
/// default) with the fields filled; empty without a template.
QString MakeObjectLabel(const domain::Object& object, const View& view);
/// The view's "<view>/label" name with its key, made once by a caller that labels many objects.
struct ObjectLabelKey {
    explicit ObjectLabelKey(const View& view);
    QString name;
    serialization::PropertyKey key;
};
/// MakeObjectLabel through a key made once.
QString MakeObjectLabel(const domain::Object& object, const View& view, const ObjectLabelKey& key);
/// "(None)" for an object that stands for none (the root task, the null material...);
/// else `text` with the object's fields filled.
QString GetObjectLabel(const domain::Object& object, const QString& text);
/// The project's default name template for the object's class ("defaultTaskName",
/// "defaultHaulName"...). A template that holds no string fails with std::bad_any_cast.
QString MakeObjectDescription(const domain::Object& object);
/// A graphics object's own flag in every view; another object's per-view flag, else the
/// default registered for its class.
bool IsObjectVisible(const View& view, const domain::Object& object);
bool IsObjectLocked(const View& view, const domain::Object& object);
/// Change the project: run inside a transaction.
void SetObjectVisible(const View& view, domain::Object& object, bool value);
void SetObjectLocked(const View& view, domain::Object& object, bool value);

}  // namespace mw::gui
