/*
 * Runs a PropertyWidget over objects of a test project and checks what its tree shows, what an
 * edit stores and which history step it leaves. The fixture creates and changes objects inside
 * transactions, finds rows by the property key kept in an item role, and edits by writing the
 * value column of a row, mostly without opening an editor. Tests then compare the objects, the
 * message of the history head and, after an undo, the restored values. Callbacks that answer a
 * modal dialog are queued before the action that opens it, because the trigger does not return
 * until the dialog is closed. The application's settings are shared between tests, so the fixture
 * clears the pane's group before each one.
 */
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "shell/ModalAnswerer.h"
#include "gui/document/Document.h"
#include "domain/project/Project.h"
#include "domain/core/Variant.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/Global.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/shell/MainWindow.h"
#include "presentation/graphics/Image.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/Color.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using ObjectSet = std::unordered_set<domain::Object*>;
// Item role under which column 0 of a row holds the property key, such as "custom/depth", as
// opposed to the text shown there. It has to equal the role the pane writes, or FindRow finds
// nothing under any key.
constexpr int kNameRole = Qt::UserRole + 1;

// Base of the tests below. Creation and changes go through InTransaction, so each helper call is
// finished before a pane looks at the objects.
class PropertyWidgetTest : public test::GuiTest {
protected:
    // Removing a group removes the keys below it too, such as PropertyWidget/columnCoefficient, so
    // a column share stored by an earlier test cannot set the widths in this one.
    PropertyWidgetTest() { QSettings().remove(QStringLiteral("PropertyWidget")); }
    ~PropertyWidgetTest() override
    {
        // Warnings of the edit barrier are opened without blocking; they go with the test.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(widget)) {
                widget->close();
                // close() hides the box at once, while the deletion waits until control is back in
                // an event loop, so nothing is destroyed while this loop is still walking the
                // widgets.
                widget->deleteLater();
            }
        }
    }

    // Creates a task below the root task and names it, in a transaction of its own. An undo of a
    // later edit therefore takes back that edit and leaves the task. The reference stays usable
    // after the transaction; the caller does not delete the task.
    domain::Task& MakeTask(const std::string& name)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(*Project().rootTask(), nullptr, nullptr);
            // Called straight after construction and before the first property is set, an order
            // kept wherever a test creates an object.
            task->NotifyCreated();
            task->SetProperty("name", name);
        });
        return *task;
    }
    // Takes the name without its "custom/" prefix. The type held by the value matters: a text has
    // to be passed as std::string, because a bare literal would be stored in the any as a const
    // char pointer.
    void SetCustom(domain::Object& object, const std::string& name, const std::any& value)
    {
        InTransaction([&] { object.SetProperty("custom/" + name, value); });
    }

    // The first tree found below the pane, which must have one since the result is dereferenced.
    static QTreeWidget& Tree(PropertyWidget& widget) { return *widget.findChild<QTreeWidget*>(); }
    // Finds an action by its exact, case-sensitive text. When none matches, the failure is
    // recorded and the first action is returned, since a reference must refer to something; the
    // test goes on with that wrong action but is already marked as failed.
    static QAction& Action(PropertyWidget& widget, const char* text)
    {
        for (QAction* action : widget.findChildren<QAction*>()) {
            if (action->text() == QLatin1String(text)) {
                return *action;
            }
        }
        ADD_FAILURE() << "no action " << text;
        return *widget.findChildren<QAction*>().front();
    }
    // Searches the two levels of the tree, categories and their rows, by property key. Null means
    // that the pane has no such row, be it filtered out or not common to the objects, and several
    // tests rely on that to prove absence. Look the row up again after new objects, a new filter
    // or a refresh instead of keeping the pointer.
    static QTreeWidgetItem* FindRow(PropertyWidget& widget, const QString& name)
    {
        QTreeWidget& tree = Tree(widget);
        for (int c = 0; c < tree.topLevelItemCount(); ++c) {
            QTreeWidgetItem* category = tree.topLevelItem(c);
            for (int r = 0; r < category->childCount(); ++r) {
                if (category->child(r)->data(0, kNameRole).toString() == name) {
                    return category->child(r);
                }
            }
        }
        return nullptr;
    }
    // The message of the newest history step. Comparing it before and after an action shows
    // whether a step with another message was added.
    std::string LastStep() const { return History().GetHead().GetMessage(); }
    /// Sets the row `name` of a new pane over `objects` before the row ever showed; the edit
    /// is committed at once.
    void EditUnshownRow(const ObjectSet& objects, const QString& name, const QVariant& value)
    {
        PropertyWidget fresh(nullptr);
        fresh.SetObjects(nullptr, objects);
        QTreeWidgetItem* unshown = FindRow(fresh, name);
        // An ASSERT leaves only this helper; the calling test carries on with the failure
        // recorded.
        ASSERT_NE(unshown, nullptr);
        // No data() call comes before this, so the edit has to cope with a row whose common value
        // was never asked for.
        unshown->setData(1, Qt::EditRole, value);
        EXPECT_FALSE(History().IsChangesPending());
    }
    /// Answers the next modal dialog: fills the custom property dialog and accepts it.
    static void AnswerCreateDialog(const QString& name, const QString& type)
    {
        // Name and type are captured by value because this function has returned by the time the
        // timer fires.
        QTimer::singleShot(0, [name, type] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit*>()->setText(name);
            auto* box = dialog->findChild<QComboBox*>();
            // The type must match an entry's text: findText gives -1 for an unknown one, which
            // would leave the box without a choice.
            box->setCurrentIndex(box->findText(type));
            dialog->accept();
        });
    }
};

