// The map view in the program's window: what its locations and task boxes are labelled with
// after the user renames them wherever a name can be typed, and after the project is reopened.

#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/map/MapView.h"
#include "gui/map/MapViewItems.h"
#include "gui/map/MapViewLocation.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/MapViewSettings.h"
#include "serialization/StateManager.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

/// Types `text` over the value of the property row `path` of the property tree and ends with
/// Enter, as the user renames in the Properties pane or on the dialog's Properties tab.
void TypeIntoPropertyRow(QTreeWidget& tree, const QString& path, const QString& text)
{
    QTreeWidgetItem* row = nullptr;
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        row = (*it)->data(0, Qt::UserRole + 1).toString() == path ? *it : row;
    }
    ASSERT_NE(row, nullptr) << path.toStdString();
    tree.setCurrentItem(row, 1);
    tree.editItem(row, 1);
    auto* field = qobject_cast<QLineEdit*>(tree.indexWidget(tree.indexFromItem(row, 1)));
    ASSERT_NE(field, nullptr) << path.toStdString();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
}

/// A saved project of one road, named by the program ("Location 1"), from station 0 to 1000
/// eastwards, with the cut "Cut A" in progress on it from station 200 to 400.
class MapWindowTest : public ::testing::Test {
protected:
    MapWindowTest()
    {
        Document document{QString()};
        {
            Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
            domain::Project& project = *document.GetProject();
            auto* road = new domain::Location(project);
            road->NotifyCreated();
            road->centerline.Set(domain::Location::Centerline{{0.0, geometry::Point(0.0, 0.0)},
                                                              {1000.0, geometry::Point(1000.0, 0.0)}});
            road->width.Set(40.0);
            auto* cut = new domain::Task(*project.rootTask());
            cut->NotifyCreated();
            cut->SetName("Cut A");
            cut->location.Set(road);
            cut->Add(200.0, 400.0, 1000.0, true);
            cut->startTime.Set(date::Date(2027, 3, 1));
            cut->finishTime.Set(date::Date(2027, 3, 5));
            project.statusStartTime.Set(date::Date(2027, 3, 2));
            project.statusFinishTime.Set(date::Date(2027, 3, 4));
            transaction.Commit(QStringLiteral("Plan"));
        }
        document.Save(m_path);
    }
    ~MapWindowTest() override
    {
        if (m_window) {
            test::CloseQuietMainWindow(m_window);
        }
    }

    /// Opens the file in a new window and brings up its map view.
    void Open()
    {
        if (m_window) {
            test::CloseQuietMainWindow(m_window);
        }
        m_window = test::MakeQuietMainWindow();
        m_window->Open(m_path);
        m_window->resize(1400, 800);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        dock::DockWidget* pane = m_window->NewView(presentation::MapViewSettings::GetStaticClassId());
        ASSERT_NE(pane, nullptr);
        m_map = dynamic_cast<MapView*>(pane->GetWidget());
        ASSERT_NE(m_map, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return Road() != nullptr; }));
    }

    MapViewLocation* Road() const
    {
        for (QGraphicsItem* item : m_map->GetScene().items()) {
            if (auto* location = dynamic_cast<MapViewLocation*>(item)) {
                return location;
            }
        }
        return nullptr;
    }
    MapViewTask* CutBox() const
    {
        for (QGraphicsItem* item : m_map->GetScene().items()) {
            if (auto* box = dynamic_cast<MapViewTask*>(item)) {
                return box;
            }
        }
        return nullptr;
    }
    /// The labels of the road and of the cut's box once the map has caught up.
    std::pair<QString, QString> Labels() const
    {
        QApplication::processEvents();
        QApplication::processEvents();
        const MapViewLocation* road = Road();
        const MapViewTask* box = CutBox();
        return {road != nullptr ? road->GetLabel() : QStringLiteral("(no road)"),
                box != nullptr ? box->GetText() : QStringLiteral("(no box)")};
    }
    domain::Location& Location() const { return *Road()->GetLocation(); }

    /// Clicks the road in the middle of the map, as the user selects it there.
    void ClickRoad() const
    {
        SceneWidget& scene = m_map->GetSceneWidget();
        QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, scene.MapFromScene(QPointF(600.0, 0.0)));
        QApplication::processEvents();
        ASSERT_EQ(m_map->GetSelection(), ObjectSet{&Location()});
    }

    static QTreeWidget& PropertiesPane()
    {
        auto& properties = dynamic_cast<PropertyWidget&>(
            *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"))->GetWidget());
        return *properties.findChild<QTreeWidget*>();
    }

    void Shoot(const QString& name) const
    {
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            QApplication::processEvents();
            m_window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
        }
    }

    QTemporaryDir m_folder;
    const QString m_path = m_folder.filePath(QStringLiteral("Road.mwproj"));
    test::ScopedDialogHooks m_hooks;
    std::unique_ptr<MainWindow> m_window;
    MapView* m_map = nullptr;
};

TEST_F(MapWindowTest, TheMapLabelsByTheNameAndTheMapLabelSettingWhereverTheyAreTypedAndAfterReopening)
{
    Open();
    ASSERT_EQ(Location().GetName(), "Location 1");
    ASSERT_NE(CutBox(), nullptr);
    EXPECT_EQ(Labels(), std::pair(QStringLiteral("Location 1"), QStringLiteral("Cut A")));

    // The Properties pane.
    ClickRoad();
    TypeIntoPropertyRow(PropertiesPane(), QStringLiteral("name"), QStringLiteral("Main road"));
    ASSERT_EQ(Location().GetName(), "Main road");
    EXPECT_EQ(Labels().first, QStringLiteral("Main road"));

    // Home > Properties: the dialog's title follows the name typed on it.
    ClickRoad();
    QStringList titles;
    test::ModalAnswerer answerer([&titles](QWidget& modal) {
        auto* dialog = dynamic_cast<ObjectDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        titles.append(dialog->windowTitle());
        TypeIntoPropertyRow(*dialog->GetPropertyWidget()->findChild<QTreeWidget*>(), QStringLiteral("name"),
                            QStringLiteral("North road"));
        titles.append(dialog->windowTitle());
        dialog->accept();
        return true;
    });
    ActionManager::GetInstance()->GetAction(QStringLiteral("Properties"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Main road Properties"), QStringLiteral("North road Properties")}));
    ASSERT_EQ(Location().GetName(), "North road");
    EXPECT_EQ(Labels().first, QStringLiteral("North road"));

    // The explorer, renamed in place.
    auto* explorer = dynamic_cast<ProjectView*>(
        dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"))->GetWidget());
    ASSERT_NE(explorer, nullptr);
    QTreeWidget& tree = *explorer->GetTree();
    const QList<QTreeWidgetItem*> found = tree.findItems(QStringLiteral("North road"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree.scrollToItem(found.front());
    tree.setCurrentItem(found.front());
    tree.editItem(found.front(), 0);
    auto* field = qobject_cast<QLineEdit*>(tree.indexWidget(tree.indexFromItem(found.front(), 0)));
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Ring road"));
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(Location().GetName(), "Ring road");
    EXPECT_EQ(Labels().first, QStringLiteral("Ring road"));

    // The map's own label setting of the road, typed in the pane.
    ClickRoad();
    TypeIntoPropertyRow(PropertiesPane(), QStringLiteral("MapView/label"), QStringLiteral("Road: [name]"));
    EXPECT_EQ(Labels(), std::pair(QStringLiteral("Road: Ring road"), QStringLiteral("Cut A")));
    Shoot(QStringLiteral("map-labels"));

    // Saved and opened again.
    ActionManager::GetInstance()->GetAction(QStringLiteral("Save"))->trigger();
    QApplication::processEvents();
    Open();
    EXPECT_EQ(Labels(), std::pair(QStringLiteral("Road: Ring road"), QStringLiteral("Cut A")));
    Shoot(QStringLiteral("map-labels-reopened"));
}

}  // namespace
}  // namespace mw::gui
