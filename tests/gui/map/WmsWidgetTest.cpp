/*
 * Checks the WMS options page in two settings. The first fixture shows the page alone over a map
 * with a stored address, and a local server hands it one fixed capabilities document; its tests
 * compare the page's controls with the map's address and bounds. The second opens the program's
 * window and goes through the Insert tab to the object dialog, where connecting is made to fail in
 * several ways. There the work is done in a callback while the dialog is modal, and the results
 * are judged after the dialog has closed.
 */
#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/map/WmsWidget.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/ProgressDialog.h"
#include "gui/widgets/ListOrderWidget.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "rendering/LoopbackServer.h"
#include "serialization/StateManager.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

// The tests depend on these details. One of the three formats is not an image. The root names its
// system in lower case, "roads" lists only EPSG:4326 and "rivers" lists EPSG:3857. The title of
// "roads" contains escaped markup. The two layers give their bounds in different elements, 0 to 10
// by 40 to 50 degrees and 5 to 20 by 45 to 60.
const char* const kCapabilities = R"(<?xml version="1.0"?>
<WMS_Capabilities version="1.1.1">
  <Capability>
    <Request><GetMap><Format>image/jpeg</Format><Format>text/html</Format><Format>image/png</Format></GetMap></Request>
    <Layer>
      <Title>Root</Title>
      <CRS>epsg:3857</CRS>
      <Layer>
        <Name>roads</Name><Title>Roads &lt;b&gt;bold&lt;/b&gt;</Title>
        <CRS>EPSG:4326</CRS>
        <EX_GeographicBoundingBox>
          <westBoundLongitude>0</westBoundLongitude><eastBoundLongitude>10</eastBoundLongitude>
          <southBoundLatitude>40</southBoundLatitude><northBoundLatitude>50</northBoundLatitude>
        </EX_GeographicBoundingBox>
      </Layer>
      <Layer>
        <Name>rivers</Name><Title>Rivers</Title>
        <CRS>EPSG:3857</CRS>
        <LatLonBoundingBox minx="5" miny="45" maxx="20" maxy="60"/>
      </Layer>
    </Layer>
  </Capability>
</WMS_Capabilities>)";

class WmsWidgetTest : public test::GuiTest {
protected:
    WmsWidgetTest()
    {
        InTransaction([&] {
            Project().coordinateSystem.Set("EPSG:3857");
            auto* view = new presentation::ViewSettings(*GetSettings());
            view->NotifyCreated();
            m_map = new presentation::WmsMap(*view);
            m_map->NotifyCreated();
            // The stored address names a version and a format that the server's document does not,
            // so a test can tell values taken from the address from those taken from the server.
            m_map->url.Set(m_server.GetUrl("/wms?version=1.3.0&format=image/gif&layers=rivers,roads").toStdString());
        });
        // The object dialog keeps a transaction open around its pages.
        m_transaction =
            std::make_unique<Transaction>(Doc().GetStateManager().GetTransactionManager(), TransactionFlags::None);
        m_page = std::make_unique<WmsWidget>(*m_map, nullptr);
        m_page->resize(600, 500);
        m_page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }

    // Returns the layer names kept as item data, in list order, which the tests compare with the
    // order in the address.
    QStringList SelectedNames() const
    {
        QStringList names;
        for (const ListBuilderWidget::Item& item : m_page->GetLayerList()->GetSelectedItems()) {
            names << item.data.toString();
        }
        return names;
    }

    /// Connects and chooses `name` from the tree of available layers.
    void Add(const QString& name)
    {
        // The tree stays empty until Connect() has filled it, so a test connects before it calls
        // this.
        QTreeWidget& tree = *m_page->GetLayerList()->GetAvailableTree();
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == name) {
                tree.setCurrentItem(*it);
            }
        }
        // When no item matches, the current item is missing or a different one. Both checks come
        // before the click so that a wrong layer is never added.
        ASSERT_NE(tree.currentItem(), nullptr);
        ASSERT_EQ(tree.currentItem()->data(0, Qt::UserRole).toString(), name);
        m_page->GetLayerList()->GetAddButton()->click();
    }

    // Gives the same document for any request. Declared first, the server is running before the
    // constructor asks for its address, and it is destroyed after the page and the transaction.
    test::LoopbackServer m_server{[](const test::HttpRequest&) { return test::MakeResponse(200, kCapabilities, "text/xml"); }};
    presentation::WmsMap* m_map = nullptr;
    std::unique_ptr<Transaction> m_transaction;
    std::unique_ptr<WmsWidget> m_page;
};

