// Mirroring a view's selection onto its scene items: 20,000 objects (materials, which no
// layer list takes in), each with a drawn item, and a selection of 5,000 of them replaced
// by another 5,000 (every iteration clears the marks of one set and sets those of the
// other), through View::SetSelection as the program does. The target is under 20 ms.

#include <memory>
#include <vector>

#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/RectangleGraphicsItem.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

constexpr int kItems = 20'000;
constexpr int kSelected = 5'000;

/// A scene view with one rectangle item per object, as the views draw their own items.
class ObjectsView : public GraphicalView {
public:
    ObjectsView(DocumentViewManager& manager, std::vector<domain::Object*> objects)
        : GraphicalView(manager, presentation::MassCurveViewSettings::GetStaticClassId(), SceneFeature),
          m_objects(std::move(objects))
    {
    }
    ~ObjectsView() override { Close(); }

    const presentation::ViewSettings* GetViewSettings() const override { return Settings(); }
    presentation::ViewSettings* GetViewSettings() override { return Settings(); }
    QRectF GetContentsRect() const override { return QRectF(0.0, 0.0, 200.0, 100.0); }
    QString MakePositionIndicatorText(const QPointF&) const override { return QString(); }

protected:
    void UpdateScene(QGraphicsScene& scene) override
    {
        for (std::size_t i = 0; i < m_objects.size(); ++i) {
            const double x = static_cast<double>(i % 200);
            const double y = static_cast<double>(i / 200);
            auto* item = new RectangleGraphicsItem(QRectF(x, y, 0.8, 0.8), &GetSceneWidget(), nullptr);
            scene.addItem(item);
            AddObjectItem(item, m_objects[i]);
        }
    }

private:
    presentation::MassCurveViewSettings* Settings() const
    {
        domain::Project* project = GetProject();
        return project != nullptr ? presentation::FindSettings(*project)->massCurveViewSettings() : nullptr;
    }

    std::vector<domain::Object*> m_objects;
};

/// Built once, as Google Benchmark calls the function more than once.
struct Fixture {
    Fixture()
    {
        std::vector<domain::Object*> objects;
        objects.reserve(kItems);
        Transaction transaction = StartTransaction(TransactionFlags::None);
        for (int i = 0; i < kItems; ++i) {
            objects.push_back(domain::AnnounceCreated(new domain::Material(*GetProject())));
        }
        transaction.Commit(QStringLiteral("locations"));
        view = std::make_unique<ObjectsView>(manager, objects);
        view->resize(1920, 1080);
        view->Refresh();
        // Two disjoint selections spread over the scene.
        for (int i = 0; i < kSelected; ++i) {
            first.insert(objects[static_cast<std::size_t>(i * 4)]);
            second.insert(objects[static_cast<std::size_t>(i * 4 + 2)]);
        }
    }

    DocumentViewManager manager{nullptr};
    std::unique_ptr<ObjectsView> view;
    ObjectSet first;
    ObjectSet second;
};

void MirrorSelection(benchmark::State& state)
{
    // Never destroyed: the view must not outlive the application object, which goes first.
    static Fixture& fixture = *new Fixture;
    ObjectsView& view = *fixture.view;
    if (view.GetShownObjects().size() != static_cast<std::size_t>(kItems)) {
        state.SkipWithError("the objects got no items");
        return;
    }
    bool toFirst = true;
    for (auto _ : state) {
        view.SetSelection(toFirst ? fixture.first : fixture.second);
        toFirst = !toFirst;
    }
    if (view.GetSceneWidget().GetSelectedItems().size() != kSelected) {
        state.SkipWithError("the selection was not mirrored");
    }
    state.counters["items"] = kItems;
    state.counters["selected"] = kSelected;
}
BENCHMARK(MirrorSelection)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui
