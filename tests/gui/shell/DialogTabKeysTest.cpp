// Escape and Enter in a view's settings dialog close it on every tab at once, whether the tab
// was clicked or the dialog opened on it, as the user presses them into the focused widget.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVariant>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/shell/MainWindow.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

/// The settings as they were before the test, put back afterwards: the dialogs keep the tab
/// shown last and the lists their columns.
class KeptSettings {
public:
    KeptSettings()
    {
        QSettings settings;
        for (const QString& key : settings.allKeys()) {
            m_values.emplace_back(key, settings.value(key));
        }
    }
    KeptSettings(const KeptSettings&) = delete;
    KeptSettings& operator=(const KeptSettings&) = delete;
    ~KeptSettings()
    {
        QSettings settings;
        settings.clear();
        for (const auto& [key, value] : m_values) {
            settings.setValue(key, value);
        }
    }

private:
    std::vector<std::pair<QString, QVariant>> m_values;
};

/// The program's main window, shown, on a new plan of one task.
class DialogTabKeysTest : public ::testing::Test {
protected:
    DialogTabKeysTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_kept = std::make_unique<KeptSettings>();
        m_window = test::MakeQuietMainWindow();
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            auto* task = new domain::Task(*m_window->GetDocument()->GetProject()->rootTask());
            task->NotifyCreated();
            task->SetName("Cut");
        });
        m_window->resize(1400, 800);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~DialogTabKeysTest() override
    {
        test::CloseQuietMainWindow(m_window);
        m_kept.reset();
    }

    MainWindow& Window() { return *m_window; }

    /// What became of one opening of the dialog.
    struct Outcome {
        QString tabShown;
        /// The class of the widget that had the focus when the key was pressed.
        QString focused;
        /// Whether that widget is one of the shown page's that Tab reaches.
        bool focusOnPage = false;
        /// The dialog's result, none while it stayed open after the key.
        std::optional<int> result;
    };

    /// Opens the view settings with `open`, and in the dialog clicks the tab `clickTab` (when
    /// not empty), then presses `key` into the focused widget; a dialog the key left open is
    /// closed with Cancel.
    Outcome PressInViewSettings(const std::function<void()>& open, const QString& clickTab, Qt::Key key)
    {
        Outcome outcome;
        bool busy = false;
        test::ModalAnswerer answerer([&](QWidget& modal) {
            auto* dialog = dynamic_cast<ObjectDialog*>(&modal);
            if (dialog == nullptr || busy) {
                return false;
            }
            busy = true;
            // The dialog is active once it is shown, as the window manager makes it.
            QApplication::setActiveWindow(dialog);
            QApplication::processEvents();
            auto* tabs = dialog->findChild<QTabWidget*>();
            EXPECT_NE(tabs, nullptr);
            if (tabs == nullptr) {
                dialog->reject();
                return true;
            }
            if (!clickTab.isEmpty()) {
                QTabBar& bar = *tabs->tabBar();
                int index = 0;
                while (index < bar.count() && bar.tabText(index) != clickTab) {
                    ++index;
                }
                EXPECT_LT(index, bar.count()) << clickTab.toStdString();
                QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.tabRect(index).center());
                QApplication::processEvents();
            }
            outcome.tabShown = tabs->tabText(tabs->currentIndex());
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                dialog->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/view-settings.png"));
            }
            QPointer<QDialog> guard(dialog);
            QObject::connect(dialog, &QDialog::finished, dialog, [&outcome](int result) { outcome.result = result; });
            QWidget* focused = QApplication::focusWidget();
            outcome.focused = QString::fromUtf8(focused != nullptr ? focused->metaObject()->className() : "none");
            outcome.focusOnPage = focused != nullptr && tabs->currentWidget()->isAncestorOf(focused) &&
                                  (focused->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
            QTest::keyClick(focused != nullptr ? focused : static_cast<QWidget*>(dialog), key);
            if (!QTest::qWaitFor([&] { return guard == nullptr || !guard->isVisible(); }, 500) && guard != nullptr) {
                outcome.result.reset();
                QObject::disconnect(guard, &QDialog::finished, guard, nullptr);
                guard->reject();
            }
            return true;
        });
        open();
        EXPECT_EQ(answerer.answered, 1);
        QApplication::setActiveWindow(m_window.get());
        QApplication::processEvents();
        return outcome;
    }