// Without connecting, the page splits the stored address: the part before the query goes to the
// address field, and version, format and layers go to their own controls.
TEST_F(WmsWidgetTest, StoredAddressShowsItsLayersInOrderWithoutAvailableOnes)
{
    EXPECT_EQ(m_page->GetUrlEdit()->text(), m_server.GetUrl("/wms"));
    EXPECT_EQ(m_page->GetVersionComboBox()->currentText(), QStringLiteral("1.3.0"));
    EXPECT_EQ(m_page->GetFormatComboBox()->currentText(), QStringLiteral("image/gif"));
    EXPECT_EQ(SelectedNames(), (QStringList{QStringLiteral("rivers"), QStringLiteral("roads")}));
    EXPECT_EQ(m_page->GetLayerList()->GetAvailableTree()->topLevelItemCount(), 0);
}

TEST_F(WmsWidgetTest, ConnectOffersTheImageFormatsAndMarksLayersOfOtherSystems)
{
    m_page->Connect();
    QComboBox& formats = *m_page->GetFormatComboBox();
    // The document lists three formats, and text/html is left out. The stored image/gif is not
    // offered, and image/png is chosen although image/jpeg stands first.
    ASSERT_EQ(formats.count(), 2);
    EXPECT_EQ(formats.currentText(), QStringLiteral("image/png"));
    EXPECT_EQ(m_page->GetVersionComboBox()->currentText(), QStringLiteral("1.1.1"));
    // Connecting also rewrites the stored address: the version falls from 1.3.0 to the server's
    // 1.1.1 and the format changes, while the layers keep their order.
    const std::string url = m_map->url();
    EXPECT_NE(url.find("version=1.1.1"), std::string::npos) << url;
    EXPECT_NE(url.find("format=image/png"), std::string::npos) << url;
    EXPECT_NE(url.find("layers=rivers,roads"), std::string::npos) << url;

    QTreeWidget& tree = *m_page->GetLayerList()->GetAvailableTree();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    // The root lists the project's system in lower case; its child lists only its own.
    EXPECT_TRUE(root->icon(0).isNull());
    // The project uses EPSG:3857 and "roads" lists only EPSG:4326, so it carries the warning icon.
    EXPECT_FALSE(root->child(0)->icon(0).isNull());
    EXPECT_TRUE(root->child(0)->toolTip(0).contains(QStringLiteral("incompatible")));
    // The XML parser turns the title's entities into real tags, and Qt would render those in a
    // tooltip. The title therefore has to be escaped again to appear as plain text.
    EXPECT_TRUE(root->child(0)->toolTip(0).contains(QStringLiteral("&lt;b&gt;bold")));
    EXPECT_TRUE(root->child(1)->icon(0).isNull());
}

