/*
 * Exercises the wizard page on which the user picks what to take over from a source project, under
 * which name, and into which object of the open project. Each test fills a source project in its
 * own state manager, enters the page, then reads and edits tree rows through item calls such as
 * setCheckState() and setData(). The page is built on first use, so source objects can be added
 * before it. Results are read from the tree, from the page's importer, or from the open project
 * after validatePage() has run in a transaction.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "common/TransactionTestUtils.h"
#include "GuiTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/dialogs/import/ImportMappingPage.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/widgets/DateTimeEdit.h"
#include "importexport/projects/TavrikProjectImporter.h"
#include "presentation/views/Settings.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace mw::gui {
namespace {

/// The page over a private source project in a state manager of its own, as the
/// import wizard builds it, beside the main window's open project.
class ImportMappingPageTest : public test::GuiTest {
protected:
    // Commits in the source's own manager, which is separate from the one behind InTransaction().
    // The action's result is passed through, so helpers can return the object they made.
    template <class F>
    decltype(auto) InSource(F&& action)
    {
        return mw::test::CommitInTransaction(*m_manager, std::forward<F>(action));
    }
    ImportMappingPageTest()
        : m_manager(std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 1))
    {
        // The project comes first because its Settings are made with it as their parent.
        InSource([&] {
            m_source = domain::AnnounceCreated(new domain::Project(*m_manager));
            domain::AnnounceCreated(new presentation::Settings(*m_source));
        });
    }
    ~ImportMappingPageTest() override
    {
        // The page works on *m_source, which was made in the manager, so the page has to go before
        // the manager does.
        m_page.reset();
        m_manager.reset();
    }

    // Needs an open transaction on the parent's manager. Callers wrap it in InSource() for the
    // source project and in InTransaction() for the open one.
    template <class T, class P>
    T* Named(P& parent, const std::string& name)
    {
        auto* object = domain::AnnounceCreated(new T(parent));
        object->name.Set(name);
        return object;
    }
    domain::Location* SourceLocation(const std::string& name)
    {
        return InSource([&] { return Named<domain::Location>(*m_source, name); });
    }
    domain::Material* SourceMaterial(const std::string& name)
    {
        return InSource([&] {
            // The unit shows up behind the quantities in the tree, as in "1000 m3".
            auto* material = Named<domain::Material>(*m_source, name);
            material->unit.Set("m3");
            return material;
        });
    }
    /// 10 units per station over [from, to).
    domain::Task* SourceTask(const std::string& name, domain::Location* location, domain::Material* material,
                             double from = 0, double to = 100)
    {
        return InSource([&] {
            domain::QuantityIntervalMap intervals;
            // The third argument is the amount over the whole interval, not per station: 200 to
            // 250 gives 10 * 50 = 500.
            intervals += domain::Task::MakeMapValue(from, to, 10 * (to - from));
            auto* task =
                domain::AnnounceCreated(new domain::Task(*m_source->rootTask(), material, location, intervals));
            task->name.Set(name);
            return task;
        });
    }

    // Builds the page on the first call and hands out the same one afterwards. After
    // m_page.reset() the next call makes a new page over the same source, which is how tests check
    // what is remembered.
    ImportMappingPage& Page()
    {
        if (!m_page) {
            m_page = std::make_unique<ImportMappingPage>(*m_source, nullptr);
        }
        return *m_page;
    }
    // Does by hand what QWizard does when a page is entered, since there is no wizard around the
    // page here.
    ImportMappingPage& Entered()
    {
        Page().initializePage();
        return *m_page;
    }

    // Searches class rows and object rows alike and returns the first match, so a test needs names
    // that differ across classes too. A miss is recorded as a failure and gives null.
    QTreeWidgetItem* Row(const QString& text)
    {
        for (QTreeWidgetItemIterator it(&Page().GetTree()); *it != nullptr; ++it) {
            if ((*it)->text(0) == text) {
                return *it;
            }
        }
        ADD_FAILURE() << "no row " << text.toStdString();
        return nullptr;
    }
    QStringList ClassRows()
    {
        QStringList texts;
        for (int i = 0; i < Page().GetTree().topLevelItemCount(); ++i) {
            texts << Page().GetTree().topLevelItem(i)->text(0);
        }
        return texts;
    }
    // A partially checked row counts as unchecked here.
    static bool IsChecked(const QTreeWidgetItem* row) { return row->checkState(0) == Qt::Checked; }
    static bool IsEnabled(const QTreeWidgetItem* row) { return row->flags().testFlag(Qt::ItemIsEnabled); }
    /// The target column's object reference; nullopt when the cell is empty.
    static std::optional<serialization::ObjectIdType> Target(const QTreeWidgetItem* row)
    {
        const QVariant value = row->data(ImportMappingPage::TARGET, Qt::EditRole);
        // An empty cell must be told apart from a default id, which is a value of its own.
        if (!value.canConvert<ObjectItem>() || !value.isValid()) {
            return std::nullopt;
        }
        // A default id stands for an object that will be newly made, as for a material whose name
        // the open project lacks.
        return value.value<ObjectItem>().objectId;
    }
    /// What the user's click on the check box does.
    static void Click(QTreeWidgetItem* row) { row->setCheckState(0, IsChecked(row) ? Qt::Unchecked : Qt::Checked); }
    // Tests call this before Entered(), so that the page finds the material when it fills in the
    // targets.
    domain::Material& TargetMaterial(const std::string& name)
    {
        domain::Material* material = nullptr;
        InTransaction([&] { material = Named<domain::Material>(Project(), name); });
        return *material;
    }

    /// The names of the open project's locations, in their order.
    std::vector<std::string> TargetLocationNames()
    {
        std::vector<std::string> names;
        for (const domain::Location* location : Project().GetLocations(true)) {
            names.push_back(location->GetName());
        }
        return names;
    }

    std::unique_ptr<serialization::StateManager> m_manager;
    // Made in the constructor and valid only as long as m_manager lives.
    domain::Project* m_source = nullptr;
    // Null until Page() is first called.
    std::unique_ptr<ImportMappingPage> m_page;
};

TEST_F(ImportMappingPageTest, RowsGroupByClassWithSortedObjectsAndTaskDetails)
{
    domain::Location* road = SourceLocation("Road 10");
    SourceLocation("road 9");
    domain::Material* sand = SourceMaterial("Sand");
    SourceTask("Cut", road, sand, 100, 200);
    SourceTask("Fill", road, sand, 200, 250);
    // Set before the page is entered, so that quantities are written without decimals.
    SetProjectSetting("decimalPlaces", 0);
    Entered();

    EXPECT_EQ(ClassRows(), (QStringList{"Locations", "Materials", "Tasks"}));
    const QTreeWidgetItem* locations = Page().GetTree().topLevelItem(0);
    ASSERT_EQ(locations->childCount(), 2);
    // The order ignores case and compares digits as numbers. A plain character comparison would
    // put "Road 10" first, since 'R' sorts before 'r'.
    EXPECT_EQ(locations->child(0)->text(0), "road 9");
    EXPECT_EQ(locations->child(1)->text(0), "Road 10");
    // Everything starts checked, the class rows included.
    for (QTreeWidgetItemIterator it(&Page().GetTree()); *it != nullptr; ++it) {
        EXPECT_TRUE(IsChecked(*it)) << (*it)->text(0).toStdString();
    }
    const QTreeWidgetItem* tasks = Page().GetTree().topLevelItem(2);
    // The class row doubles as a heading: its further columns name what the task rows below show
    // there.
    EXPECT_EQ(tasks->text(1), "Material");
    EXPECT_EQ(tasks->text(2), "Quantity");
    EXPECT_EQ(tasks->text(3), "Location");
    const QTreeWidgetItem* cut = Row("Cut");
    EXPECT_EQ(cut->text(1), "Sand");
    // 10 per station over 200 - 100 = 100 stations.
    EXPECT_EQ(cut->text(2), "1000 m3");
    EXPECT_EQ(cut->text(3), "Road 10 (100 - 200)");
    EXPECT_EQ(Row("Fill")->text(3), "Road 10 (200 - 250)");
    // The material's quantity is the sum over its tasks.
    EXPECT_EQ(Row("Sand")->text(1), "1500 m3");
}

TEST_F(ImportMappingPageTest, MaterialOfTheSameNameIsMergedAndTasksAreNew)
{
    domain::Material& existing = TargetMaterial("Sand");
    domain::Material* sand = SourceMaterial("Sand");
    SourceMaterial("Clay");
    SourceTask("Cut", SourceLocation("Road"), sand);
    Entered();

    // The equal name alone makes the match. Clay has no namesake in the open project and is to be
    // made anew, as is the task.
    EXPECT_EQ(Target(Row("Sand")), existing.GetObjectId());
    EXPECT_EQ(Target(Row("Clay")), serialization::ObjectIdType());
    EXPECT_EQ(Target(Row("Cut")), serialization::ObjectIdType());
    // The task names the material it will use in the open project.
    EXPECT_EQ(Row("Cut")->text(1), "Sand");
}

TEST_F(ImportMappingPageTest, UncheckingLocationsDisablesDependentRowsAndCheckingRestoresThem)
{
    domain::Location* road = SourceLocation("Road");
    domain::Material* sand = SourceMaterial("Sand");
    SourceTask("Cut", road, sand);
    SourceTask("Fill", road, sand);
    Entered();
    // Unchecked by hand first, so that restoring the earlier state can be told from simply
    // checking everything again.
    Click(Row("Fill"));
    ASSERT_FALSE(IsChecked(Row("Fill")));

    Click(Row("Locations"));
    for (const char* name : {"Road", "Cut", "Fill"}) {
        EXPECT_FALSE(IsChecked(Row(name))) << name;
        EXPECT_FALSE(IsEnabled(Row(name))) << name;
    }
    // A material does not depend on a location, so its row stays usable.
    EXPECT_TRUE(IsEnabled(Row("Sand")));
    // The task names no location of the open project any more, only its stations.
    EXPECT_FALSE(Row("Cut")->text(3).contains("Road")) << Row("Cut")->text(3).toStdString();

    // Cut comes back checked, while Fill is only enabled again and keeps the user's own choice.
    Click(Row("Locations"));
    EXPECT_TRUE(IsChecked(Row("Road")));
    EXPECT_TRUE(IsChecked(Row("Cut")));
    EXPECT_FALSE(IsChecked(Row("Fill")));
    EXPECT_TRUE(IsEnabled(Row("Fill")));
}

TEST_F(ImportMappingPageTest, CheckChangesApplyToAllSelectedRowsAndRenameOnlyToTheChangedOne)
{
    SourceMaterial("A");
    SourceMaterial("B");
    SourceMaterial("C");
    Entered();
    Row("A")->setSelected(true);
    Row("B")->setSelected(true);

    // A and B are selected, so the click on A carries B along; C is not selected and keeps its
    // check.
    Click(Row("A"));
    const importexport::TavrikProjectImporter& importer = *Page().GetImporter();
    for (const char* name : {"A", "B"}) {
        EXPECT_FALSE(IsChecked(Row(name))) << name;
    }
    EXPECT_TRUE(IsChecked(Row("C")));

    // Any row of the selection can lead the change, not just the one clicked before.
    Click(Row("B"));
    for (const char* name : {"A", "B", "C"}) {
        EXPECT_TRUE(IsChecked(Row(name))) << name;
    }

    // A and B are still selected here, so a name that spread over the selection would show up
    // twice below.
    Row("B")->setText(0, "Gravel");
    // Sorted, as the importer's own order does not matter here. The new name is already on the
    // importer's object before any import has run.
    const std::vector<std::string> names = [&] {
        std::vector<std::string> result;
        for (const domain::Object* object : importer.m_objects) {
            result.push_back(object->GetName());
        }
        std::sort(result.begin(), result.end());
        return result;
    }();
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C", "Gravel"}));
}

TEST_F(ImportMappingPageTest, TargetChosenOverTwoClassesMapsOnlyObjectsOfItsClass)
{
    domain::Material& existing = TargetMaterial("Stone");
    SourceMaterial("Sand");
    SourceMaterial("Clay");
    SourceLocation("Road");
    Entered();
    ASSERT_EQ(Target(Row("Sand")), serialization::ObjectIdType());
    for (const char* name : {"Sand", "Clay", "Road"}) {
        Row(name)->setSelected(true);
    }

    // Set on one row with three selected: Clay follows because it is a material too, while Road is
    // a location and stays new.
    Row("Sand")->setData(ImportMappingPage::TARGET, Qt::EditRole, MakeObjectItemVariant(&existing));

    EXPECT_EQ(Target(Row("Sand")), existing.GetObjectId());
    EXPECT_EQ(Target(Row("Clay")), existing.GetObjectId());
    EXPECT_EQ(Target(Row("Road")), serialization::ObjectIdType());
}

TEST_F(ImportMappingPageTest, CheckAllAndUncheckAllCoverEveryRow)
{
    domain::Location* road = SourceLocation("Road");
    SourceTask("Cut", road, SourceMaterial("Sand"));
    std::vector<std::string> before = TargetLocationNames();
    Entered();
    // One object and one whole class are switched off, so that Check All has to bring back both
    // kinds of row and enable what depended on them.
    Click(Row("Road"));
    Click(Row("Materials"));

    Page().GetCheckAllAction().trigger();
    for (QTreeWidgetItemIterator it(&Page().GetTree()); *it != nullptr; ++it) {
        EXPECT_TRUE(IsChecked(*it)) << (*it)->text(0).toStdString();
        EXPECT_TRUE(IsEnabled(*it)) << (*it)->text(0).toStdString();
    }

    Page().GetUncheckAllAction().trigger();
    for (QTreeWidgetItemIterator it(&Page().GetTree()); *it != nullptr; ++it) {
        EXPECT_FALSE(IsChecked(*it)) << (*it)->text(0).toStdString();
    }
    // Validating the page performs the import, hence the transaction. With nothing checked it
    // still succeeds and leaves the locations as they were.
    InTransaction([&] { EXPECT_TRUE(Page().validatePage()); });
    EXPECT_EQ(TargetLocationNames(), before);
}

TEST_F(ImportMappingPageTest, QuantityPoliciesEmptyTheTaskTargetsAndAreRememberedPerProject)
{
    domain::Location* road = SourceLocation("Road");
    SourceTask("Cut", road, SourceMaterial("Sand"));
    Entered();
    ASSERT_TRUE(Target(Row("Cut")));
    EXPECT_FALSE(Page().GetStartEdit().isEnabled());

    // Button 1 takes the target away from tasks only; locations and materials keep theirs.
    Page().GetPolicyButton(1).setChecked(true);
    EXPECT_FALSE(Target(Row("Cut")));
    EXPECT_TRUE(Target(Row("Road")));
    EXPECT_TRUE(Target(Row("Sand")));
    // Button 2 empties the task targets as well, and it is the choice that opens the date fields.
    Page().GetPolicyButton(2).setChecked(true);
    EXPECT_FALSE(Target(Row("Cut")));
    EXPECT_TRUE(Page().GetStartEdit().isEnabled());
    Page().GetStartEdit().SetDate(QDate(2026, 3, 2));
    // Button 0 gives the task its target back. The date typed under button 2 has to survive this
    // detour, as the rebuilt page is asked for it below.
    Page().GetPolicyButton(0).setChecked(true);
    EXPECT_TRUE(Target(Row("Cut")));
    Page().GetPolicyButton(2).setChecked(true);

    m_page.reset();
    // The new page is read without being entered, so the remembered choice is there from its
    // construction on.
    EXPECT_TRUE(Page().GetPolicyButton(2).isChecked());
    EXPECT_EQ(Page().GetStartEdit().GetDate(), QDate(2026, 3, 2));
    // No finish date was set, so it comes back as an invalid date and not as some default day.
    EXPECT_FALSE(Page().GetFinishEdit().GetDate().isValid());
}

TEST_F(ImportMappingPageTest, PolicyChangeBeforeEnteringIsNotStored)
{
    // Page() does not call initializePage(), so this click comes before the page is entered and
    // the next page starts on button 0 again.
    Page().GetPolicyButton(1).setChecked(true);
    m_page.reset();
    EXPECT_TRUE(Page().GetPolicyButton(0).isChecked());
}

TEST_F(ImportMappingPageTest, FinishBeforeStartIsRefusedOnThePageAndImportsNothing)
{
    SourceLocation("Road");
    std::vector<std::string> before = TargetLocationNames();
    Entered();
    Page().GetPolicyButton(2).setChecked(true);
    Page().GetStartEdit().SetDate(QDate(2026, 3, 2));
    // One day before the start, the smallest step that puts the two dates in the wrong order.
    Page().GetFinishEdit().SetDate(QDate(2026, 3, 1));

    InTransaction([&] { EXPECT_FALSE(Page().validatePage()); });
    // The refusal is said in a box of its own, which opens without blocking.
    QStringList shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            shown.push_back(box->text());
            // Deleted here so that the box does not stay open into later tests. topLevelWidgets()
            // returns a list by value, so the loop is not disturbed.
            delete box;
        }
    }
    // Comparing the whole list also proves that exactly one box was shown.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Start time is later than finish time")});
    EXPECT_EQ(TargetLocationNames(), before);
}

TEST_F(ImportMappingPageTest, ImportCopiesTheCheckedObjectsUnderTheirNewNames)
{
    SourceLocation("Road");
    SourceLocation("Ramp");
    std::vector<std::string> before = TargetLocationNames();
    Entered();
    Click(Row("Ramp"));
    Row("Road")->setText(0, "Main road");

    InTransaction([&] { EXPECT_TRUE(Page().validatePage()); });

    // The expected list grows from the names found before, so the test holds whatever locations
    // the open project starts with. The import appends at the end.
    before.push_back("Main road");
    EXPECT_EQ(TargetLocationNames(), before);
}

TEST_F(ImportMappingPageTest, EmptySourceGivesAnEmptyTree)
{
    Entered();
    // A class without objects gets no row, so nothing is left at the top level.
    EXPECT_EQ(Page().GetTree().topLevelItemCount(), 0);
    InTransaction([&] { EXPECT_TRUE(Page().validatePage()); });
}

}  // namespace
}  // namespace mw::gui