TEST_F(PropertyWidgetTest, WithoutObjectsThePaneIsEmptyAndDisabled)
{
    PropertyWidget widget(nullptr);
    widget.SetObjects(nullptr, {});
    EXPECT_FALSE(widget.isEnabled());
    EXPECT_EQ(Tree(widget).topLevelItemCount(), 0);
    // The texts of all labels are gathered so that the count may stand in whichever label the pane
    // uses, and a failure prints what was there.
    QStringList texts;
    for (QLabel* label : widget.findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("0 objects"))) << texts.join(QLatin1Char('|')).toStdString();
}

// The name contains markup on purpose. The header label shows rich text, so the name must arrive
// escaped ("<" as "&lt;", "&" as "&amp;") inside the bold tags, while the name row holds the raw
// text that an edit would store.
TEST_F(PropertyWidgetTest, TheHeaderEscapesTheNameAndMarksItBold)
{
    domain::Task& task = MakeTask("<i>Cut & fill</i>");
    PropertyWidget widget(nullptr);
    widget.SetObjects(nullptr, {&task});
    EXPECT_TRUE(widget.isEnabled());
    // Without this flag the test would pass when no label starts with a bold tag, as the check in
    // the loop would never run.
    bool found = false;
    for (QLabel* label : widget.findChildren<QLabel*>()) {
        if (label->text().startsWith(QLatin1String("<b>"))) {
            found = true;
            EXPECT_TRUE(label->text().startsWith(QStringLiteral("<b>&lt;i&gt;Cut &amp; fill&lt;/i&gt;</b> ")))
                << label->text().toStdString();
        }
    }
    EXPECT_TRUE(found);
    QTreeWidgetItem* name = FindRow(widget, QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->data(1, Qt::EditRole).toString(), QStringLiteral("<i>Cut & fill</i>"));
    EXPECT_TRUE(name->flags() & Qt::ItemIsEditable);
    // Enabled for one object; the next test expects the same action disabled for two.
    EXPECT_TRUE(Action(widget, "Modify object").isEnabled());
}

TEST_F(PropertyWidgetTest, DifferentValuesShowEmptyAndOneEditSetsAllInOneStep)
{
    domain::Task& a = MakeTask("North");
    domain::Task& b = MakeTask("South");
    PropertyWidget widget(nullptr);
    widget.SetObjects(nullptr, {&a, &b});
    EXPECT_FALSE(Action(widget, "Modify object").isEnabled());
    QTreeWidgetItem* name = FindRow(widget, QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    // "North" and "South" have no common value, so the row offers an empty text rather than the
    // name of either task.
    EXPECT_TRUE(name->data(1, Qt::EditRole).toString().isEmpty());
    name->setData(1, Qt::EditRole, QStringLiteral("Both"));
    EXPECT_EQ(a.GetPropertyValue<std::string>("name", {}), "Both");
    EXPECT_EQ(b.GetPropertyValue<std::string>("name", {}), "Both");
    // The message carries the displayed label "Name", not the key "name".
    EXPECT_EQ(LastStep(), "Changed: Name");
    EXPECT_FALSE(History().IsChangesPending());
    // A single undo has to bring back both names, which proves that the two changes were stored as
    // one step.
    Doc().Undo();
    EXPECT_EQ(a.GetPropertyValue<std::string>("name", {}), "North");
    EXPECT_EQ(b.GetPropertyValue<std::string>("name", {}), "South");
}

/// A property of several kinds, the value every task gets and the one a single task differs by.
struct MergeCase {
    // The key as SetProperty takes it, including the "custom/" prefix where there is one.
    const char* name;
    // Holds exactly the type the property stores: 700 is an int, 0.25 a double, and texts are
    // wrapped in std::string.
    std::any same;
    std::any other;
};

// Compares a pane over five tasks with a pane over one, for a text, an integer, a flag, a fraction
// and a custom number. For each it checks the agreeing state, then lets one task differ, edits the
// row back to the shared value and checks that repeating the edit adds nothing.
TEST_F(PropertyWidgetTest, ARowMergedWhenShownMatchesTheFullMergeAndItsEditSetsEveryObject)
{
    const MergeCase cases[] = {
        {"comment", std::string("Drainage"), std::string("Culvert")},
        {"priority", 700, 300},
        {"milestone", true, false},
        {"completion", 0.25, 0.5},
        {"custom/Lot", 4.0, 5.0},
    };
    std::vector<domain::Task*> tasks;
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        tasks.push_back(&MakeTask(name));
    }
    const ObjectSet all(tasks.begin(), tasks.end());
    const QLocale locale;
    for (const MergeCase& row : cases) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        // Brings the five tasks to the same value. For "custom/Lot" this also creates the
        // property, which the new tasks do not have yet.
        InTransaction([&] {
            for (domain::Task* task : tasks) {
                task->SetProperty(row.name, row.same);
            }
        });
        // What the full merge shows: the value of one task when all agree, an empty value when not.
        PropertyWidget single(nullptr);
        single.SetObjects(nullptr, {tasks.front()});
        QTreeWidgetItem* alone = FindRow(single, name);
        ASSERT_NE(alone, nullptr);
        // The shared value in the form the pane itself uses. It serves as the expected value and
        // is later written back as the edit, so the test needs no conversion of its own from
        // std::any.
        const QVariant agreed = alone->data(1, Qt::EditRole);
        {
            PropertyWidget widget(nullptr);
            widget.SetObjects(nullptr, all);
            QTreeWidgetItem* item = FindRow(widget, name);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(ToString(item->data(1, Qt::EditRole), locale), ToString(agreed, locale));
            EXPECT_TRUE(item->flags() & Qt::ItemIsEditable);
        }
        // Visits the first and the last task only: with five tasks the step is 4, so the index
        // runs 0, 4 and stops at 8. The list needs at least two tasks, because with one the step
        // would be 0 and the loop would not end.
        for (std::size_t differing = 0; differing < tasks.size(); differing += tasks.size() - 1) {
            InTransaction([&] { tasks[differing]->SetProperty(row.name, row.other); });
            PropertyWidget widget(nullptr);
            widget.SetObjects(nullptr, all);
            QTreeWidgetItem* item = FindRow(widget, name);
            ASSERT_NE(item, nullptr);
            // Asks only for a text other than the agreed one, so the check fits all five kinds
            // without fixing how an empty flag or number looks.
            EXPECT_NE(ToString(item->data(1, Qt::EditRole), locale), ToString(agreed, locale));
            // An edit of a row not yet shown sets every task, as one step.
            EditUnshownRow(all, name, agreed);
            // Besides checking the edit, this confirms that the tasks agree again, which the next
            // turn of the loop starts from.
            for (const domain::Task* task : tasks) {
                EXPECT_TRUE(domain::AreValuesEqual(task->GetPropertyValue(row.name), row.same)) << task->GetName();
            }
            // The same value again is no change: no step is added.
            const serialization::Snapshot* head = &History().GetHead();
            PropertyWidget again(nullptr);
            again.SetObjects(nullptr, all);
            FindRow(again, name)->setData(1, Qt::EditRole, agreed);
            EXPECT_EQ(&History().GetHead(), head);
        }
    }
}

