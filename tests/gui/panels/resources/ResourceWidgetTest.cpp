/*
 * Drives the production rates table of a resource through two fixtures, one that edits the table
 * directly and one that clicks and types through the main window. The first puts materials and a
 * resource into a project, stores rates, edits cells by row and column, then compares the
 * resource, the shown cells and the newest history message. The second inserts a resource from the
 * ribbon and works in its modal object dialog, where a handler set up beforehand does the typing.
 * The domain keeps rates per second and the table shows them per hour, so a factor of 3600 lies
 * between stored and shown numbers.
 */
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "QuietMainWindow.h"
#include "domain/core/Exception.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "gui/document/Document.h"
#include "gui/foundation/ExceptionCodeTranslator.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/resources/ResourceWidget.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "panels/PanelTableTest.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

using test::Edit;
using test::Spin;

// Gives the tests one resource without rates and three materials. The names and units are picked
// for their edge cases: mixed case, numbers of different length, and a material with no unit.
class ResourceWidgetTest : public test::GuiTest {
protected:
    // The materials are created in an order that differs from the expected row order Clay, rock 9,
    // Rock 10. That order needs a comparison that ignores case and reads digits as numbers: byte
    // order would put "Rock 10" before "rock 9", and so would a plain comparison without case, as
    // '1' sorts before '9'.
    ResourceWidgetTest()
    {
        InTransaction([this] {
            m_rock = MakeMaterial("Rock 10", "m3");
            m_sand = MakeMaterial("rock 9", "t");
            m_clay = MakeMaterial("Clay", "");
            m_excavator = domain::AnnounceCreated(new domain::Resource(Project()));
            m_excavator->name.Set("Excavator");
        });
    }
    // Takes message boxes still waiting, so that one test's messages do not turn up in the next
    // test's list.
    ~ResourceWidgetTest() override { test::TakeMessageBoxes(); }

    // Opens no transaction of its own; call it inside InTransaction, as the constructor does.
    domain::Material* MakeMaterial(const std::string& name, const std::string& unit)
    {
        auto* material = domain::AnnounceCreated(new domain::Material(Project()));
        material->name.Set(name);
        material->unit.Set(unit);
        return material;
    }
    // The rate is per second, as the domain stores it. Each call is a transaction of its own, so
    // call it before noting the history head to compare with.
    void SetRate(domain::Resource& resource, const domain::Material* material, double rate)
    {
        InTransaction([&] { resource.SetProductionRate(material, rate); });
    }
    // Message of the newest history step. An unchanged result shows no new step only if that step
    // would carry another message.
    std::string Head() const { return History().GetHead().GetMessage(); }
    // Reads the rate column, 1, as a number with its unit. The value is optional, so the tests
    // unwrap it with value_or(0.0).
    static NumberItem Rate(const ResourceWidget& table, int row) { return table.GetValue<NumberItem>(row, 1, {}); }

    domain::Material* m_rock = nullptr;
    domain::Material* m_sand = nullptr;
    domain::Material* m_clay = nullptr;
    domain::Resource* m_excavator = nullptr;
};

TEST_F(ResourceWidgetTest, RatesAreShownPerHourByMaterialNameAndStoredPerSecond)
{
    // Per hour these are 0.05 * 3600 = 180 for Rock 10, 0.5 for rock 9 and 1 for Clay. The three
    // values differ, so a rate shown in the wrong row would be noticed.
    SetRate(*m_excavator, m_rock, 0.05);
    SetRate(*m_excavator, m_sand, 0.5 / 3600.0);
    SetRate(*m_excavator, m_clay, 1.0 / 3600.0);
    ResourceWidget table(*m_excavator, nullptr);
    Spin();
    // Three rates and the empty row at the end that takes a new material.
    ASSERT_EQ(table.GetRowCount(), 4);
    EXPECT_EQ(ToObject(table.GetData(0, 0)), m_clay);
    EXPECT_EQ(ToObject(table.GetData(1, 0)), m_sand);
    EXPECT_EQ(ToObject(table.GetData(2, 0)), m_rock);
    // Clay has no unit, which leaves just the "/h" part.
    EXPECT_EQ(Rate(table, 0).unit, QStringLiteral("/h"));
    EXPECT_EQ(Rate(table, 1).unit, QStringLiteral("t/h"));
    EXPECT_DOUBLE_EQ(Rate(table, 2).value.value_or(0.0), 180.0);
    EXPECT_EQ(Rate(table, 2).unit, QStringLiteral("m3/h"));

    // The edit is given per hour and stored per second: 90 / 3600 = 0.025.
    Edit(table, 2, 1, 90.0);
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_rock), 0.025);
    EXPECT_EQ(Head(), "Set unit price");
}