TEST_F(WmsWidgetTest, ChosenLayersSetTheBoundsAndReorderingOnlyTheAddress)
{
    m_page->Connect();
    // Empties the layer list through the address while the tree keeps what Connect() loaded, so
    // the layers can be added one by one in a known order.
    InTransaction([&] { m_map->url.Set(m_server.GetUrl("/wms?version=1.1.1&format=image/png&layers=").toStdString()); });
    ASSERT_TRUE(SelectedNames().isEmpty());
    Add(QStringLiteral("roads"));
    ASSERT_EQ(SelectedNames(), QStringList{QStringLiteral("roads")}) << m_map->url();
    Add(QStringLiteral("rivers"));
    // The bounds enclose both layers: west is min(0, 5) = 0, east max(10, 20) = 20, south min(40,
    // 45) = 40 and north max(50, 60) = 60.
    EXPECT_EQ(m_map->westBoundLongitude(), 0.0);
    EXPECT_EQ(m_map->northBoundLatitude(), 60.0);
    EXPECT_EQ(m_map->eastBoundLongitude(), 20.0);
    EXPECT_EQ(m_map->southBoundLatitude(), 40.0);

    // A marker value: had the reordering computed the bounds again, west would return to 0.
    InTransaction([&] { m_map->westBoundLongitude.Set(-1.0); });
    ListOrderWidget& selected = *m_page->GetLayerList()->GetSelectedList();
    // Leaves row 1, "rivers", as the only selected row, so Move up turns roads,rivers into
    // rivers,roads.
    selected.ClearSelection();
    selected.SetRowSelected(1, true);
    selected.GetMoveUpButton()->click();
    EXPECT_NE(m_map->url().find("layers=rivers,roads"), std::string::npos) << m_map->url();
    EXPECT_EQ(m_map->westBoundLongitude(), -1.0);
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_page->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/wms.png"));
    }
}

// The typed version and request are dropped and the blanks trimmed. No connect has taken place, so
// the new query is built from the controls as the stored address filled them.
TEST_F(WmsWidgetTest, QueryTypedIntoTheAddressIsReplacedByThePagesItems)
{
    m_page->GetUrlEdit()->setText(QStringLiteral(" ") + m_server.GetUrl("/wms?version=9&request=GetMap") +
                                  QStringLiteral(" "));
    m_page->Apply();
    const QUrl url(QString::fromStdString(m_map->url()));
    EXPECT_EQ(url.query(), QStringLiteral("version=1.3.0&format=image/gif&layers=rivers,roads"));
}

/// The program's window with a new project and its map view, as the user meets Insert > WMS map.
class WmsConnectTest : public ::testing::Test {
protected:
    // m_window is made by its member initialiser, so it exists here. The checks are EXPECT because
    // the ASSERT macros return from the function, which a constructor does not allow.
    WmsConnectTest()
    {
        m_window->NewDocument();
        QApplication::setActiveWindow(m_window.get());
        m_window->resize(1200, 800);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // Insert > WMS map places the map in the map view in front.
        EXPECT_NE(m_window->NewView(presentation::MapViewSettings::GetStaticClassId()), nullptr);
        QApplication::processEvents();
    }
    ~WmsConnectTest() override { test::CloseQuietMainWindow(m_window); }

    // The object dialog as the program's start installs it.
    test::ScopedDialogHooks m_hooks;
    // Declared after m_hooks, so the dialog hooks are in place before the window is made and
    // remain until it is gone.
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
};

