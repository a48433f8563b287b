#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QGraphicsEffect>
#include <QGraphicsItem>
#include <QMouseEvent>
#include <QPoint>
#include <QProcessEnvironment>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <gtest/gtest.h>

#include "gui/foundation/Transaction.h"
#include "gui/foundation/ViewTypes.h"

/// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

class QMenu;
class QToolButton;
class QWidget;

namespace mw::domain {
class Calendar;
class Project;
}
namespace mw::serialization {
class HistoryManager;
}

namespace mw::gui {
class Document;
class GraphicalView;
struct Preferences;
class MainWindow;
class TimeLocationView;
struct ViewDialogs;
}

namespace mw::gui::test {

/// A main window with a new document, as the program has after "New"; the default locale
/// is en_US for the test and restored afterwards.
class GuiTest : public ::testing::Test {
protected:
    GuiTest();
    ~GuiTest() override;

    MainWindow& Window() noexcept { return *m_window; }
    gui::Document& Doc() const;
    domain::Project& Project() const;
    serialization::HistoryManager& History() const;

    /// Runs `action` in a plain GUI transaction and commits it under `message`.
    template <class F>
    void InTransaction(F&& action, const QString& message = QStringLiteral("test"))
    {
        Transaction transaction = MakeTransaction();
        action();
        transaction.Commit(message);
    }

    /// Sets one of the project's presentation settings ("decimalPlaces", "durationResolution").
    void SetProjectSetting(const char* name, int value);
    /// A project calendar working Monday to Friday from `firstHour` to `lastHour`, with
    /// the given work lengths per day, week, month and year.
    domain::Calendar& MakeCalendar(int firstHour, int lastHour, double day, double week, double month, double year);

private:
    Transaction MakeTransaction() const;

    std::unique_ptr<MainWindow> m_window;
};

/// The dialogs that the views and their items open, registered as the program's start does
/// (InstallObjectDialogHooks) for the life of this object; afterwards the hooks are as before.
class ScopedDialogHooks {
public:
    ScopedDialogHooks();
    ScopedDialogHooks(const ScopedDialogHooks&) = delete;
    ScopedDialogHooks& operator=(const ScopedDialogHooks&) = delete;
    ~ScopedDialogHooks();

private:
    std::unique_ptr<ViewDialogs> m_saved;
};

/// The application's settings and the preferences as they were found, put back when this object
/// goes, also after a failed assertion ended the test early: keys written since are removed,
/// changed and removed ones get their values back.
class ScopedSettingsRestore {
public:
    ScopedSettingsRestore();
    ScopedSettingsRestore(const ScopedSettingsRestore&) = delete;
    ScopedSettingsRestore& operator=(const ScopedSettingsRestore&) = delete;
    ~ScopedSettingsRestore();

private:
    QVariantMap m_values;
    std::unique_ptr<Preferences> m_preferences;
};

/// A double click with `button` at `pos`, ended by its release as a mouse does. Qt's own
/// `QTest::mouseDClick` on a widget leaves the button held, so every later `QTest::mouseMove`
/// of the run would be a drag.
void DoubleClick(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);

/// Runs `open`, which opens a pop-up menu that runs its own loop, and hands that menu to
/// `inspect` once while it runs; the menu is closed afterwards unless `inspect` closed it.
/// False when no menu appeared within two seconds.
bool InNextPopupMenu(const std::function<void()>& open, const std::function<void(QMenu&)>& inspect);

/// The visible ribbon button of the window's command `id`, as the user clicks it; null
/// without one.
QToolButton* FindCommandButton(QWidget& window, const QString& id);
/// The ribbon button of the window's command `id`, its tab made current first as the user
/// picks it; null when no tab holds one.
QToolButton* ShowCommandButton(QWidget& window, const QString& id);

/// Opens a view of the kind in the window and clicks into its scene, as the user starts to work
/// there; null when no graphical view opened.
GraphicalView* OpenViewAndClickScene(MainWindow& window, const ViewIdType& kind);

/// Shows the window at 1200 x 800 and opens a time-location view in it; null when none opened.
TimeLocationView* ShowWithTimeLocationView(MainWindow& window);

/// Clicks the window's ribbon tab of that object name ("home", "insert", "project"), as the
/// user brings its commands up.
void ShowRibbonTab(QWidget& window, const QString& name);

/// The text of the runtime error that `action` throws, or "no error".
inline std::string CheckText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

/// The text of the exception that `action` throws, or "" when it throws none.
inline std::string What(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

/// Sends a mouse event at `pos` (widget coordinates) straight to `widget`.
inline void SendMouse(QWidget& widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

/// The opacity that an item's opacity effect gives it; 1 without one.
inline double Opacity(const QGraphicsItem& item)
{
    const auto* effect = dynamic_cast<const QGraphicsOpacityEffect*>(item.graphicsEffect());
    return effect != nullptr ? effect->opacity() : 1.0;
}

/// This process's environment for a run of the test program as a child process: the child runs
/// the whole of its filter, not the shard of the tests that this process runs.
inline QProcessEnvironment ChildTestEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    return environment;
}

}  // namespace mw::gui::test
