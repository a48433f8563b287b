#pragma once

#include <vector>

#include "PresentationTestUtils.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace mw::presentation::test {

/// The presentation fixture with the project view settings as the drawing surface.
class GraphicsTest : public PresentationTest {
protected:
    ViewSettings& View() { return *GetSettings().projectViewSettings(); }
    std::vector<domain::Object*> Layers() { return View().graphicsObjects(); }

    bool IsChangedSinceCommit(const serialization::StateObject& object)
    {
        return History().GetChangedSinceCommit().count(object.GetObjectId()) > 0;
    }

    /// Runs `action` in a transaction and tells whether it recorded `object` as changed.
    template <class F>
    bool RecordsChange(const serialization::StateObject& object, F&& action)
    {
        serialization::Transaction transaction(Manager().GetTransactionManager());
        action();
        const bool changed = IsChangedSinceCommit(object);
        transaction.Commit("test");
        return changed;
    }

    /// Painting and PDF rendering need a GUI application; one per test program.
    static void EnsureGuiApplication();
};

}  // namespace mw::presentation::test