TEST_F(ResourceWidgetTest, TheEmptyRowTakesAMaterialAtOnePerHourButNoRateAlone)
{
    ResourceWidget table(*m_excavator, nullptr);
    Spin();
    const std::string head = Head();
    // The empty row has no material to attach a rate to, so the 5.0 is dropped: no step, no entry
    // and no further row.
    Edit(table, 0, 1, 5.0);
    EXPECT_EQ(Head(), head);
    EXPECT_TRUE(m_excavator->productionRates.Get().empty());
    EXPECT_EQ(table.GetRowCount(), 1);
    // Choosing a material creates the entry with 1 per hour, stored as 1 / 3600, and a fresh empty
    // row follows it.
    Edit(table, 0, 0, MakeObjectItemVariant(m_rock));
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_rock), 1.0 / 3600.0);
    EXPECT_EQ(Head(), "Set unit price");
    EXPECT_EQ(table.GetRowCount(), 2);
}

TEST_F(ResourceWidgetTest, AnotherMaterialInARowTakesOverItsRate)
{
    SetRate(*m_excavator, m_rock, 0.05);
    SetRate(*m_excavator, m_sand, 0.01);
    ResourceWidget table(*m_excavator, nullptr);
    Spin();
    // Row 1 is "Rock 10"; "rock 9" already has a rate and keeps one row only.
    Edit(table, 1, 0, MakeObjectItemVariant(m_sand));
    // A material without an entry reads as a rate of exactly zero.
    EXPECT_EQ(m_excavator->GetProductionRate(*m_rock), 0.0);
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_sand), 0.05);
    // The row of rock 9 and the empty row remain; the two materials' rows have become one.
    EXPECT_EQ(table.GetRowCount(), 2);
    // A single undo brings back both rates, so removing one entry and overwriting the other must
    // be one history step.
    Doc().Undo();
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_rock), 0.05);
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_sand), 0.01);
}

TEST_F(ResourceWidgetTest, ANegativeRateIsRefusedAsAWhole)
{
    SetRate(*m_excavator, m_rock, 0.05);
    ResourceWidget table(*m_excavator, nullptr);
    Spin();
    const std::string head = Head();
    Edit(table, 0, 1, -3.0);
    // Comparing the whole list checks that exactly one message came up, and taking it leaves none
    // for the destructor.
    EXPECT_EQ(test::TakeMessageBoxes(),
              QStringList{ExceptionCodeTranslator::GetString(domain::Exception(domain::ExceptionCode::NEGATIVE))});
    EXPECT_DOUBLE_EQ(m_excavator->GetProductionRate(*m_rock), 0.05);
    EXPECT_EQ(Head(), head);
    // The cell must return to the stored 0.05 * 3600 = 180 rather than keep the refused -3.
    EXPECT_DOUBLE_EQ(Rate(table, 0).value.value_or(0.0), 180.0);
}