private:
    /// The dialogs of the commands, as the program's start registers them.
    test::ScopedDialogHooks m_hooks;
    std::unique_ptr<KeptSettings> m_kept;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(DialogTabKeysTest, EscapeAndEnterCloseTheViewSettingsOnTheGraphicsTabAtOnce)
{
    // The ribbon's View settings for the mass-haul view, the column after the last one for
    // the sheet, which has no scene.
    const auto viewSettingsButton = [this] {
        QToolButton* button = test::ShowCommandButton(Window(), QStringLiteral("ViewSettings"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    };
    ObjectGridView* sheet = nullptr;
    const auto addColumnHeader = [&sheet] {
        ASSERT_NE(sheet, nullptr);
        QHeaderView& header = *sheet->GetGrid()->horizontalHeader();
        const int section = static_cast<int>(sheet->GetColumns().size());
        ASSERT_LT(section, header.count());
        QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header.sectionViewportPosition(section) + header.sectionSize(section) / 2,
                                 header.height() / 2));
    };
    const struct {
        const char* name;
        std::function<void()> show;
        std::function<void()> open;
        QStringList otherTabs;
    } views[] = {
        {"mass haul",
         [this] {
             ASSERT_NE(test::OpenViewAndClickScene(Window(), presentation::MassHaulViewSettings::GetStaticClassId()),
                       nullptr);
         },
         viewSettingsButton, QStringList{QStringLiteral("Properties"), QStringLiteral("Comment")}},
        {"Tasks sheet", [&] { sheet = &test::OpenGridView(Window(), domain::Task::GetStaticClassId()); },
         addColumnHeader,
         QStringList{QStringLiteral("Properties"), QStringLiteral("Columns"), QStringLiteral("Comment")}},
    };
    const QString graphics = QStringLiteral("Graphics");
    const struct {
        const char* what;
        QString clickTab;
        Qt::Key key;
        int result;
    } presses[] = {
        {"Escape after a click on the tab", graphics, Qt::Key_Escape, QDialog::Rejected},
        {"Escape in the dialog opened on the tab", QString(), Qt::Key_Escape, QDialog::Rejected},
        {"Enter in the dialog opened on the tab", QString(), Qt::Key_Return, QDialog::Accepted},
        {"Enter after a click on the tab", graphics, Qt::Key_Enter, QDialog::Accepted},
    };
    serialization::HistoryManager& history = Window().GetDocument()->GetStateManager().GetHistoryManager();
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        v.show();
        for (const auto& press : presses) {
            SCOPED_TRACE(press.what);
            const serialization::Snapshot* head = &history.GetHead();
            const Outcome outcome = PressInViewSettings(v.open, press.clickTab, press.key);
            EXPECT_EQ(outcome.tabShown, graphics);
            EXPECT_TRUE(outcome.focusOnPage) << "focus in " << outcome.focused.toStdString();
            EXPECT_EQ(outcome.result, std::optional<int>(press.result)) << "focus in " << outcome.focused.toStdString();
            // Nothing was changed, so neither key records a step.
            EXPECT_EQ(&history.GetHead(), head);
        }
        // Escape works on the dialog's other tabs as well.
        for (const QString& tab : v.otherTabs) {
            SCOPED_TRACE(tab.toStdString());
            const Outcome outcome = PressInViewSettings(v.open, tab, Qt::Key_Escape);
            EXPECT_EQ(outcome.tabShown, tab);
            EXPECT_EQ(outcome.result, std::optional<int>(QDialog::Rejected)) << "focus in " << outcome.focused.toStdString();
        }
    }
}

}  // namespace
}  // namespace mw::gui
