#include <memory>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/DebugOptions.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "ribbon/Ribbon.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

using domain::test::Create;

ribbon::RibbonTab* FindTab(const MainWindow& window, const char* name)
{
    return window.findChild<ribbon::RibbonTab*>(QString::fromUtf8(name));
}

QCheckBox* FindCheckBox(const ribbon::RibbonTab& tab, const QString& text)
{
    for (QCheckBox* box : tab.findChildren<QCheckBox*>()) {
        if (box->text() == text) {
            return box;
        }
    }
    return nullptr;
}

/// A main window of a developer build, with a new document holding one haul between two
/// tasks on a road with geometry.
class DebugTabTest : public ::testing::Test {
protected:
    DebugTabTest()
    {
        m_window->NewDocument();
        Document& document = *m_window->GetDocument();
        domain::Project& project = *document.GetProject();
        Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
        auto& road = Create<domain::Location>(project);
        road.SetCenterlinePoint(0.0, 0.0, 0.0);
        road.SetCenterlinePoint(1000.0, 1000.0, 0.0);
        auto& earth = Create<domain::Material>(project);
        auto& fill = Create<domain::Material>(project);
        fill.AddOrUpdateSource(earth, 1.0);
        auto& cut = Create<domain::Task>(*project.rootTask(), &earth, &road, 0.0, 200.0, 100.0);
        auto& target = Create<domain::Task>(*project.rootTask(), &fill, &road, 600.0, 800.0, 100.0);
        Create<domain::Haul>(cut, 0.0, 100.0, 200.0, target, 600.0, 700.0, 800.0, 10.0, earth, nullptr, 0.0,
                             domain::Route{}, date::Date(), date::Date(), false);
        transaction.Commit(QStringLiteral("test"));
    }
    ~DebugTabTest() override
    {
        SetShowBoundingBoxes(false);
        SetShowGraphicsDebugTooltip(false);
        test::DropPendingFileDialogAnswers();
        if (m_window) {
            test::CloseQuietMainWindow(m_window);
        }
        GetPreferences() = Preferences();
    }
    void ExportTo(const QString& path)
    {
        test::AnswerNextFileDialog([path](QFileDialog& dialog) { test::ChooseFile(dialog, path); });
        QAction* action = ActionManager::GetInstance()->GetAction(QStringLiteral("ExportHauls3D"));
        ASSERT_NE(action, nullptr);
        action->trigger();
    }

    /// The quiet window of the window tests, as a developer build makes it.
    static std::unique_ptr<MainWindow> MakeDebugWindow()
    {
        StartOptions options;
        options.noDialog = true;
        options.noUpdate = true;
        options.noConfirm = true;
        options.debug = true;
        return std::make_unique<MainWindow>(options);
    }

    std::unique_ptr<MainWindow> m_window = MakeDebugWindow();
    QTemporaryDir m_folder;
};

TEST_F(DebugTabTest, OnlyADeveloperBuildsWindowHasTheTab)
{
    ribbon::RibbonTab* tab = FindTab(*m_window, "debug");
    ASSERT_NE(tab, nullptr);
    auto* ribbon = m_window->findChild<ribbon::Ribbon*>();
    EXPECT_EQ(ribbon->tabText(ribbon->indexOf(tab)), QStringLiteral("Debug"));
    EXPECT_NE(tab->findChild<QWidget*>(QStringLiteral("drawing")), nullptr);
    EXPECT_NE(tab->findChild<QWidget*>(QStringLiteral("hacks")), nullptr);

    test::CloseQuietMainWindow(m_window);
    std::unique_ptr<MainWindow> plain = test::MakeQuietMainWindow();
    EXPECT_EQ(FindTab(*plain, "debug"), nullptr);
    test::CloseQuietMainWindow(plain);
}

TEST_F(DebugTabTest, TheDrawingCheckBoxesSetTheirFlags)
{
    ribbon::RibbonTab* tab = FindTab(*m_window, "debug");
    ASSERT_NE(tab, nullptr);
    struct Case {
        const char* text;
        bool (*get)();
    };
    for (const Case& c : {Case{"Show bounding boxes", &IsShowBoundingBoxes},
                          Case{"Show graphics debug tooltip", &IsShowGraphicsDebugTooltip}}) {
        QCheckBox* box = FindCheckBox(*tab, QString::fromUtf8(c.text));
        ASSERT_NE(box, nullptr) << c.text;
        EXPECT_FALSE(c.get()) << c.text;
        box->click();
        EXPECT_TRUE(c.get()) << c.text;
        box->click();
        EXPECT_FALSE(c.get()) << c.text;
    }
}

TEST_F(DebugTabTest, ExportHaulsWritesTheChosenFile)
{
    const QString path = m_folder.filePath(QStringLiteral("hauls.xyz"));
    ExportTo(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), 100);
    EXPECT_EQ(test::TakeMessageBoxTexts(*m_window), std::vector<QString>{});
}

}  // namespace
}  // namespace mw::gui
