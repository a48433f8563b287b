/*
 * Gives the GUI tests a main window with a document, scoped guards for global state, and helpers
 * that drive the window by simulated input. The fixture's accessors chain from the window to its
 * document, project and history, so they need a window that holds a document. Its model changes
 * run through InTransaction, which gets its transaction from MakeTransaction. The guards copy
 * settings, preferences or dialog hooks when built and write them back when destroyed. The helpers
 * that look up a view or a button return null when they find none, so callers have to check.
 */
#include "GuiTestUtils.h"

#include <QAction>
#include <QTabBar>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "date/WorkWeekGenerator.h"
#include "dock/DockWidget.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/schedule/TimeLocationView.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/ViewDialogs.h"
#include "gui/widgets/ObjectComboBox.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "ribbon/Ribbon.h"
#include "serialization/StateManager.h"

namespace mw::gui::test {

GuiTest::GuiTest()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_window = std::make_unique<MainWindow>();
    m_window->SetDocument(std::make_unique<gui::Document>(QString()));
}

GuiTest::~GuiTest()
{
    // The window goes while en_US is still the default. Left to the member's own destruction, it
    // would be torn down after the locale had changed.
    m_window.reset();
    QLocale::setDefault(QLocale::system());
}

gui::Document& GuiTest::Doc() const
{
    return *m_window->GetDocument();
}

domain::Project& GuiTest::Project() const
{
    return *Doc().GetProject();
}

serialization::HistoryManager& GuiTest::History() const
{
    return Doc().GetStateManager().GetHistoryManager();
}

void GuiTest::SetProjectSetting(const char* name, int value)
{
    InTransaction([&] { Project().SetDynamicProperty(name, std::any(value)); });
}

domain::Calendar& GuiTest::MakeCalendar(int firstHour, int lastHour, double day, double week, double month,
                                        double year)
{
    domain::Calendar* calendar = nullptr;
    InTransaction([&] {
        calendar = domain::CreateCalendar(Project());
        auto workWeek = std::make_unique<date::WorkWeekGenerator>();
        // All seven days are cleared first, so Saturday and Sunday stay free whatever the
        // generator starts with.
        for (int weekDay = 0; weekDay < 7; ++weekDay) {
            workWeek->SetNonWorkDay(static_cast<date::WeekDay>(weekDay));
        }
        for (const date::WeekDay weekDay : {date::MON, date::TUE, date::WED, date::THU, date::FRI}) {
            // Hours become seconds: 8 to 17 is passed as 28800 to 61200.
            workWeek->AddWorkTimeSpan(weekDay, firstHour * 3600, lastHour * 3600);
        }
        calendar->ResetGenerators(std::move(workWeek));
        calendar->SetHoursPerWorkDay(day);
        calendar->SetHoursPerWorkWeek(week);
        calendar->SetHoursPerWorkMonth(month);
        calendar->SetHoursPerWorkYear(year);
    });
    return *calendar;
}

Transaction GuiTest::MakeTransaction() const
{
    return Transaction(Doc().GetStateManager().GetTransactionManager(), TransactionFlags::None);
}

ScopedSettingsRestore::ScopedSettingsRestore() : m_preferences(std::make_unique<Preferences>(GetPreferences()))
{
    const QSettings settings;
    for (const QString& key : settings.allKeys()) {
        m_values.insert(key, settings.value(key));
    }
}

ScopedSettingsRestore::~ScopedSettingsRestore()
{
    QSettings settings;
    // This pass has to come before the values are written back, because QSettings::remove also
    // drops the sub-settings of a key. If a test added "a" and "a/b" was saved, removing "a" takes
    // "a/b" with it, and the second loop restores it.
    for (const QString& key : settings.allKeys()) {
        if (!m_values.contains(key)) {
            settings.remove(key);
        }
    }
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (settings.value(it.key()) != it.value()) {
            settings.setValue(it.key(), it.value());
        }
    }
    GetPreferences() = *m_preferences;
}