// Mixes three tasks with two locations. Only rows known to both classes may appear, and a shared
// row must merge and edit across the classes just as it does within one.
TEST_F(PropertyWidgetTest, APaneOverTasksAndLocationsMergesAndEditsTheRowsTheyShare)
{
    std::vector<domain::Object*> objects{&MakeTask("A"), &MakeTask("B"), &MakeTask("C")};
    InTransaction([&] {
        for (int i = 0; i < 2; ++i) {
            auto* location = new domain::Location(Project());
            location->NotifyCreated();
            objects.push_back(location);
        }
    });
    const ObjectSet all(objects.begin(), objects.end());
    // A row of one class only is no row of the mixed pane, whichever object comes first.
    const struct {
        const char* name;
        domain::Object* owner;
    } ownRows[] = {{"priority", objects.front()}, {"roadClass", objects.back()}};
    for (const auto& own : ownRows) {
        SCOPED_TRACE(own.name);
        PropertyWidget alone(nullptr);
        alone.SetObjects(nullptr, {own.owner});
        // The row has to exist for its owner alone. Otherwise a misspelt key would make the check
        // on the mixed pane pass for the wrong reason.
        EXPECT_NE(FindRow(alone, QString::fromLatin1(own.name)), nullptr);
        PropertyWidget mixed(nullptr);
        mixed.SetObjects(nullptr, all);
        EXPECT_EQ(FindRow(mixed, QString::fromLatin1(own.name)), nullptr);
    }
    const MergeCase cases[] = {
        {"comment", std::string("Drainage"), std::string("Culvert")},
        {"name", std::string("Km 4"), std::string("Km 5")},
    };
    for (const MergeCase& row : cases) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        // Throws for anything but std::string, so cases added to this table must be texts.
        const QString same = QString::fromStdString(std::any_cast<std::string>(row.same));
        InTransaction([&] {
            for (domain::Object* object : objects) {
                object->SetProperty(row.name, row.same);
            }
        });
        {
            PropertyWidget widget(nullptr);
            widget.SetObjects(nullptr, all);
            QTreeWidgetItem* item = FindRow(widget, name);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->data(1, Qt::EditRole).toString(), same);
            EXPECT_TRUE(item->flags() & Qt::ItemIsEditable);
        }
        // Whichever object differs, of either class and wherever it comes in the pane's
        // order, the row shows no common value; its edit sets every object in one step.
        for (domain::Object* differing : objects) {
            SCOPED_TRACE(differing->GetClassName());
            // Each turn starts with the five objects in agreement, because the edit at the end of
            // the previous turn set them back to the shared value.
            InTransaction([&] { differing->SetProperty(row.name, row.other); });
            PropertyWidget widget(nullptr);
            widget.SetObjects(nullptr, all);
            QTreeWidgetItem* item = FindRow(widget, name);
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(item->data(1, Qt::EditRole).toString().isEmpty());
            EditUnshownRow(all, name, same);
            for (const domain::Object* object : objects) {
                EXPECT_EQ(object->GetPropertyValue<std::string>(row.name, {}), std::any_cast<std::string>(row.same));
            }
        }
    }
}

