// Selection in a scene view whose objects each have one drawn item:
//   MirrorSelection     20,000 objects (materials, which no layer list takes in), a selection
//                       of 5,000 of them replaced by another 5,000 (every iteration clears
//                       the marks of one set and sets those of the other), through
//                       View::SetSelection as the program does. Target under 20 ms.
//   SelectAllTasks      Select All over 10,000, 20,000 and 70,000 tasks, from an empty
//                       selection. Target under 100 ms at 70,000.
//   PaintSelectedItems  one paint of the scene widget (1920 x 1080) with 5,000 of 20,000
//                       items selected, their outlines drawn over the scene; the peer
//                       PaintNoSelection paints the same scene with nothing selected. Target
//                       under 16 ms.

#include <map>
#include <memory>
#include <vector>

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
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

Fixture& GetFixture()
{
    // Never destroyed: the view must not outlive the application object, which goes first.
    static Fixture& fixture = *new Fixture;
    return fixture;
}

void MirrorSelection(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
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

constexpr int kMostTasks = 70'000;

/// One view per task count, over the first tasks of one project of 70,000 tasks; each with
/// a manager of its own, as a manager holds one view of a kind.
ObjectsView& GetTaskView(int count)
{
    static const std::vector<domain::Object*> tasks = [] {
        std::vector<domain::Object*> made;
        made.reserve(kMostTasks);
        Transaction transaction = StartTransaction(TransactionFlags::None);
        domain::Project& project = *GetProject();
        for (int i = 0; i < kMostTasks; ++i) {
            made.push_back(domain::AnnounceCreated(
                new domain::Task(*project.rootTask.Get(), nullptr, nullptr, i * 10.0, i * 10.0 + 10.0, 100.0)));
        }
        transaction.Commit(QStringLiteral("tasks"));
        return made;
    }();
    static std::map<int, ObjectsView*> views;
    ObjectsView*& view = views[count];
    if (view == nullptr) {
        // Never destroyed, as the fixture above.
        view = new ObjectsView(*new DocumentViewManager(nullptr),
                               std::vector<domain::Object*>(tasks.begin(), tasks.begin() + count));
        view->resize(1920, 1080);
        view->Refresh();
    }
    return *view;
}

void SelectAllTasks(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ObjectsView& view = GetTaskView(count);
    if (view.GetShownObjects().size() != static_cast<std::size_t>(count)) {
        state.SkipWithError("the tasks got no items");
        return;
    }
    for (auto _ : state) {
        view.SelectAll();
        state.PauseTiming();
        if (view.GetSelection().size() != static_cast<std::size_t>(count)) {
            state.SkipWithError("not every task was selected");
            break;
        }
        view.ClearSelection();
        state.ResumeTiming();
    }
    state.counters["tasks"] = count;
}
BENCHMARK(SelectAllTasks)->ArgName("tasks")->Arg(10'000)->Arg(20'000)->Arg(kMostTasks)->Unit(benchmark::kMillisecond);

/// One paint of the scene widget into an image of its size, with `selection` selected.
void Paint(benchmark::State& state, const ObjectSet& selection)
{
    ObjectsView& view = *GetFixture().view;
    view.SetSelection(selection);
    SceneWidget& scene = view.GetSceneWidget();
    scene.resize(1920, 1080);
    QImage image(scene.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        scene.Render(painter);
    }
    state.counters["selected"] = static_cast<double>(scene.GetSelectedItems().size());
    view.SetSelection(ObjectSet());
}

void PaintSelectedItems(benchmark::State& state)
{
    Paint(state, GetFixture().first);
}
BENCHMARK(PaintSelectedItems)->Unit(benchmark::kMillisecond);

void PaintNoSelection(benchmark::State& state)
{
    Paint(state, ObjectSet());
}
BENCHMARK(PaintNoSelection)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui
