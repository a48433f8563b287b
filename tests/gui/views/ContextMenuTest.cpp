/*
 * Opens the context menu of a test view and checks its entries, their state, the effect of
 * triggering them and the position of the menu. The fixture registers plain actions, replaces the
 * menu preferences and creates two tasks. Most tests then select objects, and RunMenu queues a
 * callback before it opens the menu, so that the callback can read and trigger entries while the
 * menu is up. Edits run inside transactions, and the head of the history tells which step a
 * triggered entry made. Preferences, view dialogs and registered actions are shared state, so the
 * destructor puts them back or clears them.
 */
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestView.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ViewContextMenu.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/reports/Report.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using domain::Task;

/// A Gantt view over the project's Gantt settings that can show tasks only.
class SettingsView : public test::TestView {
public:
    // The settings are borrowed. The id comes separately so that the same class can also stand in
    // for the map view in the "Show in" test.
    explicit SettingsView(presentation::ViewSettings* settings, const ViewIdType& id)
        : TestView(id), m_settings(settings)
    {
    }
    const presentation::ViewSettings* GetViewSettings() const override { return m_settings; }
    presentation::ViewSettings* GetViewSettings() override { return m_settings; }
    // The cast gives null for anything but a Task, so a report or a location makes this false.
    bool CanShowObject(const domain::Object& object) const override { return dynamic_cast<const Task*>(&object); }
    // Keeps only the last set handed over, which lets a test see whether this view was the one
    // told to show the selection.
    void ShowObjects(const ObjectSet& objects) override { shown = objects; }

    ObjectSet shown;

private:
    presentation::ViewSettings* m_settings;
};

/// One entry of a menu as the test reads it: its text, or ">" and the title of a submenu.
struct Entry {
    QString text;
    // Both flags are copied when the entry is made, so they keep the state from before an action
    // was triggered.
    bool enabled = true;
    bool checked = false;
    // Borrowed from the menu. The tests use it only inside the RunMenu callback, while the menu is
    // still open.
    QAction* action = nullptr;
};

// The saved preferences are members with initialisers, so they are copied before the constructor
// body overwrites the shared ones. The actions are members too, so they outlive the destructor
// body, which takes them out of the ActionManager.
class ContextMenuTest : public test::GuiTest {
protected:
    ContextMenuTest()
        : m_savedActions(GetPreferences().contextMenuActions),
          m_savedProperties(GetPreferences().contextMenuProperties),
          view(GetSettings()->ganttViewSettings(), presentation::GanttViewSettings::GetStaticClassId())
    {
        // The id also becomes the text of the action, which is why the tests can look for plain
        // words such as "Copy" in the menu.
        for (const char* id : {"Properties", "Copy", "Cut", "Paste", "Duplicate", "Delete", "Rename", "NewTask"}) {
            auto action = std::make_unique<QAction>(QString::fromLatin1(id));
            // Registration takes the raw pointer, so it has to come before the unique_ptr is moved
            // into m_actions.
            ActionManager::GetInstance()->Register(QString::fromLatin1(id), action.get(), QStringLiteral("Global"));
            m_actions.push_back(std::move(action));
        }
        // "NoSuchAction" is deliberately absent from the ids registered above, so a menu that did
        // not skip it would show up in the exact comparison of the first test.
        GetPreferences().contextMenuActions = {{presentation::GanttViewSettings::GetStaticClassId(), {"NewTask", "NoSuchAction"}}};
        GetPreferences().contextMenuProperties = MakeDefaultContextMenuProperties();
        InTransaction([&] {
            first = Create<Task>(*Project().rootTask(), nullptr, nullptr);
            second = Create<Task>(*Project().rootTask(), nullptr, nullptr);
        });
        view.resize(300, 200);
    }
    // Everything here runs before the members are destroyed: the window drops its current view
    // before the view goes, and the ActionManager is cleared before the actions it points to are
    // freed.
    ~ContextMenuTest() override
    {
        GetPreferences().contextMenuActions = m_savedActions;
        GetPreferences().contextMenuProperties = m_savedProperties;
        // The callbacks set by a test capture its local variables by reference, and those are gone
        // by now, so both are emptied.
        GetViewDialogs().findView = {};
        GetViewDialogs().newView = {};
        Window().SetCurrentView(nullptr);
        ActionManager::GetInstance()->Clear();
    }