TEST_F(ResourceWidgetTest, AGroupShowsItsMembersRatesUntilItsFirstEditMakesThemItsOwn)
{
    SetRate(*m_excavator, m_rock, 0.01);
    domain::Resource* group = nullptr;
    InTransaction([&] {
        group = domain::AnnounceCreated(new domain::Resource(Project()));
        // The group has no rates of its own and holds two units of the excavator, so its derived
        // rate of Rock is 0.01 * 2 = 0.02 per second, shown as 72 per hour.
        group->SetResourceUnits(m_excavator, 2.0);
    });
    ResourceWidget table(*group, nullptr);
    Spin();
    ASSERT_EQ(table.GetRowCount(), 2);
    EXPECT_DOUBLE_EQ(Rate(table, 0).value.value_or(0.0), 0.01 * 2 * 3600);

    // The derived rate moves to Clay, and the members' rate of Rock does not come back.
    Edit(table, 0, 0, MakeObjectItemVariant(m_clay));
    // GetStored gives the group's own entries without those derived from members, which is how the
    // test tells the two apart.
    const domain::Resource::ProductionRateMap own = group->productionRates.GetStored();
    EXPECT_EQ(own.size(), 1U);
    // The count check keeps at() from throwing when Clay is missing, so the test reports a failed
    // comparison instead.
    EXPECT_DOUBLE_EQ(own.count(m_clay) != 0 ? own.at(m_clay) : 0.0, 0.02);
    EXPECT_EQ(table.GetRowCount(), 2);

    // Deleting every row leaves no own rates: the members' rates show again. Both cells of
    // the row are selected, and its material is removed once: a second removal would find
    // the members' rates and make them the group's own.
    test::DeleteCells(table, {{0, 0}, {0, 1}});
    EXPECT_TRUE(group->productionRates.GetStored().empty());
    EXPECT_EQ(Head(), "Remove unit price");
    ASSERT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(ToObject(table.GetData(0, 0)), m_rock);
}

/// The program's window with a new project that has the materials Earth (m3) and Gravel (t),
/// as the user meets Insert > Resource and its Production rates.
class ProductionRatesTypedTest : public ::testing::Test {
protected:
    ProductionRatesTypedTest()
    {
        // Forgets the page index remembered for the resource dialog, so the starting page does not
        // depend on earlier runs. It has to happen before a test opens the dialog.
        QSettings().remove(GetClassIdentifier(domain::Resource::GetStaticClassId()) +
                           QStringLiteral("ObjectDialog/currentIndex"));
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            for (auto [material, name, unit] : {std::tuple{&m_earth, "Earth", "m3"}, {&m_gravel, "Gravel", "t"}}) {
                *material = domain::AnnounceCreated(new domain::Material(project));
                (*material)->name.Set(name);
                (*material)->unit.Set(unit);
            }
        });
        QApplication::setActiveWindow(m_window.get());
        m_window->resize(1200, 800);
        m_window->show();
        // Type and Press send keys to the native window handle, so the window has to be on screen
        // before a test begins.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~ProductionRatesTypedTest() override
    {
        test::TakeMessageBoxes();
        test::CloseQuietMainWindow(m_window);
    }

    /// Clicks the ribbon tab of that object name, then the command's button on it.
    void ClickCommand(const char* tabName, const char* id)
    {
        test::ShowRibbonTab(*m_window, QString::fromUtf8(tabName));
        QToolButton* button = test::FindCommandButton(*m_window, QString::fromUtf8(id));
        // A fatal assertion leaves just this helper and the test body runs on. For the Properties
        // command, the check of answerer.answered then stops the test.
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    /// Keys as the keyboard gives them to the window: to its pop-up while one is open.
    static void Type(QWidget& window, const QString& text)
    {
        // toLatin1 turns a character outside Latin-1 into a null character, so pass Latin-1 text
        // only.
        for (const QChar c : text) {
            QTest::keyClick(window.windowHandle(), c.toLatin1());
        }
    }
    static void Press(QWidget& window, Qt::Key key) { QTest::keyClick(window.windowHandle(), key); }

    // The object dialog as the program's start installs it.
    test::ScopedDialogHooks m_hooks;
    // Declared after m_hooks, so the hooks are in place before the window is built and are
    // destroyed after it.
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    domain::Material* m_earth = nullptr;
    domain::Material* m_gravel = nullptr;
};