// The copy is made in the initializer list, before the body installs the new hooks; the other way
// round it would save the installed ones.
ScopedDialogHooks::ScopedDialogHooks() : m_saved(std::make_unique<ViewDialogs>(GetViewDialogs()))
{
    InstallObjectDialogHooks();
}

ScopedDialogHooks::~ScopedDialogHooks()
{
    GetViewDialogs() = *m_saved;
    // The tests run without a creation hook unless they set one.
    ObjectComboBox::SetNewObjectHook({});
}

void DoubleClick(QWidget* widget, const QPoint& pos, Qt::MouseButton button)
{
    QTest::mouseDClick(widget, button, Qt::NoModifier, pos);
    QTest::mouseRelease(widget, button, Qt::NoModifier, pos);
}

// A menu that runs its own loop blocks open() until it closes, so a repeating timer looks for it
// from inside that loop. Closing the menu there is what lets open() return.
bool InNextPopupMenu(const std::function<void()>& open, const std::function<void(QMenu&)>& inspect)
{
    bool shown = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || shown) {
            return;
        }
        // Set before inspect runs: if inspect processes events, further ticks arrive and must not
        // call it again.
        shown = true;
        // inspect may close the menu and so cause its deletion; the QPointer then turns null.
        const QPointer<QMenu> alive(menu);
        inspect(*menu);
        if (alive && alive->isVisible()) {
            alive->close();
        }
    });
    timer.start(10);
    open();
    // Returns at once when the menu was handled inside open(). Otherwise events run for up to 2000
    // ms, so a menu that open() merely scheduled can still appear.
    return QTest::qWaitFor([&] { return shown; }, 2000);
}

QToolButton* FindCommandButton(QWidget& window, const QString& id)
{
    QAction* action = ActionManager::GetInstance()->GetAction(id);
    if (action == nullptr) {
        return nullptr;
    }
    for (QToolButton* button : window.findChildren<QToolButton*>()) {
        // isVisible is also false while a parent is hidden, so a button on a tab that is not
        // current is passed over; ShowCommandButton finds those.
        if (button->defaultAction() == action && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

QToolButton* ShowCommandButton(QWidget& window, const QString& id)
{
    QAction* action = ActionManager::GetInstance()->GetAction(id);
    auto* ribbon = window.findChild<ribbon::Ribbon*>();
    if (action == nullptr || ribbon == nullptr) {
        return nullptr;
    }
    for (int tab = 0; tab < ribbon->count(); ++tab) {
        for (QToolButton* button : ribbon->widget(tab)->findChildren<QToolButton*>()) {
            if (button->defaultAction() == action) {
                ribbon->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                return button;
            }
        }
    }
    return nullptr;
}

GraphicalView* OpenViewAndClickScene(MainWindow& window, const ViewIdType& kind)
{
    dock::DockWidget* pane = window.NewView(kind);
    auto* view = pane != nullptr ? dynamic_cast<GraphicalView*>(pane->GetWidget()) : nullptr;
    if (view == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
    SceneWidget& scene = view->GetSceneWidget();
    // Five pixels in from the lower right corner: (895, 495) in a scene widget of 900 x 500.
    QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, QPoint(scene.width() - 5, scene.height() - 5));
    QApplication::processEvents();
    return view;
}

TimeLocationView* ShowWithTimeLocationView(MainWindow& window)
{
    window.resize(1200, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return nullptr;
    }
    dock::DockWidget* pane = window.NewView(presentation::TimeLocationViewSettings::GetStaticClassId());
    return pane != nullptr ? dynamic_cast<TimeLocationView*>(pane->GetWidget()) : nullptr;
}

void ShowRibbonTab(QWidget& window, const QString& name)
{
    auto* ribbon = window.findChild<ribbon::Ribbon*>();
    auto* tab = window.findChild<ribbon::RibbonTab*>(name);
    // A failed ASSERT_NE leaves only this function; the calling test goes on unless it checks for
    // the failure.
    ASSERT_NE(ribbon, nullptr);
    ASSERT_NE(tab, nullptr) << name.toStdString();
    QTabBar& tabs = *ribbon->tabBar();
    QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(ribbon->indexOf(tab)).center());
}

}  // namespace mw::gui::test
