#include "gui/schedule/ChooseLocation.h"

#include <algorithm>
#include <vector>

#include "domain/locations/Location.h"
#include "gui/panels/ObjectSelectionDialog.h"

namespace mw::gui {

namespace {

/// The selection dialog's flag that offers a new object of the class.
constexpr int kAllowNewObject = 2;

}  // namespace

const domain::Location* ChooseLocation(QWidget* parent, const std::unordered_set<const domain::Location*>& candidates)
{
    std::vector<domain::Object*> objects;
    for (const domain::Location* location : candidates) {
        objects.push_back(const_cast<domain::Location*>(location));
    }
    // The set has no order of its own: list the candidates by name.
    std::sort(objects.begin(), objects.end(),
              [](const domain::Object* a, const domain::Object* b) { return a->GetName() < b->GetName(); });
    ObjectSelectionDialog dialog(domain::Location::GetStaticClassId(), objects, kAllowNewObject, parent);
    dialog.exec();
    const std::vector<domain::Object*>& selection = dialog.GetSelection();
    return selection.empty() ? nullptr : dynamic_cast<const domain::Location*>(selection.front());
}

}  // namespace mw::gui
