#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalDialogWatcher.h"
#include "TestGraphicalView.h"
#include "gui/graphics/BasicInputHandlers.h"
#include "gui/panels/tasks/SplitByStationDialog.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {
namespace {

using Mode = GraphicalView::InputMode;

/// A view that offers the split mode, as the mass-haul and time-location views do.
class SplitView : public test::TestGraphicalView {
public:
    SplitView() : TestGraphicalView(1) {}

    bool IsModeAvailable(InputMode mode) const override
    {
        return mode == InputMode::Split || TestGraphicalView::IsModeAvailable(mode);
    }
};

class SplitInputHandlerTest : public test::GuiTest {
    /// The dialogs that the views and their items open, as in the program.
    test::ScopedDialogHooks m_dialogHooks;

protected:
    SplitInputHandlerTest()
    {
        m_view.resize(400, 300);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.Refresh();
        Scene().SetMaximumRect(QRectF(-1000.0, -1000.0, 2000.0, 2000.0));
        Scene().SetViewRect(QRectF(0.0, 0.0, 100.0, 100.0));
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }

    SplitView m_view;
};

// The station under the release is checked with a time-location view's axis, beside the
// dialog's own tests.
TEST_F(SplitInputHandlerTest, EachReleaseOpensTheDialogOverTheViewUntilEscape)
{
    m_view.SetMode(Mode::Split);
    ASSERT_EQ(m_view.GetMode(), Mode::Split);
    InputHandler* handler = m_view.GetInputHandler();
    EXPECT_EQ(handler->GetCursor()->shape(), Qt::CrossCursor);
    // The cross cursor shows both guide lines where both axes exist; a view without axes has none.
    EXPECT_EQ(m_view.GetGuideLines(), 0);

    std::vector<QWidget*> parents;
    test::ModalDialogWatcher<SplitByStationDialog> watcher(
        [&](SplitByStationDialog& dialog) { parents.push_back(dialog.parentWidget()); },
        QStringLiteral("split-by-station.png"));
    for (const QPoint& pixel : {Scene().MapFromScene(QPointF(25.0, 50.0)), Scene().MapFromScene(QPointF(70.0, 10.0))}) {
        QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, pixel);
        EXPECT_EQ(m_view.GetInputHandler(), handler);
    }
    EXPECT_EQ(parents, (std::vector<QWidget*>{&m_view, &m_view}));

    // Other keys keep the mode; Escape ends it.
    QTest::keyClick(&Scene(), Qt::Key_A);
    EXPECT_EQ(m_view.GetMode(), Mode::Split);
    QTest::keyClick(&Scene(), Qt::Key_Escape);
    EXPECT_EQ(m_view.GetMode(), Mode::Select);
    EXPECT_EQ(watcher.count, 2);
}

TEST_F(SplitInputHandlerTest, ViewsWithoutTheSplitModeIgnoreIt)
{
    test::TestGraphicalView plain(1);
    InputHandler* select = plain.GetInputHandler();
    plain.SetMode(Mode::Split);
    EXPECT_EQ(plain.GetInputHandler(), select);
    EXPECT_EQ(plain.GetMode(), Mode::Select);
}

}  // namespace
}  // namespace mw::gui