// A task with a material shows the material's colour in its row, not the one stored on the task
// itself, so tasks with different colours of their own still merge to one value.
TEST_F(PropertyWidgetTest, TasksOfOneMaterialShareItsColourWhateverTheirOwn)
{
    domain::Material* material = nullptr;
    std::vector<domain::Task*> tasks;
    InTransaction([&] {
        material = new domain::Material(Project());
        material->NotifyCreated();
        material->SetProperty("color", serialization::Color(0xFF102030u));
        // Three different colours: a merge that read the tasks' own values would find no
        // agreement, and the comparison below would fail.
        for (const std::uint32_t own : {0xFFA0B0C0u, 0xFF405060u, 0xFF708090u}) {
            auto* task = new domain::Task(*Project().rootTask(), material, nullptr);
            task->NotifyCreated();
            task->SetProperty("color", serialization::Color(own));
            tasks.push_back(task);
        }
    });
    PropertyWidget single(nullptr);
    single.SetObjects(nullptr, {tasks.front()});
    QTreeWidgetItem* alone = FindRow(single, QStringLiteral("color"));
    ASSERT_NE(alone, nullptr);
    const QVariant shared = alone->data(1, Qt::EditRole);
    PropertyWidget widget(nullptr);
    widget.SetObjects(nullptr, ObjectSet(tasks.begin(), tasks.end()));
    QTreeWidgetItem* row = FindRow(widget, QStringLiteral("color"));
    ASSERT_NE(row, nullptr);
    // Each task shows its material's colour, so all of them agree.
    EXPECT_EQ(row->data(1, Qt::EditRole), shared);
    // Two invalid variants compare equal, so the comparison above could pass with no colour at
    // all; this rules that out.
    EXPECT_TRUE(shared.isValid());
}

// An empty editor can mean "the values differ" or "(None) was chosen", and the pane must tell them
// apart. Leaving the list untouched must change nothing, while picking "(None)" must clear the
// reference on both tasks in one step.
TEST_F(PropertyWidgetTest, NonePickedOnAReferenceRowWhoseObjectsDifferClearsItOnEveryObject)
{
    std::vector<domain::Task*> tasks;
    std::vector<domain::Material*> materials;
    InTransaction([&] {
        for (const char* name : {"Earth", "Rock"}) {
            auto* material = new domain::Material(Project());
            material->NotifyCreated();
            material->SetName(name);
            auto* task = new domain::Task(*Project().rootTask(), material, nullptr);
            task->NotifyCreated();
            materials.push_back(material);
            tasks.push_back(task);
        }
    });
    PropertyWidget widget(nullptr);
    widget.resize(500, 700);
    widget.SetObjects(nullptr, ObjectSet(tasks.begin(), tasks.end()));
    // The test works through a real editor in the tree, so the pane is shown and its pending
    // events are handled first.
    widget.show();
    QApplication::processEvents();
    QTreeWidget& tree = Tree(widget);
    const QString before = QString::fromStdString(LastStep());
    // The list opened and left without a choice, then "(None)" picked from it.
    for (const bool pick : {false, true}) {
        SCOPED_TRACE(pick ? "picked" : "left");
        QTreeWidgetItem* row = FindRow(widget, QStringLiteral("material"));
        ASSERT_NE(row, nullptr);
        tree.setCurrentItem(row, 1);
        tree.editItem(row, 1);
        // While a cell is being edited, indexWidget returns its editor; a null here means that no
        // combo box was opened.
        auto* box = qobject_cast<QComboBox*>(tree.indexWidget(tree.indexFromItem(row, 1)));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->currentText(), QString());
        if (pick) {
            box->setCurrentIndex(box->findText(QStringLiteral("(None)")));
            // findText gives -1 if the list has no "(None)" entry, and this stops the test there
            // instead of letting it hand back an empty choice.
            ASSERT_GE(box->currentIndex(), 0);
        }
        // Away to the name row, which hands the editor's value back.
        tree.setCurrentItem(FindRow(widget, QStringLiteral("name")), 1);
        QApplication::processEvents();
        if (pick) {
            ASSERT_EQ(LastStep(), "Changed: Material");
            EXPECT_EQ(tasks[0]->material(), tasks[1]->material());
        } else {
            EXPECT_EQ(QString::fromStdString(LastStep()), before);
            EXPECT_EQ(tasks[0]->material(), materials[0]);
        }
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            // One comparison for both passes: a task still has its own material when the list was
            // left, and no longer has it after the pick.
            EXPECT_EQ(tasks[i]->material() == materials[i], !pick) << i;
        }
    }
    // One undo restores Earth and Rock to their tasks, so clearing both was a single step.
    Doc().Undo();
    EXPECT_EQ(tasks[0]->material(), materials[0]);
    EXPECT_EQ(tasks[1]->material(), materials[1]);
}