    // Leaves out separators, so an index into the result counts real entries only and does not
    // shift when the menu is grouped differently.
    static std::vector<Entry> Entries(const QMenu& menu)
    {
        std::vector<Entry> entries;
        for (QAction* action : menu.actions()) {
            if (action->isSeparator()) {
                continue;
            }
            const QString text = action->menu() ? QStringLiteral(">") + action->menu()->title() : action->text();
            entries.push_back({text, action->isEnabled(), action->isChecked(), action});
        }
        return entries;
    }
    static QStringList Texts(const std::vector<Entry>& entries)
    {
        QStringList texts;
        for (const Entry& entry : entries) {
            texts << entry.text;
        }
        return texts;
    }
    // Compares the whole text and returns the first match, or null when there is none. The result
    // points into the given list and is valid only as long as that list is.
    static const Entry* Find(const std::vector<Entry>& entries, const QString& text)
    {
        for (const Entry& entry : entries) {
            if (entry.text == text) {
                return &entry;
            }
        }
        return nullptr;
    }
    /// The entry points into the list: a list that ends with the call is refused.
    static const Entry* Find(std::vector<Entry>&& entries, const QString& text) = delete;

    /// Opens the view's menu at the origin and hands it to `inspect` while it runs; the menu
    /// closes afterwards. False when no menu appeared.
    bool RunMenu(const std::function<void(QMenu&)>& inspect, const QPoint& at = QPoint())
    {
        bool shown = false;
        // The timer must be queued before the menu opens: ShowContextMenu is expected to return
        // only once the menu has closed, and the event loop running meanwhile is what fires the
        // callback.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                return;
            }
            // Set before inspect runs, so the result tells only whether a menu appeared. A failed
            // ASSERT inside inspect leaves just that lambda, and the menu is still closed below.
            shown = true;
            inspect(*menu);
            menu->close();
        });
        view.ShowContextMenu(at, nullptr);
        return shown;
    }
    // The entries outlive the menu run, so callers should read only their texts and flags and
    // leave the action pointers alone.
    std::vector<Entry> MenuEntries()
    {
        std::vector<Entry> entries;
        EXPECT_TRUE(RunMenu([&](QMenu& menu) { entries = Entries(menu); }));
        return entries;
    }
    // Builds the expected history message from the property's display text. The lookup result is
    // dereferenced unchecked, so the name must be one the PropertyManager knows.
    QString Changed(const char* name) const
    {
        return QStringLiteral("Changed: %1")
            .arg(PropertyManager::GetInstance().FindPropertyText(QString::fromLatin1(name))->text);
    }

    const ContextMenuMap m_savedActions;
    const ContextMenuMap m_savedProperties;
    // Owns the actions, which the ActionManager knows only as raw pointers.
    std::vector<std::unique_ptr<QAction>> m_actions;
    SettingsView view;
    Task* first = nullptr;
    Task* second = nullptr;
};

// The whole list is compared, so the test fixes the order as well: the configured command, the
// toggle from the view settings, then Paste. Copy, Cut, Delete and the others are registered but
// must not appear.
TEST_F(ContextMenuTest, WithNothingSelectedTheViewEntriesAndPasteRemain)
{
    const auto entries = MenuEntries();
    const QString toggle = PropertyManager::GetInstance().FindPropertyText(QStringLiteral("showMaterialDependencies"))->text;
    // A command id without an action is skipped.
    EXPECT_EQ(Texts(entries), (QStringList{"NewTask", toggle, "Paste"}));
}

