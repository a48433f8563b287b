#pragma once

#include <QString>

namespace mw::domain {
class Object;
}

namespace mw::gui {

class View;

/// An object's label in a view, as MakeObjectLabel makes it, and whether it reads nothing
/// but the object: its own fields, its material's name and, for a generated name, a name
/// template of the same kind. Such a label stays as it is while only other tasks change.
struct ItemLabel {
    QString text;
    bool readsOnlyItsObject = true;
};

ItemLabel MakeItemLabel(const domain::Object& object, const View& view);

}  // namespace mw::gui
