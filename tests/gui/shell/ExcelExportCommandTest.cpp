#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "dock/DockWidget.h"
#include "domain/core/Exception.h"
#include "gui/document/Document.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/Preferences.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/shell/ViewFactories.h"
#include "presentation/views/GanttViewSettings.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

/// A graphical view whose export fails as it is told.
class FailingExportView : public GraphicalView {
public:
    FailingExportView(DocumentViewManager& manager, const ViewIdType& id) : GraphicalView(manager, id, SceneFeature) {}

    const presentation::ViewSettings* GetViewSettings() const override { return nullptr; }
    presentation::ViewSettings* GetViewSettings() override { return nullptr; }
    QString MakePositionIndicatorText(const QPointF&) const override { return QString(); }
    void OnExportToExcel() override
    {
        ++exports;
        failure();
    }

    std::function<void()> failure;
    int exports = 0;

protected:
    void UpdateScene(QGraphicsScene&) override {}
};

class ExcelExportCommandTest : public ::testing::Test {
protected:
    ExcelExportCommandTest()
    {
        m_window = test::MakeQuietMainWindow();
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
        const ClassIdType kind = presentation::GanttViewSettings::GetStaticClassId();
        SetGenericViewFactory(kind, [kind](DocumentViewManager& manager) -> DocumentView* {
            return new FailingExportView(manager, kind);
        });
        dock::DockWidget* dockWidget = m_window->NewView(kind);
        SetGenericViewFactory(kind, {});
        m_view = dockWidget != nullptr ? dynamic_cast<FailingExportView*>(dockWidget->GetWidget()) : nullptr;
    }
    ~ExcelExportCommandTest() override
    {
        m_window->SetCurrentView(nullptr);
        m_window.reset();
        for (const char* name : {"Document", "Object", "View", "Grid", "DocumentView", "GraphicalView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        GetPreferences() = Preferences();
    }

    std::unique_ptr<MainWindow> m_window;
    FailingExportView* m_view = nullptr;
};

TEST_F(ExcelExportCommandTest, FailuresAreShownUnderTheCommandsTextAndNeverLeaveIt)
{
    ASSERT_NE(m_view, nullptr);
    ASSERT_EQ(m_window->GetActiveGraphicalView(), m_view);
    struct Case {
        const char* what;
        std::function<void()> failure;
        std::vector<QString> shown;
        const char* logged;
    };
    const Case cases[] = {
        {"standard", [] { throw std::runtime_error("basic_ios::clear"); }, {QStringLiteral("Unable to export Excel file")},
         "Unable to export Excel file: "},
        {"program", [] { throw Exception(QStringLiteral("The workbook is open elsewhere.")); },
         {QStringLiteral("The workbook is open elsewhere.")}, "mw::gui::Exception: The workbook is open elsewhere."},
        {"cancelled", [] { throw utils::UserCancelledException(); }, {}, nullptr},
        {"none", [] {}, {}, nullptr},
    };
    QAction* action = ActionManager::GetInstance()->GetAction(QStringLiteral("ExportToExcel"));
    ASSERT_NE(action, nullptr);
    for (const Case& c : cases) {
        m_view->failure = c.failure;
        utils::LogCapture log;
        action->setEnabled(true);
        EXPECT_NO_THROW(action->trigger()) << c.what;
        EXPECT_EQ(test::TakeMessageBoxTexts(*m_window), c.shown) << c.what;
        if (c.logged != nullptr) {
            EXPECT_NE(log.GetText().find(c.logged), std::string::npos) << c.what << ": " << log.GetText();
        }
    }
    EXPECT_EQ(m_view->exports, static_cast<int>(std::size(cases)));
}

}  // namespace
}  // namespace mw::gui
