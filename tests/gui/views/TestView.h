/*
 * Wraps View so that tests can count its refresh steps and force an update to report no change.
 * The counting overrides pass on to the base class, while the state overrides only log their
 * names.
 */
#pragma once

#include <vector>

#include "gui/views/View.h"

namespace mw::gui::test {

/// The least concrete view: shows nothing of its own and records which steps ran.
class TestView : public View {
public:
    TestView(const ViewIdType& id, QWidget* parent = nullptr) : View(id, parent) {}

    const presentation::ViewSettings* GetViewSettings() const override { return nullptr; }
    presentation::ViewSettings* GetViewSettings() override { return nullptr; }
    ObjectSet GetSelectableObjects() const override { return ObjectSet(); }
    std::unordered_set<const domain::Object*> GetShownObjects() const override { return {}; }

    bool Update() override
    {
        ++updates;
        // The base update stands first so that it runs whatever updateResult says; the flag can
        // only turn a true result into false.
        return View::Update() && updateResult;
    }
    void UpdateContents() override
    {
        ++contentUpdates;
        View::UpdateContents();
    }
    void UpdateActions() override
    {
        ++actionUpdates;
        View::UpdateActions();
    }
    // The base class is not called, so `steps` holds just the order of the calls.
    void SaveState() override { steps.push_back("SaveState"); }
    void RestoreState() override { steps.push_back("RestoreState"); }

    int updates = 0;
    int contentUpdates = 0;
    int actionUpdates = 0;
    bool updateResult = true;
    std::vector<std::string> steps;
};

}  // namespace mw::gui::test