TEST_F(WmsConnectTest, AFailedConnectShowsOneMessageThatNamesTheCause)
{
    // Two kinds of failure come from here: "/broken" answers with status 500, and any other path
    // answers 200 with a page that is not a capabilities document. The unknown host never reaches
    // this server.
    test::LoopbackServer server([](const test::HttpRequest& request) {
        if (request.GetUrl().path() == QStringLiteral("/broken")) {
            return test::MakeResponse(500, "down for maintenance");
        }
        return test::MakeResponse(200, "<html><body>No map service here</body></html>", "text/html");
    });
    struct Case {
        const char* what;
        QString address;
        /// What the one message says first.
        QString cause;
    };
    // The top-level domain "invalid" is reserved and never assigned, so the first case fails at
    // the name lookup without depending on a real host.
    const Case cases[] = {
        {"unknown host", QStringLiteral("http://wms.invalid/wms"),
         QStringLiteral("The host wms.invalid was not found. Check the address.")},
        {"server error", server.GetUrl(QStringLiteral("/broken")), QStringLiteral("The server answered 500")},
        {"no capabilities", server.GetUrl(QStringLiteral("/page")), QStringLiteral("Unable to parse XML")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList messages;
        bool connected = false;
        bool progressLeftOpen = false;
        // Runs while the object dialog is modal, inside the mouse click on the Insert button
        // further down. It declines other modal widgets by returning false.
        test::ModalAnswerer answerer([&](QWidget& modal) {
            auto* dialog = dynamic_cast<ObjectDialog*>(&modal);
            if (dialog == nullptr || connected) {
                return false;
            }
            // Set before connecting: the waits below process events, and if the callback is
            // entered again meanwhile, it must not start a second connect.
            connected = true;
            auto* page = dialog->findChild<WmsWidget*>();
            // EXPECT with an if instead of ASSERT: the lambda returns a value, and the code must
            // reach reject() below, since the dialog would otherwise stay open and block the test.
            EXPECT_NE(page, nullptr);
            if (page != nullptr) {
                // Brings the page's tab to the front, so the key and mouse events go to visible
                // controls.
                dialog->GetTabWidget()->setCurrentWidget(page);
                QLineEdit& address = *page->GetUrlEdit();
                address.setFocus();
                // Ctrl+A selects the address already in the field, so the typing replaces it
                // instead of adding to it.
                QTest::keyClick(&address, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(&address, c.address);
                QPushButton* connect = nullptr;
                for (QPushButton* button : page->findChildren<QPushButton*>()) {
                    if (button->text() == QStringLiteral("Connect")) {
                        connect = button;
                    }
                }
                EXPECT_NE(connect, nullptr);
                if (connect != nullptr) {
                    QTest::mouseClick(connect, Qt::LeftButton);
                    // The failure boxes open beside the window without a loop of their own.
                    const auto boxShown = [this] {
                        const QList<QMessageBox*> boxes = m_window->findChildren<QMessageBox*>();
                        return std::any_of(boxes.begin(), boxes.end(), [](const QMessageBox* box) { return box->isVisible(); });
                    };
                    // Waits up to five seconds for the first box, then a little longer so that a
                    // second one would be counted as well. If none appears, the list stays empty
                    // and the size check at the end fails.
                    if (QTest::qWaitFor(boxShown, 5000)) {
                        // Anything that follows comes at once or not at all.
                        QTest::qWait(200);
                    }
                    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                        int shot = 0;
                        for (QMessageBox* box : m_window->findChildren<QMessageBox*>()) {
                            box->grab().save(QString::fromLocal8Bit(folder) +
                                             QStringLiteral("/wms-connect-%1-%2.png").arg(QString::fromUtf8(c.what).replace(u' ', u'-')).arg(++shot));
                        }
                    }
                    for (const QString& text : test::TakeMessageBoxTexts(*m_window)) {
                        messages << text;
                    }
                    // Looks through the top-level windows for a progress dialog still visible
                    // after the failure was reported.
                    for (QWidget* widget : QApplication::topLevelWidgets()) {
                        progressLeftOpen |= qobject_cast<ProgressDialog*>(widget) != nullptr && widget->isVisible();
                    }
                }
            }
            // Ends the dialog's modal loop, which lets the mouse click that opened it return to
            // the test.
            dialog->reject();
            return true;
        });
        // The Insert tab's button, as the user clicks it.
        test::ShowRibbonTab(*m_window, QStringLiteral("insert"));
        QToolButton* insert = test::FindCommandButton(*m_window, QStringLiteral("InsertWmsMap"));
        ASSERT_NE(insert, nullptr);
        QTest::mouseClick(insert, Qt::LeftButton);
        // Tells a dialog that never opened from a connect that gave no message; both would leave
        // the list empty.
        ASSERT_TRUE(connected);
        EXPECT_FALSE(progressLeftOpen);
        // Exactly one message: a cause followed by a second, general failure box would give 2 and
        // fail, with the texts joined in the output.
        ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
        // Only the beginning is compared, so details may follow the cause, for example after
        // "Unable to parse XML".
        EXPECT_TRUE(messages.front().startsWith(c.cause)) << messages.front().toStdString();
    }
}

}  // namespace
}  // namespace mw::gui
