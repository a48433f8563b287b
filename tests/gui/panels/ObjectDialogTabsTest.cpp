/*
 * Opens the object properties dialog in a real main window with a new document and checks its
 * tabs, titles, stored tab index, page refreshes and effect on the undo history. The fixture sets
 * up the window and clears stored tab indexes, and its helpers create objects in committed
 * transactions and drive the Gantt view. Some tests build the dialog on the stack and read its
 * widgets without running it. The others trigger a command and examine the dialog from a
 * ModalAnswerer callback, which runs while that command is still waiting for the dialog to close.
 * Such a callback therefore has to be in place before the command and has to close the dialog
 * itself.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QTemporaryDir>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "dock/DockWidget.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/KernelWidgetBase.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Transaction.h"
#include "gui/document/Document.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/panels/hauls/AllowedHaulsWidget.h"
#include "gui/panels/hauls/HaulWidget.h"
#include "gui/panels/tasks/DependencyWidget.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/schedule/GanttView.h"
#include "gui/shell/MainWindow.h"
#include "utils/Log.h"
#include "gui/tables/KernelTableWidget.h"
#include "gui/views/ViewDialogs.h"
#include "gui/widgets/ObjectTextEdit.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"
#include "shell/ModalAnswerer.h"
#include "utils/Exception.h"

namespace mw::gui {
namespace {

using domain::Object;

/// The program's window with a new document, able to open its views, as the program starts.
class ObjectDialogTabsTest : public ::testing::Test {
protected:
    // The steps depend on each other: the locale comes before the widgets, and the document before
    // anything that reads the project or its history. The events are processed so that work queued
    // by the new document is done before a test begins.
    ObjectDialogTabsTest()
    {
        // Widgets take the default locale when they are built, so this comes before the window. A
        // fixed locale keeps expected texts such as "100 m" the same on any machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_window = test::MakeQuietMainWindow();
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
        QCoreApplication::processEvents();
        // The dialog opens on the index stored for the object's class, and QSettings outlives a
        // test. An index left by an earlier test would replace the default tab, so a class whose
        // opening tab is checked belongs in this list.
        for (const ClassIdType& classId :
             {domain::Task::GetStaticClassId(), domain::Material::GetStaticClassId(),
              domain::Location::GetStaticClassId(), domain::Project::GetStaticClassId(),
              domain::Calendar::GetStaticClassId(), domain::Resource::GetStaticClassId(),
              domain::HaulResource::GetStaticClassId(), presentation::Filter::GetStaticClassId(),
              presentation::GanttViewSettings::GetStaticClassId()}) {
            QSettings().remove(GetClassIdentifier(classId) + QStringLiteral("ObjectDialog/currentIndex"));
        }
    }

    // The window is closed while the test locale still holds; the system locale is put back for
    // the tests of other fixtures.
    ~ObjectDialogTabsTest() override
    {
        test::CloseQuietMainWindow(m_window);
        QLocale::setDefault(QLocale::system());
    }

    MainWindow& Window() { return *m_window; }
    domain::Project& Project() { return *m_window->GetDocument()->GetProject(); }
    // Tests compare the address of its head before and after an action to see whether a step was
    // added.
    serialization::HistoryManager& History()
    {
        return m_window->GetDocument()->GetStateManager().GetHistoryManager();
    }

    // Runs the change and commits it as a step named "before", a message that no test expects from
    // the dialog itself. The commit is reached only if the change returns normally.
    template <class F>
    void InTransaction(F&& change)
    {
        Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        change();
        transaction.Commit(QStringLiteral("before"));
    }

    // Commits a transaction of its own, so it is called outside InTransaction and before a test
    // notes the history's head for a later comparison.
    Object& Make(const ClassIdType& classId, const std::string& name = "Thing")
    {
        Object* object = nullptr;
        InTransaction([&] {
            object = CreateObjectFromClassId(classId, ObjectSet());
            object->SetProperty("name", name);
        });
        return *object;
    }

    // Also makes the view current, which matters beyond its being open: the Label tab and the
    // dialog for grid settings depend on the current view.
    GanttView& OpenGantt()
    {
        // The new document may have opened the view already.
        Window().NewView(presentation::GanttViewSettings::GetStaticClassId());
        auto* view = Window().findChild<GanttView*>();
        EXPECT_NE(view, nullptr);
        Window().SetCurrentView(view);
        return *view;
    }

    /// Inside a transaction: the materials "Earth" and "Embankment", earth going to the
    /// embankment.
    std::pair<domain::Material*, domain::Material*> MakeEarthAndEmbankment()
    {
        auto& earth = domain::test::Create<domain::Material>(Project());
        earth.SetName("Earth");
        auto& embankment = domain::test::Create<domain::Material>(Project());
        embankment.SetName("Embankment");
        earth.AddOrUpdateDestination(embankment, 1.0);
        return {&earth, &embankment};
    }

    /// Inside a transaction: a top task with 1000 of the material from `from` to `to`.
    domain::Task& MakeTopTask(const char* name, domain::Material& material, domain::Location& location, double from,
                              double to)
    {
        domain::Task& made = domain::test::CreateTopTask(Project());
        made.SetName(name);
        made.location.Set(&location);
        made.material.Set(&material);
        made.Add(from, to, 1000.0, true);
        return made;
    }

    /// Selects the task's row by a click on its header in the Gantt grid.
    static void ClickRowHeader(GanttView& gantt, const domain::Task& task)
    {
        // Lets the grid take in tasks that were committed just before; without their rows the
        // search below finds nothing.
        QApplication::processEvents();
        GraphicalView::Table& grid = *gantt.GetGrid();
        int row = 0;
        // Rows are matched by task address, so equal names do no harm. A task without a row ends
        // the loop at rowCount, and the assertion then stops the click. It leaves only this
        // helper, so callers check the selection afterwards.
        while (row < grid.model()->rowCount() && gantt.GetRowTask(row) != &task) {
            ++row;
        }
        ASSERT_LT(row, grid.model()->rowCount());
        QHeaderView& rows = *grid.verticalHeader();
        // The click goes to the header's viewport, in its scrolled coordinates. A row that starts
        // at 40 and is 20 high is hit at 40 + 20 / 2 = 50, its middle, away from the borders where
        // a drag would resize it.
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rows.width() / 2, rows.sectionViewportPosition(row) + rows.sectionSize(row) / 2));
    }

    static QStringList Titles(const ObjectDialog& dialog)
    {
        QStringList titles;
        for (int i = 0; i < dialog.GetTabWidget()->count(); ++i) {
            titles.append(dialog.GetTabWidget()->tabText(i));
        }
        return titles;
    }

    // Filter tabs are titled with the plural class names, so expected titles come from the same
    // lookup instead of fixed words.
    static QString Plural(const ClassIdType& classId) { return GetClassName(classId, true); }

    std::unique_ptr<MainWindow> m_window;
};

// The dialogs are built but not run, so no answerer is needed. With the stored indexes cleared by
// the fixture, the current tab is the default of the class.
TEST_F(ObjectDialogTabsTest, EachClassGetsItsTabsAndOpensOnTheMarkedOne)
{
    struct Case {
        // A function instead of an object, so that the object is made in the loop, just before its
        // dialog. The last case thus makes the Gantt view current right when the dialog for its
        // settings needs it.
        std::function<Object&()> object;
        QStringList titles;
        int current;
    };
    // The number is the zero-based index of the tab expected to be open: for the calendar, 1 is
    // "Work times", while 0 is "Properties".
    const std::vector<Case> cases = {
        {[&]() -> Object& { return Make(domain::Task::GetStaticClassId()); },
         {"Properties", "Quantities", "Hauls", "Allowed hauls", "Resources", "Predecessors", "Successors", "Actuals",
          "Comment"},
         0},
        {[&]() -> Object& { return Make(domain::Material::GetStaticClassId()); },
         {"Properties", "Suitabilities", "Resources", "Units", "Predecessors", "Successors", "Comment"},
         1},
        {[&]() -> Object& { return Make(domain::Calendar::GetStaticClassId()); },
         {"Properties", "Work times", "Comment"},
         1},
        {[&]() -> Object& { return Make(domain::Resource::GetStaticClassId()); },
         {"Properties", "Production rates", "Resources", "Comment"},
         1},
        {[&]() -> Object& { return Make(domain::Location::GetStaticClassId()); },
         {"Properties", "Polygon", "Centerline", "Comment"},
         0},
        {[&]() -> Object& { return Make(domain::HaulResource::GetStaticClassId()); },
         {"Properties", "Capacities", "Road classes", "Comment"},
         0},
        {[&]() -> Object& { return Project(); },
         {"Properties", "Coordinate system", "Resource leveling", "Default names", "Comment"},
         0},
        {[&]() -> Object& { return Make(presentation::Filter::GetStaticClassId()); },
         {"Properties", Plural(domain::Task::GetStaticClassId()), Plural(domain::Location::GetStaticClassId()),
          Plural(domain::Material::GetStaticClassId()), Plural(domain::Haul::GetStaticClassId()), "Comment"},
         0},
        // Settings of an object grid pass two rows of the table: Columns, then Graphics.
        {[&]() -> Object& { return *OpenGantt().GetViewSettings(); },
         {"Properties", "Columns", "Graphics", "Comment"},
         1},
    };
    for (const Case& c : cases) {
        Object& object = c.object();
        ObjectDialog dialog(object, nullptr);
        EXPECT_EQ(Titles(dialog), c.titles) << object.GetName();
        EXPECT_EQ(dialog.GetTabWidget()->currentIndex(), c.current) << object.GetName();
        // With MW_SCREENSHOT_DIR set to a folder, a picture of the dialog is saved there, named
        // after the class. This comes after the checks, so showing and resizing the dialog cannot
        // affect their result.
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            dialog.resize(640, 480);
            dialog.show();
            QApplication::processEvents();
            dialog.grab().save(QDir(QString::fromLocal8Bit(folder))
                                   .filePath(GetClassIdentifier(object.GetClassId()) + "ObjectDialog.png"));
        }
    }
}

TEST_F(ObjectDialogTabsTest, AFilterTabCarriesTheIconOfItsClass)
{
    ObjectDialog dialog(Make(presentation::Filter::GetStaticClassId()), nullptr);
    // Index 4 is the haul tab: Properties is 0, then come tasks, locations, materials and hauls.
    const QIcon icon = dialog.GetTabWidget()->tabIcon(4);
    // QIcon has no comparison operator, but copies of one icon share a cache key. The check
    // therefore relies on GetClassIcon handing out copies of the same icon on repeated calls.
    EXPECT_EQ(icon.cacheKey(), GetClassIcon(domain::Haul::GetStaticClassId(), true).cacheKey());
}

TEST_F(ObjectDialogTabsTest, TheLabelTabNeedsAnActiveViewAndComesLast)
{
    Object& task = Make(domain::Task::GetStaticClassId());
    Object& location = Make(domain::Location::GetStaticClassId());
    GanttView& gantt = OpenGantt();
    // The label is an ordinary property of the object, stored under a key that the view makes. It
    // therefore belongs to this view, and the tab can show it only while the view is current.
    const std::string key = gantt.MakeSettingsKey(QStringLiteral("label")).toStdString();
    InTransaction([&] {
        task.SetProperty(key, std::string("[name]"));
        location.SetProperty(key, std::string("[name]"));
    });
    struct Case {
        Object* object;
        bool activeView;
        QString lastTwo;
    };
    for (const Case& c : {Case{&task, true, "Actuals,Label"}, Case{&location, true, "Centerline,Label"},
                          Case{&task, false, "Actuals,Comment"}}) {
        // The current view is set before the dialog is built, since the constructor decides which
        // tabs exist.
        Window().SetCurrentView(c.activeView ? &gantt : nullptr);
        ObjectDialog dialog(*c.object, nullptr);
        const QStringList titles = Titles(dialog);
        // Label stands just before Comment, so with an active view the two titles before Comment
        // are compared. A task then has ten tabs and mid(7, 2) gives "Actuals,Label"; without a
        // view it has nine, and the same mid(7, 2) gives "Actuals,Comment".
        EXPECT_EQ(titles.mid(titles.size() - (c.activeView ? 3 : 2), 2).join(','), c.lastTwo) << c.object->GetName();
    }
    // A task without a label of its own edits the label the view gives its class.
    Window().SetCurrentView(&gantt);
    {
        // This task is made after the labels were set, so it has no text under the key and the
        // expected "[name]" has to come from the view.
        ObjectDialog dialog(Make(domain::Task::GetStaticClassId()), nullptr);
        QTabWidget& tabs = *dialog.GetTabWidget();
        ASSERT_EQ(tabs.tabText(tabs.count() - 2), "Label");
        auto* label = qobject_cast<ObjectTextEdit*>(tabs.widget(tabs.count() - 2));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText(), "[name]");
    }
    // A location has no label under the Gantt view's key: no Label tab.
    ObjectDialog dialog(Make(domain::Location::GetStaticClassId()), nullptr);
    EXPECT_FALSE(Titles(dialog).contains("Label"));
}

TEST_F(ObjectDialogTabsTest, TheTabShownLastIsStoredPerClassAndAnUnknownIndexIsIgnored)
{
    Object& first = Make(domain::Material::GetStaticClassId(), "First");
    Object& second = Make(domain::Material::GetStaticClassId(), "Second");
    {
        ObjectDialog dialog(first, nullptr);
        // Index 3 is "Units", which differs from the material's default of 1, so the checks below
        // can tell a stored index from the default. The scope destroys the dialog before the
        // setting is read.
        dialog.GetTabWidget()->setCurrentIndex(3);
    }
    const QString key = GetClassIdentifier(first.GetClassId()) + QStringLiteral("ObjectDialog/currentIndex");
    EXPECT_EQ(QSettings().value(key).toInt(), 3);
    {
        // A different object of the same class opens on the stored tab, so the index belongs to
        // the class and not to the object.
        ObjectDialog dialog(second, nullptr);
        EXPECT_EQ(dialog.GetTabWidget()->currentIndex(), 3);
        // Another class keeps its own index.
        ObjectDialog calendar(Make(domain::Calendar::GetStaticClassId()), nullptr);
        EXPECT_EQ(calendar.GetTabWidget()->currentIndex(), 1);
    }
    // A material has seven tabs, 0 to 6, so 99 names none of them and the dialog falls back to its
    // default, 1.
    QSettings().setValue(key, 99);
    ObjectDialog dialog(second, nullptr);
    EXPECT_EQ(dialog.GetTabWidget()->currentIndex(), 1);
}

TEST_F(ObjectDialogTabsTest, ItOpensOnTheNameRowOfThePropertyTree)
{
    ObjectDialog dialog(Make(domain::Task::GetStaticClassId(), "Cut"), nullptr);
    auto* tree = dialog.GetPropertyWidget()->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->currentItem(), nullptr);
    // The row is recognised by the property's key, kept under Qt::UserRole + 1 in column 0, and
    // not by its displayed text. The current cell is in column 1 of that row.
    EXPECT_EQ(tree->currentItem()->data(0, Qt::UserRole + 1).toString(), "name");
    EXPECT_EQ(tree->currentColumn(), 1);
    EXPECT_TRUE(tree->currentItem()->isSelected());
}

TEST_F(ObjectDialogTabsTest, TheTitleNamesTheObjectUnlessItIsInvisible)
{
    struct Case {
        Object* object;
        QString title;
    };
    // The name holds markup to check that the title shows it letter by letter, neither stripped
    // nor escaped.
    Object& task = Make(domain::Task::GetStaticClassId(), "Cut <b>1</b>");
    // The root task and the settings object are the invisible ones: their title is the singular
    // class name alone, without a name or the word "Properties".
    for (const Case& c : {Case{&task, "Cut <b>1</b> Properties"},
                          Case{Project().rootTask(), GetClassName(domain::Task::GetStaticClassId(), false)},
                          Case{GetSettings(), GetClassName(GetSettings()->GetClassId(), false)}}) {
        ObjectDialog dialog(*c.object, nullptr);
        EXPECT_EQ(dialog.windowTitle(), c.title);
    }
}

/// A page that counts its refreshes, of each kind the dialog knows.
class CountingWidget : public KernelWidgetBase<QWidget> {
public:
    CountingWidget() : KernelWidgetBase<QWidget>(nullptr) {}
    void Update() override { ++updates; }
    int updates = 0;
};

// The empty overrides keep key presses and edits without effect, so the counter is the one thing
// that changes.
class CountingTable : public KernelTableWidget {
public:
    CountingTable() : KernelTableWidget({"A"}) {}
    void Update() override { ++updates; }
    void OnDeletePressed() override {}
    void OnItemChanged(int, int) override {}
    int updates = 0;
};

TEST_F(ObjectDialogTabsTest, ATabThatBecomesCurrentIsReadAgain)
{
    Object& task = Make(domain::Task::GetStaticClassId());
    ObjectDialog dialog(task, nullptr);
    QTabWidget& tabs = *dialog.GetTabWidget();
    // No delete is needed: addTab hands the page to the tab widget, which destroys it along with
    // the dialog.
    auto* widget = new CountingWidget;
    auto* table = new CountingTable;
    tabs.addTab(widget, "widget");
    tabs.addTab(table, "table");
    QApplication::processEvents();
    // The table may already have been updated while events ran, so its count is taken as a base
    // and the test asks for one more. The plain widget has to start at exactly 0.
    const int tableUpdates = table->updates;
    EXPECT_EQ(widget->updates, 0);

    tabs.setCurrentWidget(widget);
    QApplication::processEvents();
    EXPECT_EQ(widget->updates, 1);
    tabs.setCurrentWidget(table);
    QApplication::processEvents();
    EXPECT_EQ(table->updates, tableUpdates + 1);

    // A change made elsewhere shows on the comment page once it is current.
    InTransaction([&] { task.comment.Set("Written elsewhere"); });
    // The two pages added above follow the nine tabs of a task, which makes eleven; 11 - 3 = 8 is
    // the Comment tab.
    auto* comment = qobject_cast<ObjectTextEdit*>(tabs.widget(tabs.count() - 3));
    ASSERT_NE(comment, nullptr);
    // The page still has its old text here, which proves that the switch of tabs below brings in
    // the new one, not the commit.
    EXPECT_NE(comment->GetTextEdit()->toPlainText(), "Written elsewhere");
    tabs.setCurrentWidget(comment);
    // No events are processed in between, so the page has to be read again within setCurrentWidget
    // itself.
    EXPECT_EQ(comment->GetTextEdit()->toPlainText(), "Written elsewhere");
}

TEST_F(ObjectDialogTabsTest, HomePropertiesReadsEachPageOfATaskWhenItsTabIsFirstShown)
{
    test::ScopedDialogHooks hooks;
    // A cut that sends earth to a fill on the same road, with a link from the fill.
    domain::Task* cut = nullptr;
    domain::Task* fill = nullptr;
    InTransaction([&] {
        domain::Location& road =
            domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0}, {1000.0, 0.0, 0.0});
        const auto [earth, embankment] = MakeEarthAndEmbankment();
        cut = &MakeTopTask("Cut", *earth, road, 100.0, 300.0);
        fill = &MakeTopTask("Fill", *embankment, road, 400.0, 700.0);
        domain::test::CreateHaul(*cut, *fill, 500.0);
        // The fill is the predecessor and the cut the successor, so "Fill" is expected on the
        // cut's Predecessors tab.
        domain::test::CreateDependency(*fill, *cut, true);
    });
    // The cut's row selected by its header in the Gantt grid, then Home > Properties.
    GanttView& gantt = OpenGantt();
    ClickRowHeader(gantt, *cut);
    // Properties acts on the view's selection, so a missed click has to end the test here and not
    // open the dialog of something else.
    ASSERT_EQ(gantt.GetSelection(), ObjectSet{cut});
    QToolButton* properties = test::FindCommandButton(Window(), QStringLiteral("Properties"));
    ASSERT_NE(properties, nullptr);

    // What each page shows once the dialog has opened, and again once its tab was clicked.
    struct Pages {
        std::size_t partnerGroups = 0;
        int haulRows = 0;
        int predecessorRows = 0;
    };
    Pages opened;
    Pages shown;
    // Runs while the click on Properties below is still waiting for the modal dialog. Each path
    // that recognises the dialog rejects it, or that click would never return. False means that
    // the widget was not the one expected. The results go into variables outside and are compared
    // after the click.
    test::ModalAnswerer look([&](QWidget& modal) {
        auto* dialog = dynamic_cast<ObjectDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        QTabWidget& tabs = *dialog->GetTabWidget();
        auto* allowed = dialog->findChild<AllowedHaulsWidget*>();
        auto* hauls = dialog->findChild<HaulWidget*>();
        auto* predecessors = qobject_cast<DependencyWidget*>(tabs.widget(5));
        EXPECT_EQ(tabs.tabText(5), "Predecessors");
        // The callback returns bool, so the ASSERT macros, which return nothing, cannot be used.
        // The failure is recorded by hand and the dialog closed before leaving.
        if (allowed == nullptr || hauls == nullptr || predecessors == nullptr) {
            ADD_FAILURE() << "a page of the task is missing";
            dialog->reject();
            return true;
        }
        // Whatever the opening asked for has run.
        QTest::qWait(50);
        EXPECT_EQ(tabs.currentWidget(), dialog->GetPropertyWidget());
        // Taken while Properties is still current and none of the three pages has been shown.
        // Reading them must therefore find them empty.
        opened = Pages{allowed->GetTable()->GetGroups().size(), hauls->GetTree()->topLevelItemCount(),
                       predecessors->GetRowCount()};
        const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR");
        for (QWidget* page : {static_cast<QWidget*>(allowed), static_cast<QWidget*>(hauls),
                              static_cast<QWidget*>(predecessors)}) {
            QTabBar& bar = *tabs.tabBar();
            // A real click on the tab bar takes the user's path to the page. The wait lets work
            // that the page put off until it was shown run before anything is read.
            QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.tabRect(tabs.indexOf(page)).center());
            QTest::qWait(50);
            EXPECT_EQ(tabs.currentWidget(), page);
            if (!folder.isEmpty()) {
                dialog->grab().save(QDir(QString::fromLocal8Bit(folder))
                                        .filePath(QStringLiteral("task-dialog-%1.png").arg(tabs.indexOf(page))));
            }
        }
        // Read after all three pages were visited, so a page also has to keep its contents when
        // another one becomes current.
        shown = Pages{allowed->GetTable()->GetGroups().size(), hauls->GetTree()->topLevelItemCount(),
                      predecessors->GetRowCount()};
        EXPECT_EQ(allowed->GetTable()->GetOffered(), CherryTable::TaskSet{fill});
        EXPECT_EQ(predecessors->GetModel().index(0, 0).data(Qt::DisplayRole).toString(), "Fill");
        dialog->reject();
        return true;
    });
    QTest::mouseClick(properties, Qt::LeftButton);
    // Checked before the numbers, which would still be zero if no dialog had appeared.
    ASSERT_EQ(look.answered, 1);
    EXPECT_EQ(opened.partnerGroups, 0U) << "the partners were worked out before their tab was shown";
    EXPECT_EQ(opened.haulRows, 0);
    EXPECT_EQ(opened.predecessorRows, 0);
    EXPECT_EQ(shown.partnerGroups, 1U);
    EXPECT_EQ(shown.haulRows, 1);
    // The link, then the blank row for a new one.
    EXPECT_EQ(shown.predecessorRows, 2);
}

TEST_F(ObjectDialogTabsTest, TheAllowedHaulsTabListsThePartnersFollowsAChangeAndOpensAgainWithThem)
{
    test::ScopedDialogHooks hooks;
    // A cut with two fills on its road and a third on a road that no intersection reaches.
    domain::Task* cut = nullptr;
    InTransaction([&] {
        // Fixes the unit in which the distances are shown, since they are compared as text.
        Project().lengthUnit.Set("m");
        domain::Location& road =
            domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0}, {1000.0, 0.0, 0.0});
        domain::Location& away =
            domain::test::CreateStraightLocation(Project(), "Away", {0.0, 50.0, 0.0}, {1000.0, 50.0, 0.0});
        const auto [earth, embankment] = MakeEarthAndEmbankment();
        cut = &MakeTopTask("Cut", *earth, road, 100.0, 300.0);
        MakeTopTask("Fill 10", *embankment, road, 800.0, 900.0);
        MakeTopTask("Fill 2", *embankment, road, 400.0, 700.0);
        MakeTopTask("Fill far", *embankment, away, 400.0, 700.0);
    });
    GanttView& gantt = OpenGantt();
    ClickRowHeader(gantt, *cut);
    ASSERT_EQ(gantt.GetSelection(), ObjectSet{cut});
    QToolButton* properties = test::FindCommandButton(Window(), QStringLiteral("Properties"));
    ASSERT_NE(properties, nullptr);

    // "Partner | distance" of each partner row.
    const auto readPartners = [](const CherryTable& table) {
        QStringList partners;
        for (int row = 0; row < table.GetRowCount(); ++row) {
            if (table.GetRowLevel(row) > 0) {
                partners.append(table.GetModel().index(row, 1).data(Qt::DisplayRole).toString() + " | " +
                                table.GetModel().index(row, 3).data(Qt::DisplayRole).toString());
            }
        }
        return partners;
    };
    // Finds the tab by its title, so the test does not depend on tab positions, and waits so that
    // a deferred refresh has run before the table is read.
    const auto clickTab = [](QTabWidget& tabs, const QString& title) {
        for (int index = 0; index < tabs.count(); ++index) {
            if (tabs.tabText(index) == title) {
                QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, Qt::NoModifier, tabs.tabBar()->tabRect(index).center());
            }
        }
        QTest::qWait(50);
    };
    // The distance runs between the nearest ends. The cut ends at 300, so "Fill 2" from 400 is 100
    // m away and "Fill 10" from 800 is 500 m away. "Fill 2" comes first although it was created
    // later and plain text order would put "Fill 10" ahead. "Fill far" has to be missing.
    const QStringList both{"Fill 2 | 100 m", "Fill 10 | 500 m"};
    QStringList clicked;
    QStringList shownAgain;
    QStringList afterLimit;
    QStringList reopened;
    // Serves both openings and tells them apart by the page that is current. The first opens on
    // Properties because the fixture cleared the stored index; the second opens on Allowed hauls,
    // the tab shown last, although the first dialog was cancelled.
    test::ModalAnswerer look([&](QWidget& modal) {
        auto* dialog = dynamic_cast<ObjectDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        QTabWidget& tabs = *dialog->GetTabWidget();
        auto* allowed = dialog->findChild<AllowedHaulsWidget*>();
        if (allowed == nullptr) {
            ADD_FAILURE() << "no Allowed hauls page";
            dialog->reject();
            return true;
        }
        CherryTable& table = *allowed->GetTable();
        QTest::qWait(50);
        if (tabs.currentWidget() == allowed) {
            // Opened again on the page shown last.
            reopened = readPartners(table);
            dialog->reject();
            return true;
        }
        clickTab(tabs, QStringLiteral("Allowed hauls"));
        clicked = readPartners(table);
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            dialog->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("allowed-hauls.png")));
        }
        // The user looks at the hauls and comes back.
        clickTab(tabs, QStringLiteral("Hauls"));
        clickTab(tabs, QStringLiteral("Allowed hauls"));
        shownAgain = readPartners(table);
        // A change that another page could make: a limit that the far fill exceeds.
        {
            Transaction transaction = StartTransaction(TransactionFlags::None);
            // 300 lies between the two distances: "Fill 2" at 100 m stays and "Fill 10" at 500 m
            // drops out. The change is committed while the dialog is open, so Cancel has to take
            // back a finished step.
            Project().maximumHaulDistance.Set(std::optional<double>(300.0));
            transaction.Commit(QStringLiteral("Limit"));
        }
        clickTab(tabs, QStringLiteral("Hauls"));
        clickTab(tabs, QStringLiteral("Allowed hauls"));
        afterLimit = readPartners(table);
        // Presses the real Cancel button, so the button's connection to the dialog is tested as
        // well.
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(properties, Qt::LeftButton);
    ASSERT_EQ(look.answered, 1);
    EXPECT_EQ(clicked, both);
    EXPECT_EQ(shownAgain, both);
    EXPECT_EQ(afterLimit, QStringList{"Fill 2 | 100 m"});
    EXPECT_FALSE(Project().maximumHaulDistance.Get()) << "Cancel kept the limit";

    // Makes the main window active again after the modal dialog has closed, before the command is
    // clicked a second time.
    QApplication::setActiveWindow(&Window());
    QTest::mouseClick(properties, Qt::LeftButton);
    ASSERT_EQ(look.answered, 2);
    // With the limit undone by Cancel, "Fill 10" is back, and the page is filled on opening
    // without a click on its tab.
    EXPECT_EQ(reopened, both);
}

TEST_F(ObjectDialogTabsTest, OkMakesOneStepUnderTheTitleAndCancelChangesNothing)
{
    test::ScopedDialogHooks hooks;
    Object& task = Make(domain::Task::GetStaticClassId(), "Cut");
    // Cancel goes first on purpose: it must leave the name "Cut", which the second pass needs for
    // its expected title. In the other order the task would already be called "Fill".
    for (const bool accept : {false, true}) {
        const serialization::Snapshot* head = &History().GetHead();
        // A copy, because the pointer alone would not show a head that stayed in place but had its
        // message changed.
        const std::string headMessage = head->GetMessage();
        test::ModalAnswerer answerer([&](QWidget& widget) {
            auto* dialog = dynamic_cast<ObjectDialog*>(&widget);
            if (dialog == nullptr) {
                return false;
            }
            // Edits on two tabs: the comment page commits a step of its own inside the dialog.
            QTabWidget& tabs = *dialog->GetTabWidget();
            // Comment is the last tab, whether or not a Label tab stands before it.
            auto* comment = qobject_cast<ObjectTextEdit*>(tabs.widget(tabs.count() - 1));
            comment->GetTextEdit()->setPlainText("A comment");
            // The second edit, a committed step besides that of the comment page. OK has to leave
            // one step for both.
            Transaction transaction = StartTransaction(TransactionFlags::None);
            task.SetProperty("name", std::string("Fill"));
            transaction.Commit(QStringLiteral("Edit"));
            accept ? dialog->accept() : dialog->reject();
            return true;
        });
        if (accept) {
            GetViewDialogs().objectDialog(task, nullptr);
        } else {
            // The entry point reports a cancelled dialog by an exception, not by a return value,
            // so callers have to expect it.
            EXPECT_THROW(GetViewDialogs().objectDialog(task, nullptr), utils::UserCancelledException);
        }
        EXPECT_EQ(answerer.answered, 1);
        if (accept) {
            // The step takes the title the dialog had when it opened, though the task is called
            // "Fill" by now.
            EXPECT_EQ(History().GetHead().GetMessage(), "Cut Properties");
            // The old head as direct parent shows that the steps made inside the dialog were
            // merged into one.
            EXPECT_EQ(History().GetHead().GetParent(), head);
            EXPECT_EQ(task.GetName(), "Fill");
            // The comment may be stored with markup around the words, so a search is used and not
            // an exact comparison.
            EXPECT_TRUE(QString::fromStdString(task.comment()).contains("A comment"));
        } else {
            EXPECT_EQ(&History().GetHead(), head);
            EXPECT_EQ(History().GetHead().GetMessage(), headMessage);
            EXPECT_EQ(task.GetName(), "Cut");
            EXPECT_EQ(task.comment(), "");
        }
    }
}

TEST_F(ObjectDialogTabsTest, RichTextLoadsOnlyResourcesItCarriesOrTheProgramHas)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath("secret.png");
    // The picture really exists, so the two cases that name it as a file cannot fail to load
    // merely because there is nothing to find.
    QImage(4, 4, QImage::Format_RGB32).save(picture);
    struct Case {
        QUrl url;
        bool loaded;
    };
    // The same picture as bytes, for the data URL that carries its content inside the comment.
    const QByteArray png = [&] {
        QFile file(picture);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    const std::vector<Case> cases = {
        {QUrl::fromLocalFile(picture), false},
        {QUrl(QStringLiteral("secret.png")), false},
        {QUrl(QStringLiteral("http://127.0.0.1:9/secret.png")), false},
        {QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())), true},
        {QUrl(QStringLiteral("qrc:/resources/bitmaps/16x16/add.png")), true},
    };
    Object& task = Make(domain::Task::GetStaticClassId());
    for (const Case& c : cases) {
        InTransaction([&] { task.comment.Set("<p><img src=\"" + c.url.toString().toStdString() + "\"></p>"); });
        ObjectDialog dialog(task, nullptr);
        QTabWidget& tabs = *dialog.GetTabWidget();
        auto* comment = qobject_cast<ObjectTextEdit*>(tabs.widget(tabs.count() - 1));
        ASSERT_NE(comment, nullptr);
        // With the folder as base, the relative name "secret.png" leads to the existing picture.
        // Without it that case would come out as not loaded for lack of a place to look.
        comment->GetTextEdit()->document()->setBaseUrl(QUrl::fromLocalFile(folder.path() + '/'));
        // An invalid QVariant means that the document got no picture for the URL. The message is
        // cut to 60 characters because the data URL is long.
        EXPECT_EQ(comment->GetTextEdit()->document()->resource(QTextDocument::ImageResource, c.url).isValid(), c.loaded)
            << c.url.toString().left(60).toStdString();
    }
}

TEST_F(ObjectDialogTabsTest, GridSettingsWithoutAGridViewFailOnceAndChangeNothing)
{
    test::ScopedDialogHooks hooks;
    GanttView& gantt = OpenGantt();
    // The settings stay selected in the Gantt view, but no view is current any more, and the
    // dialog needs one to build its grid pages.
    Window().SetCurrentView(nullptr);
    const serialization::Snapshot* head = &History().GetHead();
    int opened = 0;
    test::ModalAnswerer answerer([&](QWidget& widget) {
        // No dialog is expected. Should one appear, it is counted and closed, so the test fails by
        // its count and does not hang.
        if (auto* dialog = dynamic_cast<ObjectDialog*>(&widget)) {
            ++opened;
            dialog->reject();
            return true;
        }
        return false;
    });
    // Capturing starts before the command so that the failed check's entry is caught.
    utils::LogCapture log;
    gantt.SetSelection({gantt.GetViewSettings()});
    gantt.OnProperties();
    QApplication::processEvents();
    // The check's expression goes to the log, its words to the box.
    EXPECT_NE(log.GetText().find("objectGridView"), std::string::npos) << log.GetText();
    const QString words = QStringLiteral("An internal check of the program failed. The details are in the log.");
    int boxes = 0;
    // Hidden boxes may remain as children of the window, so only visible ones with these words
    // count. A result of 2 would mean that the same failure was reported twice.
    for (QMessageBox* box : Window().findChildren<QMessageBox*>()) {
        if (box->isVisible() && box->text() == words) {
            ++boxes;
            box->close();
        }
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(&History().GetHead(), head);
}

TEST_F(ObjectDialogTabsTest, TheViewsGoToCommandChoosesAmongTheViewsObjects)
{
    test::ScopedDialogHooks hooks;
    Object& cut = Make(domain::Task::GetStaticClassId(), "Cut");
    Make(domain::Task::GetStaticClassId(), "Fill");
    GanttView& gantt = OpenGantt();
    // Brings the view up to date with both tasks, since the selection dialog offers the view's own
    // objects.
    gantt.Refresh();
    QString title;
    QStringList rows;
    test::ModalAnswerer answerer([&](QWidget& widget) {
        auto* dialog = qobject_cast<ObjectSelectionDialog*>(&widget);
        if (dialog == nullptr) {
            return false;
        }
        title = dialog->windowTitle();
        QTreeWidget& tree = *dialog->GetTree();
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            rows.append(tree.topLevelItem(i)->text(0));
            // Sets the state of each row, so a row that was selected beforehand is cleared and
            // "Cut" alone remains.
            tree.topLevelItem(i)->setSelected(tree.topLevelItem(i)->text(0) == "Cut");
        }
        dialog->accept();
        return true;
    });
    gantt.ShowObjectSelectionDialog();
    ASSERT_EQ(answerer.answered, 1);
    EXPECT_EQ(title, "Select " + GetClassName(Object::GetStaticClassId(), true));
    EXPECT_TRUE(rows.contains("Cut") && rows.contains("Fill")) << rows.join(',').toStdString();
    // Accepting the dialog passes its choice on to the view's selection, which now holds just that
    // task.
    EXPECT_EQ(gantt.GetSelection(), ObjectSet({&cut}));
}

}  // namespace
}  // namespace mw::gui
