#pragma once

#include "gui/foundation/Global.h"
#include "gui/views/View.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"

namespace mw::gui {

/// Stand-in for the project explorer until its view lands: a view under the project-view
/// settings' id that shows nothing, so the pane, its selection wiring and its place exist.
class ProjectView : public View {
public:
    explicit ProjectView(QWidget* parent)
        : View(presentation::ProjectViewSettings::GetStaticClassId(), parent)
    {
    }

    const presentation::ViewSettings* GetViewSettings() const override
    {
        const presentation::Settings* settings = GetSettings();
        return settings != nullptr ? settings->projectViewSettings() : nullptr;
    }
    presentation::ViewSettings* GetViewSettings() override
    {
        presentation::Settings* settings = GetSettings();
        return settings != nullptr ? settings->projectViewSettings() : nullptr;
    }
    ObjectSet GetSelectableObjects() const override { return ObjectSet(); }
    std::unordered_set<const domain::Object*> GetShownObjects() const override { return {}; }
    /// Scrolls to the objects and selects them; the stand-in lists nothing to scroll.
    void UpdateViewControls(const ObjectSet& objects) { SetSelection(objects); }
};

}  // namespace mw::gui