TEST_F(ContextMenuTest, OneReportOpensByDefaultAndTwoObjectsOfferNeitherOpenNorProperties)
{
    presentation::Report* report = nullptr;
    InTransaction([&] { report = Create<presentation::Report>(static_cast<domain::Object&>(*GetSettings())); });
    view.SetSelection({report});
    serialization::ObjectIdType opened{};
    // Only notes the requested id and returns no view, so opening the report is observed without
    // creating a real view.
    GetViewDialogs().newView = [&](const ViewIdType& id) -> View* {
        opened = id;
        return nullptr;
    };
    const QString open = QStringLiteral("Open %1").arg(GetClassName(presentation::Report::GetStaticClassId(), false));
    ASSERT_TRUE(RunMenu([&](QMenu& menu) {
        const auto entries = Entries(menu);
        // Stops the lambda before the two indexed reads below if the menu is too short.
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(entries[0].text, open);
        EXPECT_EQ(entries[1].text, QStringLiteral("Properties"));
        EXPECT_EQ(menu.defaultAction(), entries[0].action);
        entries[0].action->trigger();
    }));
    // The view is requested by the object id of the report, not by its class id.
    EXPECT_EQ(opened, report->GetObjectId());

    view.SetSelection({first});
    ASSERT_TRUE(RunMenu([&](QMenu& menu) {
        EXPECT_EQ(Entries(menu).front().text, QStringLiteral("Properties"));
        // With no Open entry for a task, Properties moves to the front and becomes the default.
        EXPECT_EQ(menu.defaultAction(), Entries(menu).front().action);
    }));

    view.SetSelection({first, second});
    const QStringList texts = Texts(MenuEntries());
    EXPECT_FALSE(texts.contains(open));
    EXPECT_FALSE(texts.contains(QStringLiteral("Properties")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Copy")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Rename")));
}

TEST_F(ContextMenuTest, ShowInOpensTheTargetOrRefusesWhatItsOpenViewCannotShow)
{
    presentation::Report* report = nullptr;
    InTransaction([&] { report = Create<presentation::Report>(static_cast<domain::Object&>(*GetSettings())); });
    // The map view is open and shows tasks only; the others are not open.
    SettingsView map(GetSettings()->mapViewSettings(), presentation::MapViewSettings::GetStaticClassId());
    const ViewIdType mapId = presentation::MapViewSettings::GetStaticClassId();
    const ViewIdType ganttId = presentation::GanttViewSettings::GetStaticClassId();
    // Only the map counts as open. The Gantt view under test is reported as not open, so showing
    // something in it has to go through newView.
    GetViewDialogs().findView = [&](const ViewIdType& id) -> View* { return id == mapId ? &map : nullptr; };
    ViewIdType opened{};
    // Records each request but hands out a view only for the Gantt id, so any other target behaves
    // like a view that could not be opened.
    GetViewDialogs().newView = [&](const ViewIdType& id) -> View* {
        opened = id;
        return id == ganttId ? &view : nullptr;
    };
    // Selects the objects, copies the "Show in" targets and triggers the one named after the given
    // view id. The copies are made before the trigger, so their flags describe the menu as it was
    // offered.
    const auto showIn = [&](const ObjectSet& selection, const ViewIdType& trigger) {
        view.SetSelection(selection);
        std::vector<Entry> targets;
        EXPECT_TRUE(RunMenu([&](QMenu& menu) {
            // A named list is needed because Find refuses a temporary one.
            const std::vector<Entry> entries = Entries(menu);
            const Entry* entry = Find(entries, QStringLiteral(">Show in"));
            ASSERT_NE(entry, nullptr);
            targets = Entries(*entry->action->menu());
            for (const Entry& target : targets) {
                if (target.text == GetClassName(trigger, true)) {
                    target.action->trigger();
                }
            }
        }));
        return targets;
    };
    const auto targets = showIn({first, report}, ganttId);
    ASSERT_EQ(targets.size(), 5u);
    EXPECT_EQ(targets[0].text, GetClassName(presentation::ProjectViewSettings::GetStaticClassId(), true));
    EXPECT_EQ(targets[4].text, GetClassName(mapId, true));
    // One object the open view cannot show is enough to disable its entry: the task would pass
    // CanShowObject, the report does not.
    EXPECT_FALSE(targets[4].enabled);
    // A target without an open view has nothing to ask, so it stays enabled even for the mixed
    // selection.
    EXPECT_TRUE(targets[3].enabled);
    EXPECT_EQ(opened, ganttId);
    EXPECT_EQ(view.shown, (ObjectSet{first, report}));

    // With the task alone the map entry is enabled. Triggering it still calls newView, which
    // returns null for this id, so the map found by findView receives nothing.
    EXPECT_TRUE(showIn({first}, mapId)[4].enabled);
    EXPECT_EQ(opened, mapId);
    EXPECT_TRUE(map.shown.empty()) << "newView gave no view to show them in";
}

TEST_F(ContextMenuTest, AMixedFlagShowsUncheckedAndSetsTrueOnAllInOneStep)
{
    GetPreferences().contextMenuProperties = {{Task::GetStaticClassId(), {"milestone", "noSuchProperty", "duration"}}};
    InTransaction([&] { first->SetProperty("milestone", true); });
    view.SetSelection({first, second});
    const QString milestone = PropertyManager::GetInstance().FindPropertyText(QStringLiteral("milestone"))->text;
    // Read after the setup transaction, so that undoing the menu step alone must lead back to this
    // message.
    const std::string before = History().GetHead().GetMessage();
    ASSERT_TRUE(RunMenu([&](QMenu& menu) {
        const auto entries = Entries(menu);
        const Entry* toggle = Find(entries, milestone);
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->action->isCheckable());
        EXPECT_FALSE(toggle->checked);
        EXPECT_TRUE(toggle->enabled);
        // Another type shows its common value, disabled; the unknown name is skipped.
        const QString duration = PropertyManager::GetInstance().FindPropertyText(QStringLiteral("duration"))->text;
        // The loop below passes silently if no text matches, so the flag makes a missing duration
        // entry fail as well.
        bool durationShown = false;
        for (const Entry& entry : entries) {
            if (entry.text.startsWith(duration + QStringLiteral(": "))) {
                durationShown = true;
                EXPECT_FALSE(entry.enabled);
            }
        }
        EXPECT_TRUE(durationShown) << Texts(entries).join(QLatin1Char('|')).toStdString();
        toggle->action->trigger();
    }));
    // Here and below the second argument is the opposite of the expected value, so a property that
    // could not be read does not pass by its fallback.
    EXPECT_TRUE(first->GetPropertyValue<bool>("milestone", false));
    EXPECT_TRUE(second->GetPropertyValue<bool>("milestone", false));
    EXPECT_EQ(QString::fromStdString(History().GetHead().GetMessage()), Changed("milestone"));
    // A single undo has to restore both the old head message and the mixed state, true on the
    // first task and false on the second. Two separate steps would leave one of them changed.
    Doc().Undo();
    EXPECT_EQ(History().GetHead().GetMessage(), before);
    EXPECT_TRUE(first->GetPropertyValue<bool>("milestone", false));
    EXPECT_FALSE(second->GetPropertyValue<bool>("milestone", true));

    // Both true now: checked, and triggering clears both.
    InTransaction([&] { second->SetProperty("milestone", true); });
    ASSERT_TRUE(RunMenu([&](QMenu& menu) {
        const std::vector<Entry> entries = Entries(menu);
        const Entry* toggle = Find(entries, milestone);
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->checked);
        toggle->action->trigger();
    }));
    EXPECT_FALSE(first->GetPropertyValue<bool>("milestone", true));
    EXPECT_FALSE(second->GetPropertyValue<bool>("milestone", true));
}