TEST_F(ProductionRatesTypedTest, ATypedMaterialNameIsTheChoiceAndItsRateIsKept)
{
    ClickCommand("insert", "InsertResource");
    QApplication::processEvents();
    // The explorer shows the new resource selected; the user clicks it there.
    auto* explorer = dynamic_cast<ProjectView*>(
        dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"))->GetWidget());
    ASSERT_NE(explorer, nullptr);
    QTreeWidget& tree = *explorer->GetTree();
    ASSERT_NE(tree.currentItem(), nullptr);
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the tree itself.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(tree.currentItem()).center());
    QApplication::processEvents();
    const std::vector<domain::Resource*> resources = m_window->GetDocument()->GetProject()->GetResources();
    ASSERT_EQ(resources.size(), 1U);
    domain::Resource& resource = *resources.front();

    struct Case {
        const char* what;
        /// Typed into the Material cell of the empty row, then Tab.
        QString name;
        /// Typed into the rate cell that Tab reaches, then Enter; nothing when empty.
        QString rate;
        /// The message that refuses the name; empty when it is taken.
        QString refusal;
    };
    // The cases build on each other, as they edit the same resource: Earth gets 50, then Gravel
    // gets 20, and the refused "Rock" must leave both as they are. Reordering them breaks the
    // expected values below.
    const Case cases[] = {
        {"Earth, Tab, 50, Enter", QStringLiteral("Earth"), QStringLiteral("50"), QString()},
        {"a name in other case", QStringLiteral("gravel"), QStringLiteral("20"), QString()},
        {"a name of no material", QStringLiteral("Rock"), QString(), QStringLiteral("\"Rock\" is not in the list.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList refusals;
        QStringList shown;
        // Must exist before the Properties click, because it operates the dialog while that is
        // open. Modals that are not an ObjectDialog are declined with false. The lambda returns a
        // value, which rules out the ASSERT macros, so it uses EXPECT and checks the pointer
        // itself.
        test::ModalAnswerer answerer([&](QWidget& modal) {
            auto* dialog = dynamic_cast<ObjectDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            QTabWidget& pages = *dialog->GetTabWidget();
            int page = 0;
            while (page < pages.count() && pages.tabText(page) != QStringLiteral("Production rates")) {
                ++page;
            }
            EXPECT_LT(page, pages.count());
            QTest::mouseClick(pages.tabBar(), Qt::LeftButton, Qt::NoModifier, pages.tabBar()->tabRect(page).center());
            test::Spin();
            auto* table = dialog->findChild<ResourceWidget*>();
            EXPECT_NE(table, nullptr);
            if (table != nullptr) {
                // The last row is the empty one, whose index grows from 0 to 1 to 2 as the cases
                // add rates.
                const int row = table->GetRowCount() - 1;
                const QModelIndex cell = table->GetModel().index(row, 0);
                // A double click's first press, then its second.
                QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(cell).center());
                test::DoubleClick(table->viewport(), table->visualRect(cell).center());
                // The cell editor may open with a delay, so wait up to a second for it; keys sent
                // earlier would not reach it.
                EXPECT_TRUE(QTest::qWaitFor([&] { return table->indexWidget(cell) != nullptr; }, 1000));
                Type(*dialog, c.name);
                Press(*dialog, Qt::Key_Tab);
                test::Spin();
                // Taken before a rate is typed, so the list holds what the name alone caused.
                refusals = test::TakeMessageBoxes();
                if (!c.rate.isEmpty()) {
                    EXPECT_EQ(table->currentIndex().column(), 1);
                    Type(*dialog, c.rate);
                    Press(*dialog, Qt::Key_Return);
                    test::Spin();
                }
                // Gathers the rows as text for the trace below, which is printed when a check
                // fails.
                for (int i = 0; i < table->GetRowCount(); ++i) {
                    shown << table->GetModel().index(i, 0).data().toString() + u' ' +
                                 table->GetModel().index(i, 1).data().toString();
                }
                if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                    dialog->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/production-rates-%1.png").arg(c.name));
                }
            }
            // Clicked even when the table was not found, so that the dialog does not stay open and
            // block the test.
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        ClickCommand("home", "Properties");
        ASSERT_EQ(answerer.answered, 1);
        EXPECT_EQ(refusals, c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        SCOPED_TRACE(shown.join(QStringLiteral(" | ")).toStdString());
        EXPECT_DOUBLE_EQ(resource.GetProductionRate(*m_earth) * 3600.0, 50.0);
        // Gravel has no rate until the second case sets it, then keeps 20 through the third.
        EXPECT_DOUBLE_EQ(resource.GetProductionRate(*m_gravel) * 3600.0, c.name == QStringLiteral("Earth") ? 0.0 : 20.0);
        EXPECT_EQ(resource.productionRates.Get().size(), c.name == QStringLiteral("Earth") ? 1U : 2U);
    }
}

}  // namespace
}  // namespace mw::gui
