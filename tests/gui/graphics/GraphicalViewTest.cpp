/*
 * Drives a graphical view as a user would, with synthesised mouse, wheel and key events, and
 * checks the selection, items, modes, scrolling and texts that result. The fixture creates tasks
 * inside transactions, gives the view one rectangle per task, shows it and calls Refresh, which
 * rebuilds the scene. Events are aimed by mapping scene points to widget pixels, so the window
 * must be exposed and laid out before any position is computed. Tests that change the view's
 * contents, the graphics objects or the legend must refresh again before they look at the outcome.
 * Preferences, stored settings and the debug option outlive a single test, so they are reset where
 * they are used.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QHeaderView>
#include <QGraphicsRectItem>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/DebugOptions.h"
#include "gui/foundation/Preferences.h"
#include "gui/graphics/AxisSceneWidget.h"
#include "gui/graphics/BasicInputHandlers.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/RectangleGraphicsItem.h"
#include "gui/graphics/TextBoxGraphicsItem.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/graphics/TextBox.h"
#include "serialization/DiffStats.h"

namespace mw::gui {
namespace {

using test::TestAxis;
using test::TestGraphicalView;

using test::CheckText;

/// A mouse move with buttons and modifiers held, which QTest::mouseMove does not send.
void Move(QWidget& widget, const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // A move is not caused by a button, so the button argument is NoButton and the held ones go
    // into the buttons mask. sendEvent delivers at once, so the effect can be checked as soon as
    // this returns.
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, buttons, modifiers);
    QApplication::sendEvent(&widget, &move);
}

// Common ground for the tests: creates tasks, builds a shown view around three of them, and
// translates between task indices, scene points and widget pixels.
class GraphicalViewTest : public test::GuiTest {
protected:
    GraphicalViewTest() { QStandardPaths::setTestModeEnabled(true); }
    // The zoom modifier preference is shared by the whole process. Resetting it here rather than
    // at the end of the test that sets it also covers an ASSERT that leaves the test body early.
    ~GraphicalViewTest() override { GetPreferences().invertZoomModifier = false; }

    // Creates the task inside a transaction and hands it out through the captured pointer.
    // NotifyCreated comes before the name is set, the same order as for the other objects made in
    // these tests.
    domain::Task& MakeTask(const std::string& name)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(*Project().rootTask());
            task->NotifyCreated();
            task->name.Set(name);
        });
        return *task;
    }

    /// A shown scene view with axes and three task rectangles side by side.
    std::unique_ptr<TestGraphicalView> MakeSceneView(int features = 1)
    {
        // The features value is a sum of flags: 1 gives a scene, 2 a grid and 4 a legend, so 3 is
        // scene with grid and 5 is scene with legend.
        auto view = std::make_unique<TestGraphicalView>(features);
        if (view->HasScene()) {
            view->SetHorizontalAxis(new TestAxis(*view));
            view->SetVerticalAxis(new TestAxis(*view));
        }
        // A second call within one test replaces the three tasks, so Tasks and m_tasks then refer
        // to the newest view and no longer to the earlier one.
        m_tasks = {&MakeTask("a"), &MakeTask("b"), &MakeTask("c")};
        for (int i = 0; i < 3; ++i) {
            // The rectangles span x 10 to 30, 40 to 60 and 70 to 90, each at y 40 to 60, with gaps
            // of 10. PixelOfTask, the rubber band points and the empty spot at (90, 90) rely on
            // these numbers.
            view->items.emplace_back(m_tasks[i], QRectF(10.0 + 30.0 * i, 40.0, 20.0, 20.0));
        }
        view->resize(500, 400);
        view->show();
        view->Refresh();
        // EXPECT instead of ASSERT, because ASSERT returns without a value and this function has
        // to return the view.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // Maps with the view rect of the moment, so a pixel obtained before a zoom, scroll or resize
    // no longer points at the same scene position.
    static QPoint PixelOf(TestGraphicalView& view, const QPointF& scenePoint)
    {
        return view.GetSceneWidget().MapFromScene(scenePoint);
    }
    /// The centre of the i-th rectangle in scene-widget pixels.
    QPoint PixelOfTask(TestGraphicalView& view, int i) { return PixelOf(view, QPointF(20.0 + 30.0 * i, 50.0)); }

    ObjectSet Tasks(std::initializer_list<int> indices)
    {
        ObjectSet result;
        for (int i : indices) {
            result.insert(m_tasks[i]);
        }
        return result;
    }

    std::vector<domain::Task*> m_tasks;
};

TEST_F(GraphicalViewTest, FeaturesWithoutSceneOrGridFailTheirChecks)
{
    // The compared strings are the text of the condition that failed. Value 0 has no feature at
    // all, while 4 is nonzero and gets past that condition, yet asks for a legend with neither
    // scene nor grid.
    EXPECT_EQ(CheckText([] { TestGraphicalView view(0); }), "features");
    EXPECT_EQ(CheckText([] { TestGraphicalView view(4); }), "false");
}

TEST_F(GraphicalViewTest, GridOnlyViewHasASceneButNoHandler)
{
    TestGraphicalView view(2);
    EXPECT_FALSE(view.HasScene());
    EXPECT_EQ(view.GetInputHandler(), nullptr);
    // Without a scene a real handler is refused by a check, while setting null is accepted and
    // changes nothing.
    EXPECT_EQ(CheckText([&] { view.SetInputHandler(new PanInputHandler(view)); }), "newHandler == nullptr");
    EXPECT_NO_THROW(view.SetInputHandler(nullptr));
    EXPECT_EQ(view.GetInputHandler(), nullptr);
    EXPECT_EQ(view.GetAxisCoordinateType(Qt::Horizontal), GraphicalView::Value);
}

TEST_F(GraphicalViewTest, RebuildAddsObjectsAroundTheEmptyEntryAndSkipsHiddenOnes)
{
    auto view = MakeSceneView();
    presentation::ViewSettings& settings = *view->GetViewSettings();
    presentation::Rectangle* below = nullptr;
    presentation::Rectangle* above = nullptr;
    presentation::Rectangle* hidden = nullptr;
    presentation::Rectangle* hiddenHere = nullptr;
    presentation::Rectangle* linkedToHidden = nullptr;
    presentation::TextBox* emptyText = nullptr;
    InTransaction([&] {
        below = new presentation::Rectangle(0, 0, 1, 1, settings);
        below->NotifyCreated();
        // New objects join the list behind the empty entry, which stands for the view's own items.
        // Moving this one to index 0 puts it in front, so it is drawn beneath the tasks.
        settings.MoveGraphicsObject(settings.IndexOfGraphicsObject(below), 0);
        above = new presentation::Rectangle(0, 0, 1, 1, settings);
        above->NotifyCreated();
        hidden = new presentation::Rectangle(0, 0, 1, 1, settings);
        hidden->NotifyCreated();
        hidden->visible.Set(false);
        hiddenHere = new presentation::Rectangle(0, 0, 1, 1, settings);
        hiddenHere->NotifyCreated();
        // The key is made by the view, so this hides the rectangle through a setting of that view
        // while its own visible property stays untouched.
        hiddenHere->SetDynamicProperty(view->MakeSettingsKey(QStringLiteral("visible")).toStdString(), false);
        linkedToHidden = new presentation::Rectangle(0, 0, 1, 1, settings);
        linkedToHidden->NotifyCreated();
        // This rectangle is not hidden itself. It is left out because the object it links to is
        // hidden in this view.
        linkedToHidden->link.Set(hiddenHere);
        emptyText = new presentation::TextBox("<empty>", 0, 0, 10, 10, settings);
        emptyText->NotifyCreated();
    });
    // MakeSceneView has already refreshed once, so the record is emptied to count the coming
    // rebuild alone.
    view->sceneUpdates.clear();
    view->Refresh();

    // Scene items in insertion order: the rectangle below, the view's three, then the others.
    ASSERT_EQ(view->sceneUpdates, std::vector<int>{1});
    const QList<QGraphicsItem*> items = view->GetScene().items(Qt::AscendingOrder);
    // Six items are one rectangle below, three tasks, one rectangle above and the text box. The
    // two hidden rectangles and the linked one add nothing. The ASSERT guards the indexing that
    // follows.
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(view->FindObjectOfItem(items[0]), below);
    EXPECT_NE(dynamic_cast<RectangleGraphicsItem*>(items[0]), nullptr);
    EXPECT_EQ(view->FindObjectOfItem(items[3]), m_tasks[2]);
    EXPECT_EQ(view->FindObjectOfItem(items[4]), above);
    auto* textItem = dynamic_cast<TextBoxGraphicsItem*>(items[5]);
    ASSERT_NE(textItem, nullptr);
    EXPECT_NE(textItem->GetEditor(), nullptr);
    // The casts give the list one element type, since the elements of a braced list must agree for
    // its type to be deduced.
    for (const domain::Object* skipped : {static_cast<domain::Object*>(hidden), static_cast<domain::Object*>(hiddenHere),
                                          static_cast<domain::Object*>(linkedToHidden)}) {
        EXPECT_EQ(view->GetObjectItem(skipped), nullptr);
    }
}

TEST_F(GraphicalViewTest, ListWithoutEmptyEntryShowsOnlyTheGraphicsObjects)
{
    auto view = MakeSceneView();
    presentation::ViewSettings& settings = *view->GetViewSettings();
    presentation::Rectangle* rectangle = nullptr;
    InTransaction([&] {
        rectangle = new presentation::Rectangle(0, 0, 1, 1, settings);
        rectangle->NotifyCreated();
        // Replacing the whole list drops the empty entry, and with it the place where the view
        // would add its own items.
        settings.graphicsObjects.Set({rectangle});
    });
    view->sceneUpdates.clear();
    view->Refresh();
    // The view's own scene update is not even called, so the three tasks are missing from the
    // shown objects as well.
    EXPECT_TRUE(view->sceneUpdates.empty());
    EXPECT_EQ(view->GetShownObjects(), (std::unordered_set<const domain::Object*>{rectangle}));
}

/// Rejects one object, passes all others.
class RejectingFilter : public presentation::Filter {
public:
    using presentation::Filter::Filter;
    // Compares addresses, not contents. While rejected is null nothing is turned away, because the
    // address of a reference is never null.
    bool IsPresent(const domain::Object& object) const override { return &object != rejected; }
    const domain::Object* rejected = nullptr;
};

TEST_F(GraphicalViewTest, FilteredObjectsGetNoItem)
{
    auto view = MakeSceneView();
    presentation::ViewSettings& settings = *view->GetViewSettings();
    presentation::Rectangle* rejected = nullptr;
    presentation::Rectangle* passed = nullptr;
    InTransaction([&] {
        rejected = new presentation::Rectangle(0, 0, 1, 1, settings);
        rejected->NotifyCreated();
        passed = new presentation::Rectangle(0, 0, 1, 1, settings);
        passed->NotifyCreated();
        auto* filter = new RejectingFilter(*presentation::FindSettings(Project()));
        filter->NotifyCreated();
        // A plain member, not a property, so setting it causes no refresh by itself. It has to be
        // in place before the view is refreshed with the filter active.
        filter->rejected = rejected;
        settings.activeFilter.Set(filter);
    });
    view->Refresh();
    EXPECT_EQ(view->GetObjectItem(rejected), nullptr);
    // The second rectangle is the control: it shows that the first is absent because of the filter
    // and not because rectangles fail to appear.
    EXPECT_NE(view->GetObjectItem(passed), nullptr);
}

TEST_F(GraphicalViewTest, RegistryMapsBothWaysAndIgnoresRepeatedPairs)
{
    auto view = MakeSceneView();
    QGraphicsItem* item = view->GetObjectItem(m_tasks[0]);
    ASSERT_NE(item, nullptr);
    // The item already stands for task 0 from the rebuild. Adding task 1 twice must leave it with
    // exactly two objects.
    view->AddObjectItem(item, m_tasks[1]);
    view->AddObjectItem(item, m_tasks[1]);
    EXPECT_EQ(view->GetItemObjects(item),
              (GraphicalView::ObjectPointerSet{m_tasks[0], m_tasks[1]}));
    EXPECT_EQ(view->GetItemObjects(nullptr), GraphicalView::ObjectPointerSet());
    EXPECT_EQ(view->FindObjectOfItem(nullptr), nullptr);
    // A rebuild starts from an empty registry.
    view->Refresh();
    // The second rectangle spans x 40 to 60, so its centre is 50. The centre of the first task's
    // item, which was also registered for this task before the refresh, would be 20.
    EXPECT_EQ(view->GetObjectItem(m_tasks[1])->boundingRect().center().x(), 50.0);
}

TEST_F(GraphicalViewTest, RegistryGivesAnObjectsFirstItemAndForgetsAnItemWholly)
{
    auto view = MakeSceneView();
    QGraphicsItem* a = view->GetObjectItem(m_tasks[0]);
    QGraphicsItem* b = view->GetObjectItem(m_tasks[1]);
    QGraphicsItem* c = view->GetObjectItem(m_tasks[2]);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    // Item a presents every task, and task c is drawn by every item; each pair comes twice, so
    // that the item's list is the shorter one for some repeats and the object's for others.
    for (int round = 0; round < 2; ++round) {
        view->AddObjectItem(a, m_tasks[1]);
        view->AddObjectItem(a, m_tasks[2]);
        view->AddObjectItem(b, m_tasks[2]);
    }
    EXPECT_EQ(view->GetItemObjects(a), (GraphicalView::ObjectPointerSet{m_tasks[0], m_tasks[1], m_tasks[2]}));
    EXPECT_EQ(view->GetItemObjects(b), (GraphicalView::ObjectPointerSet{m_tasks[1], m_tasks[2]}));
    // An object's item is the first one added that is still there.
    EXPECT_EQ(view->GetObjectItem(m_tasks[2]), c);
    // Task 2 was registered with c by the rebuild, then with a, then with b. Forgetting c makes a
    // its first item, and forgetting a leaves b.
    view->ForgetItem(c);
    EXPECT_EQ(view->GetObjectItem(m_tasks[2]), a);
    EXPECT_EQ(view->GetItemObjects(c), GraphicalView::ObjectPointerSet());
    view->ForgetItem(a);
    // Task 0 had no item but a, so it is now without one. Task 1 keeps its own item b, although a
    // presented it too.
    EXPECT_EQ(view->GetObjectItem(m_tasks[0]), nullptr);
    EXPECT_EQ(view->GetObjectItem(m_tasks[1]), b);
    EXPECT_EQ(view->GetObjectItem(m_tasks[2]), b);
    EXPECT_EQ(view->FindObjectOfItem(a), nullptr);
    // An object counts as shown as long as one item is left for it, so task 0 is gone while tasks
    // 1 and 2 remain through b.
    EXPECT_EQ(view->GetShownObjects(), (std::unordered_set<const domain::Object*>{m_tasks[1], m_tasks[2]}));
    view->ForgetItem(b);
    EXPECT_TRUE(view->GetShownObjects().empty());
}

TEST_F(GraphicalViewTest, ClicksSelectByModifier)
{
    auto view = MakeSceneView();
    QWidget& scene = view->GetSceneWidget();
    // The steps build on each other, each starting from the selection the previous one left, so
    // they cannot be reordered or removed singly. Shift adds, Control toggles, and a click on
    // empty space clears the selection only without a modifier.
    struct Step {
        int task;  // -1: empty space
        Qt::KeyboardModifiers modifiers;
        // The list's numbers live as long as the array initialised with them. A Step copied out of
        // the array to outlive it would refer to dead storage.
        std::initializer_list<int> expected;
    };
    const Step steps[] = {
        {0, Qt::NoModifier, {0}},
        {1, Qt::ShiftModifier, {0, 1}},
        {2, Qt::ControlModifier, {0, 1, 2}},
        {1, Qt::ControlModifier, {0, 2}},
        {-1, Qt::ShiftModifier, {0, 2}},
        {-1, Qt::ControlModifier, {0, 2}},
        {-1, Qt::NoModifier, {}},
    };
    for (const Step& step : steps) {
        const QPoint pixel = step.task < 0 ? PixelOf(*view, QPointF(90.0, 90.0)) : PixelOfTask(*view, step.task);
        QTest::mouseClick(&scene, Qt::LeftButton, step.modifiers, pixel);
        EXPECT_EQ(view->GetSelection(), Tasks(step.expected)) << "task " << step.task;
    }
    // The items' own state follows the selection.
    EXPECT_FALSE(view->GetObjectItem(m_tasks[0])->isSelected());
}

TEST_F(GraphicalViewTest, SelectionIsMirroredOntoItemsAfterRebuild)
{
    auto view = MakeSceneView();
    view->SetSelection(Tasks({1}));
    view->Refresh();
    EXPECT_FALSE(view->GetObjectItem(m_tasks[0])->isSelected());
    EXPECT_TRUE(view->GetObjectItem(m_tasks[1])->isSelected());
}

TEST_F(GraphicalViewTest, RightClickKeepsAMultiSelectionAndOpensTheMenu)
{
    auto view = MakeSceneView();
    QWidget& scene = view->GetSceneWidget();
    view->SetSelection(Tasks({0, 1}));
    // A right click on a selected task keeps the whole selection, on an unselected one it selects
    // just that task, and on empty space it clears. The menu opens in each of the three cases.
    QTest::mouseClick(&scene, Qt::RightButton, Qt::NoModifier, PixelOfTask(*view, 1));
    EXPECT_EQ(view->GetSelection(), Tasks({0, 1}));
    EXPECT_EQ(view->contextMenus, 1);
    QTest::mouseClick(&scene, Qt::RightButton, Qt::NoModifier, PixelOfTask(*view, 2));
    EXPECT_EQ(view->GetSelection(), Tasks({2}));
    QTest::mouseClick(&scene, Qt::RightButton, Qt::NoModifier, PixelOf(*view, QPointF(90.0, 90.0)));
    EXPECT_EQ(view->GetSelection(), ObjectSet());
    EXPECT_EQ(view->contextMenus, 3);
}

TEST_F(GraphicalViewTest, RubberBandSelectsLiveFromTheSelectionAtThePress)
{
    auto view = MakeSceneView();
    QWidget& scene = view->GetSceneWidget();
    view->SetSelection(Tasks({2}));
    // The press lies above and to the left of the rectangles, on empty space, so it starts a band.
    // Shift keeps task 2, selected beforehand, throughout the drag although the band never reaches
    // it.
    QTest::mousePress(&scene, Qt::LeftButton, Qt::ShiftModifier, PixelOf(*view, QPointF(5.0, 30.0)));
    auto* handler = dynamic_cast<SelectInputHandler*>(view->GetInputHandler());
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->HasRubberBand());
    // The band now spans x 5 to 45 and overlaps the second rectangle, which starts at 40, by only
    // 5 units. Touching is therefore enough; an object need not be enclosed.
    Move(scene, PixelOf(*view, QPointF(45.0, 70.0)), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(view->GetSelection(), Tasks({0, 1, 2}));
    // Shrinking the band gives back what it no longer covers.
    Move(scene, PixelOf(*view, QPointF(25.0, 70.0)), Qt::LeftButton, Qt::ShiftModifier);
    // With its edge at x 25 the band still cuts the first rectangle, which spans 10 to 30, but has
    // left the second. The result is computed from the selection at the press, not from the
    // previous move.
    EXPECT_EQ(view->GetSelection(), Tasks({0, 2}));
    QTest::mouseRelease(&scene, Qt::LeftButton, Qt::ShiftModifier, PixelOf(*view, QPointF(25.0, 70.0)));
    EXPECT_FALSE(handler->HasRubberBand());
    EXPECT_EQ(view->GetSelection(), Tasks({0, 2}));
}

TEST_F(GraphicalViewTest, SelectObjectsByRect)
{
    auto view = MakeSceneView();
    EXPECT_EQ(CheckText([&] { view->SelectObjects(QRect(QPoint(10, 10), QSize(-3, 4)), 0, nullptr); }),
              "rect.width() >= 0 && rect.height() >= 0");
    // A zero-sized band is a click at its corner, extending the current selection.
    view->SetSelection(Tasks({0}));
    // The base is deliberately empty while the current selection holds task 0. If the zero-width
    // band used the base, the result would be task 1 alone instead of both.
    const ObjectSet base;
    view->SelectObjects(QRect(PixelOfTask(*view, 1), QSize(0, 5)), GraphicalView::Extend, &base);
    EXPECT_EQ(view->GetSelection(), Tasks({0, 1}));
    // KeepIfSelected on an already selected item leaves a multiple selection.
    view->SelectObjects(PixelOfTask(*view, 1), GraphicalView::KeepIfSelected, nullptr);
    EXPECT_EQ(view->GetSelection(), Tasks({0, 1}));
    // An item that is not yet selected replaces the selection, even with KeepIfSelected.
    view->SelectObjects(PixelOfTask(*view, 2), GraphicalView::KeepIfSelected, nullptr);
    EXPECT_EQ(view->GetSelection(), Tasks({2}));
}

TEST_F(GraphicalViewTest, DoubleClickReturnAndDeleteActOnTheSelection)
{
    auto view = MakeSceneView();
    QWidget& scene = view->GetSceneWidget();
    // With nothing selected the key has no effect. Afterwards the double click and the Enter key
    // each open the properties, which makes two, and Escape in Select mode changes nothing.
    QTest::keyClick(&scene, Qt::Key_Return);
    EXPECT_EQ(view->properties, 0);
    view->SetSelection(Tasks({0}));
    test::DoubleClick(&scene, PixelOfTask(*view, 0));
    QTest::keyClick(&scene, Qt::Key_Enter);
    QTest::keyClick(&scene, Qt::Key_Delete);
    QTest::keyClick(&scene, Qt::Key_Escape);
    EXPECT_EQ(view->properties, 2);
    EXPECT_EQ(view->deletions, 1);
    EXPECT_EQ(view->GetMode(), GraphicalView::InputMode::Select);
}

TEST_F(GraphicalViewTest, MiddleButtonPansWithATemporaryHandler)
{
    auto view = MakeSceneView();
    SceneWidget& scene = view->GetSceneWidget();
    scene.SetViewRect(QRectF(20.0, 20.0, 50.0, 50.0));
    view->SetMode(GraphicalView::InputMode::Zoom);
    InputHandler* zoom = view->GetInputHandler();
    // The start rect is read back from the widget, so the expected shift follows the rect it
    // really shows.
    const QRectF before = scene.GetViewRect();
    const QPoint start = PixelOf(*view, QPointF(50.0, 50.0));
    QTest::mousePress(&scene, Qt::MiddleButton, Qt::NoModifier, start);
    Move(scene, start + QPoint(40, 0), Qt::MiddleButton, Qt::NoModifier);
    // Converts pixels to scene units by the ratio of view width to widget width: in a widget 400
    // pixels wide showing 50 units, 40 pixels are 5 units. Dragging to the right moves the left
    // edge to smaller values.
    const double dx = 40.0 * before.width() / scene.width();
    EXPECT_NEAR(scene.GetViewRect().left(), before.left() - dx, 1e-6);
    QTest::mouseRelease(&scene, Qt::MiddleButton, Qt::NoModifier, start + QPoint(40, 0));
    // Comparing pointers proves that the Zoom handler was set aside during the pan and put back,
    // not created anew. Its picture cursor returns with it.
    EXPECT_EQ(view->GetInputHandler(), zoom);
    EXPECT_EQ(scene.cursor().shape(), Qt::BitmapCursor);
}

TEST_F(GraphicalViewTest, EscapeOverridesShortcutsAndEndsModes)
{
    auto view = MakeSceneView();
    SceneWidget& scene = view->GetSceneWidget();
    QKeyEvent overrideEscape(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    // Cleared by hand so that the accepted flag checked below can come only from the widget.
    // Accepting a ShortcutOverride makes Qt deliver the key as a normal press instead of
    // triggering a shortcut.
    overrideEscape.ignore();
    QApplication::sendEvent(&scene, &overrideEscape);
    EXPECT_TRUE(overrideEscape.isAccepted());
    QKeyEvent overrideOther(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    overrideOther.ignore();
    QApplication::sendEvent(&scene, &overrideOther);
    EXPECT_FALSE(overrideOther.isAccepted());

    for (GraphicalView::InputMode mode : {GraphicalView::InputMode::Zoom, GraphicalView::InputMode::Pan}) {
        // A new spy for each mode starts at zero. Entering the mode and leaving it by Escape give
        // two signals, and the letter key in between gives none.
        QSignalSpy changes(view.get(), &GraphicalView::ModeChanged);
        view->SetMode(mode);
        EXPECT_EQ(view->GetMode(), mode);
        QTest::keyClick(&scene, Qt::Key_A);
        EXPECT_EQ(view->GetMode(), mode);
        QTest::keyClick(&scene, Qt::Key_Escape);
        EXPECT_EQ(view->GetMode(), GraphicalView::InputMode::Select);
        EXPECT_EQ(changes.count(), 2);
    }
}

TEST_F(GraphicalViewTest, RebuildRecreatesTheHandlerOfTheMode)
{
    auto view = MakeSceneView();
    view->SetMode(GraphicalView::InputMode::Zoom);
    QTest::mousePress(&view->GetSceneWidget(), Qt::LeftButton, Qt::NoModifier, PixelOf(*view, QPointF(5.0, 5.0)));
    EXPECT_EQ(view->GetScene().items().size(), 4);  // with the rubber band
    // Refreshing in the middle of the drag replaces the handler, and the rubber band must go with
    // the old one: four items become three again.
    view->Refresh();
    EXPECT_EQ(view->GetMode(), GraphicalView::InputMode::Zoom);
    EXPECT_FALSE(dynamic_cast<ZoomInputHandler&>(*view->GetInputHandler()).HasRubberBand());
    EXPECT_EQ(view->GetScene().items().size(), 3);
    // This release reaches a handler that never saw the press, and it has to cope with that.
    QTest::mouseRelease(&view->GetSceneWidget(), Qt::LeftButton, Qt::NoModifier, PixelOf(*view, QPointF(5.0, 5.0)));
}

TEST_F(GraphicalViewTest, WheelOverASceneWithGridScrollsTheRows)
{
    auto view = std::make_unique<TestGraphicalView>(3);
    view->SetHorizontalAxis(new TestAxis(*view));
    GraphicalView::Table& grid = *view->GetGrid();
    // Far more rows than fit into a window 300 pixels high, so that the scroll bar has somewhere
    // to go. Set before the refresh that fills the grid.
    view->gridRows = 200;
    view->resize(600, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->Refresh();
    SceneWidget& scene = view->GetSceneWidget();
    // Scene and grid share one scroll bar, which keeps rows and scene aligned without copying
    // positions back and forth.
    EXPECT_EQ(view->GetAxisSceneWidget().GetVerticalScrollBar(), grid.verticalScrollBar());
    // Down scrolls the rows (they start at the top); up zooms in (the view starts whole).
    const auto wheel = [&](Qt::KeyboardModifiers modifiers, int delta) {
        const QPointF position(scene.width() / 2.0, scene.height() / 2.0);
        // The pixel delta stays empty and the movement is given as an angle; 120 is one notch of
        // an ordinary wheel.
        QWheelEvent event(position, scene.mapToGlobal(position), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&scene, &event);
    };
    const double width = scene.GetViewRect().width();
    wheel(Qt::NoModifier, -120);
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
    // The scene follows the grid: its top is the first visible row's offset.
    EXPECT_EQ(scene.GetViewRect().top(), grid.verticalHeader()->offset());
    EXPECT_EQ(scene.GetViewRect().width(), width);
    wheel(Qt::ControlModifier, 120);
    EXPECT_LT(scene.GetViewRect().width(), width);

    // From here the roles swap: the wheel scrolls with Control and zooms without it. The row
    // position and the width are read afresh, since the zoom before may have changed them.
    GetPreferences().invertZoomModifier = true;
    const int rows = grid.verticalScrollBar()->value();
    const double zoomedWidth = scene.GetViewRect().width();
    wheel(Qt::ControlModifier, -120);
    EXPECT_GT(grid.verticalScrollBar()->value(), rows);
    EXPECT_EQ(scene.GetViewRect().width(), zoomedWidth);
    wheel(Qt::NoModifier, 120);
    EXPECT_LT(scene.GetViewRect().width(), zoomedWidth);
}

TEST_F(GraphicalViewTest, RestoreStateWithoutValuesUsesDefaultsAndRoundTrips)
{
    // Values saved by earlier tests or runs would otherwise be restored in place of the defaults.
    QSettings().clear();
    auto view = std::make_unique<TestGraphicalView>(3);
    view->resize(800, 300);
    view->RestoreState();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // value(0) yields 0 for a missing pane, so a splitter without panes fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(view->GetSplitter()->sizes().value(0), 300);
    view->Refresh();
    EXPECT_EQ(view->GetGrid()->verticalScrollBar()->value(), 0);

    auto scene = MakeSceneView();
    scene->GetSceneWidget().SetViewRect(QRectF(10.0, 20.0, 30.0, 40.0));
    scene->SaveState();
    // A different view object reads the state back, which shows that it went through the stored
    // settings and not through members of the first view.
    auto again = MakeSceneView();
    again->RestoreState();
    EXPECT_EQ(again->GetSceneWidget().GetViewRect(), QRectF(10.0, 20.0, 30.0, 40.0));
}

TEST_F(GraphicalViewTest, MinimumViewSizeComesFromTheAxes)
{
    auto view = std::make_unique<TestGraphicalView>(1);
    // A direction without an axis gets a tiny positive size instead of zero, and so does an axis
    // that reports 0. A real minimum such as 2.5 is taken over for its own direction only.
    EXPECT_EQ(view->GetMinimumViewSize(), QSizeF(1.0 / 2147483647.0, 1.0 / 2147483647.0));
    auto* axis = new TestAxis(*view);
    view->SetHorizontalAxis(axis);
    axis->minimumExtent = 0.0;
    EXPECT_EQ(view->GetMinimumViewSize().width(), 1.0 / 2147483647.0);
    axis->minimumExtent = 2.5;
    EXPECT_EQ(view->GetMinimumViewSize(), QSizeF(2.5, 1.0 / 2147483647.0));
}

TEST_F(GraphicalViewTest, CursorTextsAndGuideLines)
{
    auto view = MakeSceneView();
    SceneWidget& scene = view->GetSceneWidget();
    QTest::mouseMove(&scene, PixelOf(*view, QPointF(50.0, 25.0)));
    EXPECT_FALSE(Window().GetPositionText().isEmpty());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&scene, &leave);
    EXPECT_TRUE(Window().GetPositionText().isEmpty());

    // Only a cross cursor brings the guide lines, one per axis present.
    EXPECT_EQ(view->GetGuideLines(), 0);
    class CrossHandler : public InputHandler {
    public:
        using InputHandler::InputHandler;
        std::optional<QCursor> GetCursor() const override { return QCursor(Qt::CrossCursor); }
    };
    // A handler set directly belongs to none of the modes, so the mode reads None. The next
    // refresh installs the Select handler again, and the guide lines vanish with the cross cursor.
    view->SetInputHandler(new CrossHandler(*view, QString()));
    EXPECT_EQ(view->GetGuideLines(), 3);
    EXPECT_EQ(view->GetMode(), GraphicalView::InputMode::None);
    view->Refresh();
    EXPECT_EQ(view->GetMode(), GraphicalView::InputMode::Select);
    EXPECT_EQ(view->GetGuideLines(), 0);
}

TEST_F(GraphicalViewTest, TheDebugToolTipShowsThePointerInViewSceneAndAxisTerms)
{
    auto view = MakeSceneView();
    view->SetHorizontalAxis(new TestAxis(*view, 2.0));
    SceneWidget& scene = view->GetSceneWidget();
    const QPoint pixel = PixelOf(*view, QPointF(50.0, 25.0));
    QTest::mouseMove(&scene, pixel);
    EXPECT_EQ(view->toolTip(), QString());

    // A setting for the whole process, switched off again straight after the moves and before the
    // checks, so a failing check cannot leave it on.
    SetShowGraphicsDebugTooltip(true);
    // The pointer already rests on the target pixel, so it is moved aside and back to make sure
    // that a change of position ends there.
    QTest::mouseMove(&scene, pixel + QPoint(1, 0));
    QTest::mouseMove(&scene, pixel);
    SetShowGraphicsDebugTooltip(false);
    // Mapped back from the pixel instead of reusing (50, 25), because a pixel is a whole number
    // and its scene point may differ slightly from the one asked for.
    const QPointF point = scene.MapToScene(pixel);
    // The new horizontal axis doubles its coordinate.
    EXPECT_EQ(view->toolTip(), QStringLiteral("View: (%1,%2)\nScene: (%3,%4)\nAxis: (%5,%6)")
                                   .arg(pixel.x())
                                   .arg(pixel.y())
                                   .arg(point.x())
                                   .arg(point.y())
                                   .arg(QVariant(point.x() * 2.0).toString(),
                                        view->FromAxisCoordinate(Qt::Vertical, point.y()).toString()));

    // Switched off, the next move empties it.
    QTest::mouseMove(&scene, pixel + QPoint(1, 0));
    EXPECT_EQ(view->toolTip(), QString());
}

TEST_F(GraphicalViewTest, AxisConversionsFallBackWithoutAxis)
{
    auto view = std::make_unique<TestGraphicalView>(1);
    view->SetHorizontalAxis(new TestAxis(*view, 2.0));
    // The axis has a factor of 2, so value 10 lies at coordinate 5 and coordinate 5 gives 10
    // again. Without a vertical axis both directions return the number unchanged.
    EXPECT_EQ(view->ToAxisCoordinate(Qt::Horizontal, 10.0), 5.0);
    EXPECT_EQ(view->FromAxisCoordinate(Qt::Horizontal, 5.0).toDouble(), 10.0);
    EXPECT_EQ(view->ToAxisCoordinate(Qt::Vertical, 10.0), 10.0);
    EXPECT_EQ(view->FromAxisCoordinate(Qt::Vertical, 5.0).toDouble(), 5.0);
}

TEST_F(GraphicalViewTest, LegendIsRefilledOnEveryRefresh)
{
    auto view = MakeSceneView(5);
    ASSERT_NE(view->GetLegend(), nullptr);
    EXPECT_TRUE(view->GetLegend()->actions().isEmpty());
    // Assigning the entries does not touch the legend widget by itself. The refresh turns them
    // into actions, one per entry and in the same order.
    view->legend = {{QBrush(Qt::red), QStringLiteral("Cut")}, {QPen(Qt::blue, 2), QStringLiteral("Fill")}};
    view->Refresh();
    ASSERT_EQ(view->GetLegend()->actions().size(), 2);
    EXPECT_EQ(view->GetLegend()->actions()[1]->text(), QStringLiteral("Fill"));
    // The bottom bar makes room for the entries.
    QApplication::processEvents();
    // Layout changes arrive as posted events, so the width is settled only once these have been
    // processed.
    EXPECT_GE(view->GetLegend()->width(), view->GetLegend()->sizeHint().width());
}

// A hidden view is filled by a whole refresh, and after a commit once it is shown again.
TEST_F(GraphicalViewTest, AHiddenViewsLegendFollowsARefreshAndACommitOnceShown)
{
    auto view = MakeSceneView(5);
    view->hide();
    view->legend = {{QBrush(Qt::red), QStringLiteral("Cut")}};
    // A refresh without arguments fills the legend at once, even though the view is hidden.
    view->Refresh();
    ASSERT_EQ(view->GetLegend()->actions().size(), 1);
    view->legend = {{QBrush(Qt::red), QStringLiteral("Cut")}, {QPen(Qt::blue, 2), QStringLiteral("Fill")}};
    serialization::DiffStats changes;
    // Names one changed task, as a commit that touched it would, so that the refresh has a change
    // to react to.
    changes.changed.insert(m_tasks[0]->GetObjectId());
    view->Refresh(changes);
    // Showing the view brings in what the refresh with changes had left open, so the legend goes
    // from one entry to two.
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QApplication::processEvents();
    ASSERT_EQ(view->GetLegend()->actions().size(), 2);
    EXPECT_EQ(view->GetLegend()->actions()[1]->text(), QStringLiteral("Fill"));
}

}  // namespace
}  // namespace mw::gui

