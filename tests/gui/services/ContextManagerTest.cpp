/*
 * Checks how the set of active contexts follows the keyboard focus and the contexts added by name.
 * The fixture ties contexts to its widgets, moves the focus between them and compares the
 * resulting set, watching the change signal where the number of changes matters. The manager is a
 * singleton that outlives each test, so the fixture empties the set down to "Global" before and
 * after.
 */
#include <new>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "gui/services/ContextManager.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

/// Two windows with a field each, one a dialog; the added contexts are cleared around each test.
class ContextManagerTest : public ::testing::Test {
protected:
    // Ties "Grid" to one field and "Main" to the window around it, so focus in the grid yields
    // both. The ribbon field is tied to "Ignore", which marks a widget whose focus leaves the set
    // alone; the dialog gets no context.
    ContextManagerTest()
    {
        auto* layout = new QVBoxLayout(&m_window);
        m_grid = new QLineEdit(&m_window);
        m_ribbon = new QLineEdit(&m_window);
        layout->addWidget(m_grid);
        layout->addWidget(m_ribbon);
        m_dialogField = new QLineEdit(&m_dialog);
        Manager().AddWidgetContext(m_grid, QStringLiteral("Grid"));
        Manager().AddWidgetContext(m_ribbon, QStringLiteral("Ignore"));
        Manager().AddWidgetContext(&m_window, QStringLiteral("Main"));
        Clear();
        m_window.show();
        QApplication::setActiveWindow(&m_window);
    }
    ~ContextManagerTest() override { Clear(); }

    static ContextManager& Manager() { return ContextManager::Instance(); }
    static void Clear()
    {
        // Contexts that earlier tests' views added stay added until removed.
        const ContextSet active = Manager().GetActiveContexts();
        // The loop runs over a local set, so RemoveContext can change the manager's own set
        // meanwhile.
        for (const QString& name : active) {
            if (name != QStringLiteral("Global")) {
                Manager().RemoveContext(name);
            }
        }
    }
    /// Focus moves as a click would move it.
    static void Focus(QWidget* widget)
    {
        // The window is activated first because setFocus takes effect only once the widget's
        // window is active.
        QApplication::setActiveWindow(widget->window());
        widget->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    static ContextSet Set(std::initializer_list<const char*> names)
    {
        ContextSet set;
        for (const char* name : names) {
            set.insert(QString::fromUtf8(name));
        }
        return set;
    }

    QWidget m_window;
    QLineEdit* m_grid;
    QLineEdit* m_ribbon;
    QDialog m_dialog;
    QLineEdit* m_dialogField;
};

TEST_F(ContextManagerTest, AddedContextsJoinGlobalAndEmitOncePerChange)
{
    Focus(m_ribbon);
    QSignalSpy changed(&Manager(), &ContextManager::ActiveContextsChanged);
    utils::ScopedLogLevel debug(1);
    utils::LogCapture log;
    Manager().AddContext(QStringLiteral("Document"));
    EXPECT_TRUE(Manager().GetActiveContexts().count(QStringLiteral("Document")));
    EXPECT_TRUE(Manager().GetActiveContexts().count(QStringLiteral("Global")));
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the whole new set, not just the name that was added.
    EXPECT_EQ(changed.front().front().value<ContextSet>(), Manager().GetActiveContexts());
    EXPECT_NE(log.GetText().find("ContextManager: {"), std::string::npos) << log.GetText();
    // Adding a name twice or removing an absent one changes nothing, so the count stays at 1.
    Manager().AddContext(QStringLiteral("Document"));
    EXPECT_EQ(changed.count(), 1);
    Manager().RemoveContext(QStringLiteral("NotThere"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ContextManagerTest, FocusChainContextsAndIgnoredWidgets)
{
    Focus(m_grid);
    EXPECT_EQ(Manager().GetActiveContexts(), Set({"Global", "Grid", "Main"}));
    QSignalSpy changed(&Manager(), &ContextManager::ActiveContextsChanged);
    // The ribbon and dialogs leave the set as it is.
    Focus(m_ribbon);
    m_dialog.show();
    Focus(m_dialogField);
    EXPECT_EQ(Manager().GetActiveContexts(), Set({"Global", "Grid", "Main"}));
    EXPECT_EQ(changed.count(), 0);
    m_dialog.hide();
    // With the focus on the window itself, the grid is no longer in the chain and only "Main"
    // remains beside "Global".
    Focus(&m_window);
    EXPECT_EQ(Manager().GetActiveContexts(), Set({"Global", "Main"}));
}

TEST_F(ContextManagerTest, AddedContextsSurviveFocusChangesAndRemovedOnesComeBackWithTheFocus)
{
    Focus(&m_window);
    Manager().AddContext(QStringLiteral("View"));
    Focus(m_grid);
    EXPECT_EQ(Manager().GetActiveContexts(), Set({"Global", "Grid", "Main", "View"}));
    // Removal works at once although the grid still has the focus; "Grid" returns only when the
    // focus leaves and comes back.
    Manager().RemoveContext(QStringLiteral("Grid"));
    EXPECT_EQ(Manager().GetActiveContexts(), Set({"Global", "Main", "View"}));
    Focus(&m_window);
    Focus(m_grid);
    EXPECT_EQ(Manager().GetActiveContexts(), Set({"Global", "Grid", "Main", "View"}));
}

TEST_F(ContextManagerTest, AWidgetAtTheAddressOfADestroyedOneStartsWithoutItsContexts)
{
    // The same storage for both fields makes the allocator's reuse of an address certain.
    alignas(QLineEdit) unsigned char storage[sizeof(QLineEdit)];
    auto* ignored = new (storage) QLineEdit(&m_window);
    Manager().AddWidgetContext(ignored, QStringLiteral("Ignore"));
    // The object lives in the local buffer, so its destructor is called directly instead of
    // delete. It also takes the field out of the window's list of children.
    ignored->~QLineEdit();
    auto* field = new (storage) QLineEdit(&m_window);
    Manager().AddWidgetContext(field, QStringLiteral("Object"));
    // A child added to a window already on screen stays hidden until shown, and a hidden widget
    // cannot take the focus.
    field->show();
    Focus(field);
    // Had "Ignore" stayed tied to the address, "Object" would be missing here.
    EXPECT_EQ(Manager().GetActiveContexts(), Set({"Global", "Main", "Object"}));
    // Must run before the fixture's window is destroyed, which would otherwise delete a child that
    // was never on the heap.
    field->~QLineEdit();
}

}  // namespace
}  // namespace mw::gui
