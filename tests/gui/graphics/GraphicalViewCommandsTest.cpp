/*
 * Exercises the commands of a graphical view on three rectangles: switching input modes, keeping
 * the mode actions in step, reordering layers, hiding, locking, zooming and cancelling an insert.
 * The fixture shows a scene-only view and creates the rectangles in its view settings inside one
 * transaction, then refreshes so that they get items. Tests select objects, run a command and read
 * the result back from the view, the settings or the actions. Where undo is involved, objects are
 * looked up again by id, because the stored pointers may no longer be valid.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "gui/document/Document.h"
#include "gui/graphics/BasicInputHandlers.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/Rectangle.h"

namespace mw::gui {
namespace {

using Mode = GraphicalView::InputMode;
using test::TestGraphicalView;

using test::CheckText;

class GraphicalViewCommandsTest : public test::GuiTest {
protected:
    GraphicalViewCommandsTest()
    {
        // A square view, sized before it is shown, suits the square rects that the zoom test fits
        // into it.
        m_view.resize(400, 400);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        InTransaction([&] {
            for (int i = 0; i < 3; ++i) {
                auto* rectangle = new presentation::Rectangle(0, 0, 1, 1, Settings());
                // Creation is announced by hand after construction, still inside the transaction
                // that adds the object.
                rectangle->NotifyCreated();
                m_rectangles.push_back(rectangle);
            }
        });
        m_view.Refresh();
    }

    presentation::ViewSettings& Settings() { return *m_view.GetViewSettings(); }
    // Runs from back to front and holds a null entry for the view's own drawing, so callers must
    // expect null among the rectangles.
    std::vector<domain::Object*> Layers() { return Settings().graphicsObjects(); }

    // The argument is a set of feature bits: 1 gives a scene, 2 a grid and 4 a legend, so this
    // view has only a scene.
    TestGraphicalView m_view{1};
    std::vector<domain::Object*> m_rectangles;
};

TEST_F(GraphicalViewCommandsTest, SetModeSkipsUnofferedAndCurrentModes)
{
    // The handler's address is the witness: a SetMode that is skipped must leave the very same
    // handler in place.
    InputHandler* select = m_view.GetInputHandler();
    m_view.SetMode(Mode::Select);
    EXPECT_EQ(m_view.GetInputHandler(), select);
    m_view.SetMode(Mode::Split);
    EXPECT_EQ(m_view.GetInputHandler(), select);
    // Count and None are not modes a caller may ask for, so they trip a check instead of being
    // skipped like Split. CheckText gives the text of the failed condition, here the literal
    // false.
    EXPECT_EQ(CheckText([&] { m_view.SetMode(Mode::Count); }), "false");
    EXPECT_EQ(CheckText([&] { m_view.SetMode(Mode::None); }), "false");
    EXPECT_EQ(CheckText([&] { (void)m_view.IsModeAvailable(Mode::Count); }), "false");
    TestGraphicalView grid(2);
    EXPECT_FALSE(grid.IsModeAvailable(Mode::Select));
}

TEST_F(GraphicalViewCommandsTest, ModeActionsFollowTheActiveView)
{
    // Registers only the actions that are not there yet, so the test runs with or without the
    // window's own. The unique pointers keep the added ones alive while the view uses them.
    std::vector<std::unique_ptr<QAction>> owned;
    const char* ids[] = {"SelectMode", "ZoomMode", "PanMode", "SplitMode"};
    for (const char* id : ids) {
        if (ActionManager::GetInstance()->GetAction(QString::fromLatin1(id)) == nullptr) {
            owned.push_back(std::make_unique<QAction>(QString::fromLatin1(id)));
            // Only a checkable action can be checked, and the assertions below read that state.
            owned.back()->setCheckable(true);
            ActionManager::GetInstance()->Register(QString::fromLatin1(id), owned.back().get(), QStringLiteral("Global"));
        }
    }
    Window().SetCurrentView(&m_view);
    m_view.OnActivated();
    m_view.SetMode(Mode::Zoom);
    EXPECT_TRUE(m_view.GetActionForMode(Mode::Zoom)->isChecked());
    EXPECT_FALSE(m_view.GetActionForMode(Mode::Select)->isChecked());
    // A view with only a scene does not offer Split, so its action stays disabled even while the
    // view is active.
    EXPECT_FALSE(m_view.GetActionForMode(Mode::Split)->isEnabled());
    m_view.OnDeactivated();
    for (Mode mode : {Mode::Select, Mode::Zoom, Mode::Pan, Mode::Split}) {
        EXPECT_FALSE(m_view.GetActionForMode(mode)->isChecked());
        EXPECT_FALSE(m_view.GetActionForMode(mode)->isEnabled());
    }
    // The view is a member of the fixture and is about to be destroyed, so the window has to let
    // go of it first.
    Window().SetCurrentView(nullptr);
}

TEST_F(GraphicalViewCommandsTest, ZOrderMovesSelectedLayersAndUndoes)
{
    // Undo may bring objects back under new addresses: compare by id.
    std::vector<ObjectIdType> ids;
    for (domain::Object* rectangle : m_rectangles) {
        ids.push_back(rectangle->GetObjectId());
    }
    // Turns the layer list into comparable values, with a default id standing for the null entry.
    const auto layerIds = [&] {
        std::vector<ObjectIdType> result;
        for (const domain::Object* layer : Layers()) {
            result.push_back(layer == nullptr ? ObjectIdType() : layer->GetObjectId());
        }
        return result;
    };
    const std::vector<ObjectIdType> start = layerIds();
    ASSERT_EQ(start, (std::vector<ObjectIdType>{ObjectIdType(), ids[0], ids[1], ids[2]}));
    struct Case {
        // A member pointer lets one loop run all four commands.
        void (GraphicalView::*command)();
        int selected;
        std::vector<int> expected;  // indices into ids, -1 for the view's own entry
    };
    // At the ends of the list nothing moves and no step is made.
    m_view.SetSelection({m_rectangles[2]});
    m_view.BringForward();
    EXPECT_EQ(layerIds(), start);
    m_view.SetSelection({m_rectangles[0]});
    // The back lies behind the view's own entry, so rectangle 0 moves from second place to first.
    m_view.SendToBack();
    const std::vector<ObjectIdType> back{ids[0], ObjectIdType(), ids[1], ids[2]};
    EXPECT_EQ(layerIds(), back);
    m_view.SendBackward();
    EXPECT_EQ(layerIds(), back);
    // One undo must be enough. Had the SendBackward above recorded an empty step, this would undo
    // that step and leave the order at back.
    Doc().Undo();
    ASSERT_EQ(layerIds(), start);

    // Each case starts from {-1, 0, 1, 2}. BringForward on 1 swaps it with 2 and gives {-1, 0, 2,
    // 1}, while SendToBack on 1 moves it past everything and gives {1, -1, 0, 2}.
    const Case cases[] = {
        {&GraphicalView::BringForward, 1, {-1, 0, 2, 1}},
        {&GraphicalView::SendBackward, 0, {0, -1, 1, 2}},
        {&GraphicalView::SendToBack, 1, {1, -1, 0, 2}},
        {&GraphicalView::BringToFront, 0, {-1, 1, 2, 0}},
    };
    for (const Case& c : cases) {
        m_view.SetSelection({FindObject(ids[c.selected])});
        (m_view.*c.command)();
        std::vector<ObjectIdType> expected;
        for (int i : c.expected) {
            expected.push_back(i < 0 ? ObjectIdType() : ids[i]);
        }
        EXPECT_EQ(layerIds(), expected);
        Doc().Undo();
        EXPECT_EQ(layerIds(), start);
    }
}

TEST_F(GraphicalViewCommandsTest, HiddenObjectsLoseTheirItemsUntilShown)
{
    m_view.SetSelection({m_rectangles[1]});
    m_view.HideSelected();
    // The item is checked only after a refresh, which rebuilds the items from the current
    // visibility.
    m_view.Refresh();
    EXPECT_EQ(m_view.GetObjectItem(m_rectangles[1]), nullptr);
    EXPECT_NE(m_view.GetObjectItem(m_rectangles[0]), nullptr);
    m_view.SetObjectsVisible({m_rectangles[1]}, true);
    m_view.Refresh();
    EXPECT_NE(m_view.GetObjectItem(m_rectangles[1]), nullptr);
    m_view.SetSelection({m_rectangles[0]});
    // The id is taken before the change, so the object can be found again both after locking and
    // after the undo.
    const ObjectIdType id = m_rectangles[0]->GetObjectId();
    m_view.LockSelected();
    EXPECT_TRUE(dynamic_cast<presentation::Rectangle&>(*FindObject(id)).locked());
    Doc().Undo();
    EXPECT_FALSE(dynamic_cast<presentation::Rectangle&>(*FindObject(id)).locked());
}

TEST_F(GraphicalViewCommandsTest, ZoomToSelectionFitsWithAMargin)
{
    SceneWidget& scene = m_view.GetSceneWidget();
    // Wide limits leave room around the rects used below, which all lie between 0 and 100.
    scene.SetMaximumRect(QRectF(-1000.0, -1000.0, 2000.0, 2000.0));
    m_view.items.emplace_back(m_rectangles[0], QRectF(20.0, 30.0, 10.0, 10.0));
    m_view.items.emplace_back(m_rectangles[1], QRectF(40.0, 30.0, 0.0, 0.0));
    // The drawn rectangles' own items cover the same rects.
    InTransaction([&] {
        for (auto [object, corners] : {std::pair(m_rectangles[0], QRectF(20.0, 30.0, 10.0, 10.0)),
                                       std::pair(m_rectangles[1], QRectF(40.0, 30.0, 0.0, 0.0))}) {
            auto* rectangle = static_cast<presentation::Rectangle*>(object);
            // QRectF::right() is left plus width, without the minus one of QRect, so the first
            // rectangle runs from x 20 to 30.
            rectangle->x1.Set(corners.left());
            rectangle->y1.Set(corners.top());
            rectangle->x2.Set(corners.right());
            rectangle->y2.Set(corners.bottom());
        }
    });
    m_view.Refresh();
    scene.SetViewRect(QRectF(0.0, 0.0, 100.0, 100.0));
    // A point-like item alone changes nothing.
    m_view.SetSelection({m_rectangles[1]});
    m_view.ZoomToSelection();
    EXPECT_EQ(scene.GetViewRect(), QRectF(0.0, 0.0, 100.0, 100.0));
    m_view.SetSelection({m_rectangles[0]});
    m_view.ZoomToSelection();
    const QRectF bounds(20.0, 30.0, 10.0, 10.0);
    // The fitted width of 10 grows by the margin factor 1.3 to 13.
    EXPECT_NEAR(scene.GetViewRect().width(), bounds.width() * 1.3, 1e-9);
    // The margin step zooms about the scene point under the centre pixel.
    EXPECT_NEAR(scene.GetViewRect().center().x(), bounds.center().x(), 0.05);
    m_view.ZoomToExtents();
    EXPECT_EQ(scene.GetViewRect(), scene.GetSceneRect());
    m_view.Zoom(2.0);
    EXPECT_NEAR(scene.GetZoom(), 2.0, 1e-9);
    EXPECT_NEAR(scene.GetViewRect().center().x(), 50.0, 1e-9);
}

TEST_F(GraphicalViewCommandsTest, CancelInsertReturnsToSelection)
{
    // Starts from another mode, so that the return to Select can be seen. The test begins no
    // insert, and the cancel still reports true.
    m_view.SetMode(Mode::Zoom);
    EXPECT_TRUE(m_view.CancelInsertObject(ClassIdType()));
    EXPECT_EQ(m_view.GetMode(), Mode::Select);
}

}  // namespace
}  // namespace mw::gui