TEST_F(ContextMenuTest, AnEnumerationOffersItsOptionsWithTheCommonOneChecked)
{
    const PropertyManager& manager = PropertyManager::GetInstance();
    const OptionItem::StringMap options = manager.GetOptionStrings(typeid(Task::Order));
    const QString order = manager.FindPropertyText(QStringLiteral("order"))->text;
    InTransaction([&] {
        first->SetProperty("order", Task::Order(1));
        second->SetProperty("order", Task::Order(1));
    });
    view.SetSelection({first, second});
    ASSERT_TRUE(RunMenu([&](QMenu& menu) {
        const std::vector<Entry> entries = Entries(menu);
        // The title carries the current value, as the property text, a colon and the text of
        // option 1, which both tasks share.
        const Entry* submenu = Find(entries, QStringLiteral(">%1: %2").arg(order, options.at(1)));
        ASSERT_NE(submenu, nullptr) << Texts(Entries(menu)).join(QLatin1Char('|')).toStdString();
        const auto choices = Entries(*submenu->action->menu());
        ASSERT_EQ(choices.size(), options.size());
        for (const Entry& choice : choices) {
            // Compares two booleans, so it demands a check mark on the common option and none on
            // each of the others.
            EXPECT_EQ(choice.checked, choice.text == options.at(1)) << choice.text.toStdString();
        }
        Find(choices, options.at(2))->action->trigger();
    }));
    // The fallback 0 differs from both the old value 1 and the chosen value 2, so only a real
    // change to 2 passes.
    EXPECT_EQ(first->GetPropertyValue<Task::Order>("order", Task::Order(0)), Task::Order(2));
    EXPECT_EQ(second->GetPropertyValue<Task::Order>("order", Task::Order(0)), Task::Order(2));
    EXPECT_EQ(QString::fromStdString(History().GetHead().GetMessage()), Changed("order"));

    // Differing values: no current value, nothing checked.
    InTransaction([&] { first->SetProperty("order", Task::Order(0)); });
    ASSERT_TRUE(RunMenu([&](QMenu& menu) {
        const std::vector<Entry> entries = Entries(menu);
        // The first task now has 0 and the second still 2, so the title must end right after the
        // colon and space. Find matches whole texts, so a title with a value would not be found.
        const Entry* submenu = Find(entries, QStringLiteral(">%1: ").arg(order));
        ASSERT_NE(submenu, nullptr) << Texts(Entries(menu)).join(QLatin1Char('|')).toStdString();
        for (const Entry& choice : Entries(*submenu->action->menu())) {
            EXPECT_FALSE(choice.checked);
        }
    }));
}

// Calls the two helpers behind the property entries directly, without a menu, on selections that
// mix classes and on a property that only one task has.
TEST_F(ContextMenuTest, CommonValuesAndSettingSkipOtherClassesAndMissingProperties)
{
    domain::Location* road = nullptr;
    InTransaction([&] {
        road = Create<domain::Location>(static_cast<domain::Object&>(Project()));
        first->SetDynamicProperty("custom/lot", std::string("A"));
    });
    bool editable = false;
    // Only the tasks take part; the location has no say.
    const std::any common =
        GetCommonPropertyValue(Task::GetStaticClassId(), QStringLiteral("milestone"), {first, second, road}, &editable);
    // The pointer form of any_cast gives null for an empty or differently typed value, so the
    // throwing form on the next line is reached only with a bool.
    ASSERT_NE(std::any_cast<bool>(&common), nullptr);
    EXPECT_FALSE(std::any_cast<bool>(common));
    EXPECT_TRUE(editable);
    // Only the first task has this property, so there is no common value and the result is empty
    // instead of "A".
    EXPECT_FALSE(GetCommonPropertyValue(Task::GetStaticClassId(), QStringLiteral("custom/lot"), {first, second},
                                        &editable)
                     .has_value());

    SetPropertyOnObjects(Task::GetStaticClassId(), QStringLiteral("custom/lot"), std::any(std::string("B")),
                         {first, second, road});
    EXPECT_EQ(first->GetPropertyValue<std::string>("custom/lot", {}), "B");
    // A null result shows that the property was not added at all: setting changes it where it
    // exists, here from "A" to "B" on the first task, and creates it nowhere.
    EXPECT_EQ(second->FindProperty("custom/lot"), nullptr);
    EXPECT_EQ(road->FindProperty("custom/lot"), nullptr);
}

TEST_F(ContextMenuTest, AKeyboardMenuOpensAtTheViewsTopLeft)
{
    // Moves the view away from the screen origin. Otherwise a menu opened at (0, 0) by mistake
    // could not be told from one at the view's corner.
    view.move(50, 60);
    view.show();
    // Stays empty when no menu appears, which a plain QPoint could not tell from a menu at (0, 0).
    std::optional<QPoint> at;
    // RunMenu is not used because it calls ShowContextMenu itself, while this test has to go
    // through the event handler. The timer is again queued before the menu opens.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            at = menu->pos();
            menu->close();
        }
    });
    // The event names a point 120 to the right and 80 down, which the view must ignore for a
    // keyboard request: the menu is expected at its own (0, 0).
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(120, 80), view.mapToGlobal(QPoint(120, 80)));
    QApplication::sendEvent(&view, &event);
    ASSERT_TRUE(at.has_value());
    EXPECT_NE(view.mapToGlobal(QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(*at, view.mapToGlobal(QPoint(0, 0)));
}

}  // namespace
}  // namespace mw::gui