TEST_F(PropertyWidgetTest, ARowFirstShownAfterAnObjectWentShowsNoCommonValue)
{
    // Whether another row showed before the object went or none did.
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore);
        std::vector<domain::Task*> tasks{&MakeTask("A"), &MakeTask("B"), &MakeTask("C")};
        InTransaction([&] {
            for (domain::Task* task : tasks) {
                task->comment.Set("Culvert");
                task->SetProperty("priority", 700);
            }
        });
        PropertyWidget widget(nullptr);
        widget.SetObjects(nullptr, ObjectSet(tasks.begin(), tasks.end()));
        // Only the pointer is taken here. The value is first read after the deletion, which is the
        // case under test; reading it now would let the pane merge while the three tasks still
        // exist.
        QTreeWidgetItem* comment = FindRow(widget, QStringLiteral("comment"));
        ASSERT_NE(comment, nullptr);
        if (shownBefore) {
            QTreeWidgetItem* priority = FindRow(widget, QStringLiteral("priority"));
            ASSERT_NE(priority, nullptr);
            // Reading this value makes the priority row the first one shown, so that the pane has
            // already merged something when the task goes.
            EXPECT_EQ(ToString(priority->data(1, Qt::EditRole), QLocale()), QStringLiteral("700"));
        }
        // Before the pane hears of it, as between a deletion and the next selection.
        InTransaction([&] { tasks[1]->Destroy(); });
        // The two remaining tasks still agree on "Culvert", yet the row has to come up empty,
        // because one of the objects the pane was given no longer exists.
        EXPECT_TRUE(comment->data(1, Qt::EditRole).toString().isEmpty());
    }
}

// The edit must be undone as a whole: no step, nothing pending, both names as before. The row is
// then refreshed from the objects, not left with the refused value.
TEST_F(PropertyWidgetTest, AFailedEditCommitsNothingAndShowsTheStoredValuesAgain)
{
    domain::Task& a = MakeTask("North");
    domain::Task& b = MakeTask("South");
    PropertyWidget widget(nullptr);
    widget.SetObjects(nullptr, {&a, &b});
    QTreeWidgetItem* name = FindRow(widget, QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    const std::string before = LastStep();
    // A list of lines cannot be stored as a name: the first object already refuses it.
    name->setData(1, Qt::EditRole, QStringList{QStringLiteral("x"), QStringLiteral("y")});
    EXPECT_EQ(LastStep(), before);
    EXPECT_FALSE(History().IsChangesPending());
    EXPECT_EQ(a.GetPropertyValue<std::string>("name", {}), "North");
    EXPECT_EQ(b.GetPropertyValue<std::string>("name", {}), "South");
    // The pane shows the stored values again once the event loop runs.
    QApplication::processEvents();
    // Looked up again because the refresh may have replaced the row's item.
    name = FindRow(widget, QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    // The type is checked because the text could not tell the two states apart: the differing
    // names give an empty string, and a list of two strings converts to an empty string as well.
    EXPECT_EQ(name->data(1, Qt::EditRole).typeId(), QMetaType::QString);
}

// With several objects, the custom rows come from the first one. One that the others lack is shown
// but disabled, and one that only a later object has gets no row.
TEST_F(PropertyWidgetTest, ACustomPropertyOfTheFirstObjectOnlyIsReadOnly)
{
    domain::Task& a = MakeTask("North");
    domain::Task& b = MakeTask("South");
    const ObjectSet objects{&a, &b};
    // The set is hashed, so its order does not follow the order of insertion. The test asks which
    // task comes first instead of assuming it is North.
    domain::Object* first = *objects.begin();
    domain::Object* second = first == &a ? &b : &a;
    SetCustom(*first, "mine", 2.0);
    SetCustom(*second, "theirs", 3.0);
    PropertyWidget widget(nullptr);
    widget.SetObjects(nullptr, objects);
    QTreeWidgetItem* mine = FindRow(widget, QStringLiteral("custom/mine"));
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(mine->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(mine->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(FindRow(widget, QStringLiteral("custom/theirs")), nullptr);

    // Shown alone, the first object edits it.
    widget.SetObjects(nullptr, {first});
    mine = FindRow(widget, QStringLiteral("custom/mine"));
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(mine->data(1, Qt::EditRole).toDouble(), 2.0);
}

TEST_F(PropertyWidgetTest, TheFilterMatchesNamesOrValuesAndExpandsEveryCategory)
{
    domain::Task& task = MakeTask("Quarry road");
    SetCustom(task, "zeta", std::string("gravel"));
    PropertyWidget widget(nullptr);
    widget.SetObjects(nullptr, {&task});
    QTreeWidget& tree = Tree(widget);
    for (int c = 0; c < tree.topLevelItemCount(); ++c) {
        // Collapsed beforehand, so that finding the categories open later proves that the filter
        // opened them.
        tree.topLevelItem(c)->setExpanded(false);
    }
    // With no cell being edited, the filter box is the first line edit found below the pane.
    auto* filter = widget.findChild<QLineEdit*>();
    // Matches the name row regardless of case. Neither "zeta" nor its value "gravel" contains
    // "nam", so that row has to go.
    filter->setText(QStringLiteral("NAM"));
    EXPECT_NE(FindRow(widget, QStringLiteral("name")), nullptr);
    EXPECT_EQ(FindRow(widget, QStringLiteral("custom/zeta")), nullptr);
    for (int c = 0; c < tree.topLevelItemCount(); ++c) {
        EXPECT_TRUE(tree.topLevelItem(c)->isExpanded()) << tree.topLevelItem(c)->text(0).toStdString();
    }
    // Found through its value this time: "gravel" contains it, while "zeta", "name" and "Quarry
    // road" do not.
    filter->setText(QStringLiteral("GRAV"));
    EXPECT_NE(FindRow(widget, QStringLiteral("custom/zeta")), nullptr);
    EXPECT_EQ(FindRow(widget, QStringLiteral("name")), nullptr);
    // Categories whose rows all fail the filter stay, empty.
    EXPECT_GT(tree.topLevelItemCount(), 1);
}

TEST_F(PropertyWidgetTest, CreatingACustomNumberGivesEveryObjectZeroInOneStep)
{
    domain::Task& a = MakeTask("A");
    domain::Task& b = MakeTask("B");
    domain::Task& c = MakeTask("C");
    PropertyWidget widget(nullptr);
    // The look for the new row further down makes no second SetObjects call, so the pane has to
    // pick the row up by itself, with this flag on.
    widget.m_autoUpdate = true;
    widget.SetObjects(nullptr, {&a, &b, &c});
    AnswerCreateDialog(QStringLiteral("depth"), QStringLiteral("Number"));
    Action(widget, "Create custom property").trigger();
    EXPECT_EQ(LastStep(), "Create custom property: depth");
    for (domain::Task* task : {&a, &b, &c}) {
        const std::any value = task->GetPropertyValue("custom/depth");
        // The stored type is part of the check: an int zero would fail here, and the cast below
        // would throw on it.
        ASSERT_EQ(value.type(), typeid(double));
        EXPECT_EQ(std::any_cast<double>(value), 0.0);
    }
    EXPECT_NE(FindRow(widget, QStringLiteral("custom/depth")), nullptr);
    Doc().Undo();
    // The undo has to remove the property itself, not merely reset its value.
    EXPECT_EQ(a.FindProperty("custom/depth"), nullptr);
}

TEST_F(PropertyWidgetTest, ABlankOrBracketedCustomNameCreatesNothing)
{
    domain::Task& task = MakeTask("A");
    PropertyWidget widget(nullptr);
    widget.SetObjects(nullptr, {&task});
    const std::string before = LastStep();
    // An empty name, one of blanks only, and one with brackets; each must be refused with a
    // message and leave the history alone.
    for (const QString& name : {QString(), QStringLiteral("  "), QStringLiteral("a[1]")}) {
        AnswerCreateDialog(name, QStringLiteral("Flag"));
        // The command shows why itself, rather than throwing through Qt.
        Action(widget, "Create custom property").trigger();
        QStringList shown;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(window); box != nullptr && box->isVisible()) {
                shown.append(box->text());
                // Removed at once so that the next turn counts only its own message.
                // topLevelWidgets returned a list of its own, so the deletion does not disturb the
                // loop.
                delete box;
            }
        }
        // Stops the test unless exactly one message was shown, which also keeps shown[0] below
        // within range.
        ASSERT_EQ(shown.size(), 1) << name.toStdString();
        EXPECT_FALSE(shown[0].isEmpty()) << name.toStdString();
        EXPECT_EQ(LastStep(), before);
        EXPECT_FALSE(History().IsChangesPending());
    }
    for (const char* name : {"custom/", "custom/  ", "custom/a[1]"}) {
        EXPECT_EQ(task.FindProperty(name), nullptr) << name;
    }
}

TEST_F(PropertyWidgetTest, AnExistingCustomNameAsksBeforeItsValuesAreReplaced)
{
    domain::Task& task = MakeTask("A");
    SetCustom(task, "depth", 7.0);
    PropertyWidget widget(nullptr);
    widget.SetObjects(nullptr, {&task});
    const std::string before = LastStep();
    // The order matters: "No" must leave the 7.0 in place, so that "Yes" then has a value to
    // replace with 0.0.
    for (const auto button : {QMessageBox::No, QMessageBox::Yes}) {
        AnswerCreateDialog(QStringLiteral("depth"), QStringLiteral("Number"));
        // The question comes once the dialog has closed, however long that takes.
        test::ModalAnswerer answerer([button](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            if (box == nullptr) {
                // Declines any modal that is not a message box, such as the creation dialog, which
                // the queued callback fills in.
                return false;
            }
            box->button(button)->click();
            return true;
        });
        Action(widget, "Create custom property").trigger();
        EXPECT_EQ(answerer.answered, 1);
        if (button == QMessageBox::No) {
            EXPECT_EQ(LastStep(), before);
            // The fallback of -1.0 differs from both 7.0 and 0.0, so a property that has vanished
            // cannot pass for an unchanged or a replaced one.
            EXPECT_EQ(task.GetPropertyValue<double>("custom/depth", -1.0), 7.0);
        }
    }
    EXPECT_EQ(LastStep(), "Create custom property: depth");
    EXPECT_EQ(task.GetPropertyValue<double>("custom/depth", -1.0), 0.0);
}

// The delete action is meant for custom rows: one registered row among the selected ones disables
// it, even with two custom rows beside it. Deleting several rows removes them from both tasks in
// one step that names each row.
TEST_F(PropertyWidgetTest, DeletingSelectedCustomPropertiesSkipsRegisteredOnes)
{
    domain::Task& a = MakeTask("A");
    domain::Task& b = MakeTask("B");
    for (domain::Task* task : {&a, &b}) {
        SetCustom(*task, "alpha", 1.0);
        SetCustom(*task, "beta", 2.0);
    }
    PropertyWidget widget(nullptr);
    widget.SetObjects(nullptr, {&a, &b});
    QAction& remove = Action(widget, "Delete custom property");
    EXPECT_FALSE(remove.isEnabled());
    QTreeWidgetItem* beta = FindRow(widget, QStringLiteral("custom/beta"));
    QTreeWidgetItem* alpha = FindRow(widget, QStringLiteral("custom/alpha"));
    QTreeWidgetItem* name = FindRow(widget, QStringLiteral("name"));
    ASSERT_TRUE(alpha && beta && name);
    beta->setSelected(true);
    alpha->setSelected(true);
    EXPECT_TRUE(remove.isEnabled());
    name->setSelected(true);
    EXPECT_FALSE(remove.isEnabled());
    Tree(widget).clearSelection();
    // Clearing the selection leaves the action enabled, while a fresh pane starts with it
    // disabled; the test pins both states.
    EXPECT_TRUE(remove.isEnabled());

    beta->setSelected(true);
    alpha->setSelected(true);
    QStringList expected;
    // The step lists the labels in the order of selectedItems(), so the expected text is built
    // from that same call, and before the trigger, while the items still exist.
    for (QTreeWidgetItem* item : Tree(widget).selectedItems()) {
        expected << item->text(0);
    }
    EXPECT_EQ(expected.size(), 2);
    remove.trigger();
    EXPECT_EQ(QString::fromStdString(LastStep()),
              QStringLiteral("Delete custom property: ") + expected.join(QStringLiteral(", ")));
    for (domain::Task* task : {&a, &b}) {
        EXPECT_EQ(task->FindProperty("custom/alpha"), nullptr);
        EXPECT_EQ(task->FindProperty("custom/beta"), nullptr);
        // The names were "A" and "B", so a length of 1 shows that the registered property came
        // through the deletion.
        EXPECT_EQ(task->GetPropertyValue<std::string>("name", {}).size(), 1u);
    }
}

// The stored text must not leak through the row's value, the filter or the editor, yet the row
// must remain editable and findable by its name.
TEST_F(PropertyWidgetTest, APasswordShowsMaskedAndNeverAsText)
{
    presentation::Image* image = nullptr;
    InTransaction([&] {
        auto* view = new presentation::ViewSettings(*GetSettings());
        view->NotifyCreated();
        const presentation::Image::Data bytes{1, 2, 3};
        image = new presentation::Image(bytes.data(), bytes.size(), *view);
        image->NotifyCreated();
        image->password.Set("hunter2");
    });
    PropertyWidget widget(nullptr);
    widget.resize(400, 600);
    widget.SetObjects(nullptr, {image});
    QTreeWidgetItem* password = FindRow(widget, QStringLiteral("password"));
    ASSERT_NE(password, nullptr);
    // Looks for only the beginning of the stored text, so a value that was merely cut short would
    // fail too.
    EXPECT_FALSE(password->data(1, Qt::EditRole).toString().contains(QLatin1String("hunter")));
    QAbstractItemDelegate* delegate = Tree(widget).itemDelegate();
    QStyleOptionViewItem option;
    const QModelIndex index = Tree(widget).indexFromItem(password, 1);
    EXPECT_EQ(delegate->sizeHint(option, index).isValid(), true);
    // The filter cannot find the row by its secret.
    widget.findChild<QLineEdit*>()->setText(QStringLiteral("hunter2"));
    EXPECT_EQ(FindRow(widget, QStringLiteral("password")), nullptr);
    widget.findChild<QLineEdit*>()->setText(QStringLiteral("pass"));
    // The earlier filter had dropped the row, so its old pointer is not used again.
    password = FindRow(widget, QStringLiteral("password"));
    ASSERT_NE(password, nullptr);
    ASSERT_TRUE(password->flags() & Qt::ItemIsEditable);

    // Editing opens a password-echo editor that starts empty; what is typed is stored.
    QTreeWidget& tree = Tree(widget);
    widget.show();
    tree.setCurrentItem(password, 1);
    tree.editItem(password, 1);
    auto* editor = qobject_cast<QLineEdit*>(tree.indexWidget(tree.indexFromItem(password, 1)));
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor->echoMode(), QLineEdit::Normal);
    // An empty start keeps the stored text out of the editor as well; what is typed replaces it as
    // a whole.
    EXPECT_TRUE(editor->text().isEmpty());
    editor->setText(QStringLiteral("s3cret"));
    // Return closes the editor and hands its text to the row, which commits it as a step.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(image->password.GetStored(), "s3cret");
    EXPECT_EQ(LastStep(), "Changed: Password");
}

TEST_F(PropertyWidgetTest, TheMainWindowsPaneSizesItsFirstColumnFromTheStoredShare)
{
    struct Case {
        // The value put into the settings beforehand; an invalid variant stands for a missing key.
        QVariant stored;
        // The share of the tree's width that the first column must then take.
        double share;
    };
    // Shares outside 0.1 to 0.9 are pulled to the nearer limit (0.95 gives 0.9, 0.05 gives 0.1), a
    // missing one counts as 0.5, and 0.3 is used as stored.
    for (const Case& c : {Case{0.95, 0.9}, Case{0.05, 0.1}, Case{QVariant(), 0.5}, Case{0.3, 0.3}}) {
        if (c.stored.isValid()) {
            QSettings().setValue(QStringLiteral("PropertyWidget/columnCoefficient"), c.stored);
        } else {
            QSettings().remove(QStringLiteral("PropertyWidget/columnCoefficient"));
        }
        auto* widget = new PropertyWidget(&Window());
        // Turns the child of the main window into a window of its own, so that resize() decides
        // its size.
        widget->setWindowFlag(Qt::Window);
        widget->resize(600, 400);
        widget->show();
        QApplication::processEvents();
        QTreeWidget& tree = Tree(*widget);
        // The width is cut, not rounded: in a tree 598 pixels wide, a share of 0.3 is 179.4 and
        // gives 179.
        EXPECT_EQ(tree.header()->sectionSize(0), int(tree.width() * c.share)) << c.share;
        delete widget;
    }
    // A drag of the border stores the new share.
    auto* widget = new PropertyWidget(&Window());
    widget->setWindowFlag(Qt::Window);
    widget->resize(600, 400);
    widget->show();
    QApplication::processEvents();
    QTreeWidget& tree = Tree(*widget);
    // The tolerance below allows for whole pixels: a quarter of 598 is cut to 149, which is a
    // share of about 0.249.
    tree.header()->resizeSection(0, tree.width() / 4);
    EXPECT_NEAR(QSettings().value(QStringLiteral("PropertyWidget/columnCoefficient")).toDouble(), 0.25, 0.01);
    // Resizing the pane applies the share and leaves it stored as it was, not rounded to
    // the pixel of each width.
    QSettings().setValue(QStringLiteral("PropertyWidget/columnCoefficient"), 0.3);
    // Every width differs from the one before, so each turn is a real resize. Were the share
    // written back from pixels, it would drift: 0.3 of 733 is cut to 219, which is about 0.2988.
    for (const int width : {601, 733, 999, 417}) {
        widget->resize(width, 400);
        QApplication::processEvents();
        EXPECT_EQ(tree.header()->sectionSize(0), int(tree.width() * 0.3)) << width;
        EXPECT_EQ(QSettings().value(QStringLiteral("PropertyWidget/columnCoefficient")).toDouble(), 0.3) << width;
    }
    delete widget;

    // A pane elsewhere keeps no share.
    QSettings().remove(QStringLiteral("PropertyWidget/columnCoefficient"));
    // Declared before the pane so that it is destroyed after it. In the reverse order the host
    // would delete its child, which lives on the stack.
    QWidget host;
    PropertyWidget other(&host);
    other.resize(600, 400);
    host.show();
    QApplication::processEvents();
    Tree(other).header()->resizeSection(0, 100);
    // The key was removed above, so its mere presence would show that a pane whose parent is not
    // the main window had stored its share.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("PropertyWidget/columnCoefficient")));
}

// Column 0 shows the property's name and is not edited. A key typed while it is current must open
// the editor of the value beside it.
TEST_F(PropertyWidgetTest, TypingOnANameEditsTheValueAndCategoriesOpenNoEditor)
{
    domain::Task& task = MakeTask("Haul road");
    PropertyWidget widget(nullptr);
    widget.resize(500, 700);
    widget.SetObjects(nullptr, {&task});
    widget.show();
    QApplication::processEvents();
    QTreeWidget& tree = Tree(widget);
    QTreeWidgetItem* name = FindRow(widget, QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    tree.setFocus();
    tree.setCurrentItem(name, 0);
    EXPECT_EQ(tree.indexWidget(tree.indexFromItem(name, 0)), nullptr);
    // Sent to the tree itself, as a key press is when no editor is open and the tree has the
    // focus.
    QTest::keyClick(&tree, Qt::Key_X);
    QWidget* editor = tree.indexWidget(tree.indexFromItem(name, 1));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(tree.indexWidget(tree.indexFromItem(name, 0)), nullptr);

    // A category row opens no editor.
    QTreeWidgetItem* category = name->parent();
    // Asks the delegate directly for the category's value cell, so the answer does not depend on
    // whether the view would have tried to edit that row.
    EXPECT_EQ(tree.itemDelegate()->createEditor(tree.viewport(), QStyleOptionViewItem(),
                                                tree.indexFromItem(category, 1)),
              nullptr);
}

}  // namespace
}  // namespace mw::gui
