/*
 * Checks that ticks and button presses on a resource graph's selection page end up in the resource
 * set of its settings. The fixture commits three resources, one haul resource and a settings
 * object of its own; each test then opens a transaction and builds the page on those settings.
 * After a tick the test runs the event loop before it reads the set or the list again, while the
 * two buttons are checked straight after the click.
 */
#include <string>

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "gui/foundation/Global.h"
#include "gui/panels/settings/ResourceSelectionWidget.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

using ResourceSet = presentation::ResourceGraphViewSettings::ResourceSet;

class ResourceSelectionWidgetTest : public test::GuiTest {
protected:
    ResourceSelectionWidgetTest()
    {
        // "Crew 10" is made before "crew 9", so the expected list order cannot be the creation
        // order. It is not a plain string order either, which would put "Crew 10" first: the list
        // ignores case and takes 9 as less than 10.
        InTransaction([this] {
            m_settings = new presentation::ResourceGraphViewSettings(*GetSettings());
            m_settings->NotifyCreated();
            m_b = MakeResource("Crew 10");
            m_a = MakeResource("crew 9");
            m_c = MakeResource("Trucks");
            m_trucks = domain::AnnounceCreated(new domain::HaulResource(Project()));
            m_trucks->name.Set("Trucks");
        });
    }
    domain::Resource* MakeResource(const std::string& name)
    {
        auto* resource = domain::AnnounceCreated(new domain::Resource(Project()));
        resource->name.Set(name);
        return resource;
    }
    // A ticked row gets a star after its name, such as "Crew 10*". No name here holds a star, so
    // filter("*"), which looks for a substring, counts the ticked rows.
    static QStringList Texts(const QListWidget& list)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row) {
            texts.append(list.item(row)->text() + (list.item(row)->checkState() == Qt::Checked ? "*" : ""));
        }
        return texts;
    }
    // A caption that no button has clicks nothing, and only the checks after the call then fail.
    static void Click(ResourceSelectionWidget& page, const QString& text)
    {
        for (QPushButton* button : page.findChildren<QPushButton*>()) {
            if (button->text() == text) {
                button->click();
            }
        }
    }

    presentation::ResourceGraphViewSettings* m_settings = nullptr;
    domain::Resource* m_a = nullptr;
    domain::Resource* m_b = nullptr;
    domain::Resource* m_c = nullptr;
    domain::HaulResource* m_trucks = nullptr;
};

TEST_F(ResourceSelectionWidgetTest, ATickOnASelectedEntryAppliesToTheSelectionAndOtherwiseToItself)
{
    // The page edits inside the object dialog's transaction.
    Transaction dialog = StartTransaction(TransactionFlags::None);
    ResourceSelectionWidget page(*m_settings, nullptr);
    QListWidget& list = page.GetList();
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(Texts(list).mid(0, 2), (QStringList{"crew 9", "Crew 10"}));

    list.item(0)->setSelected(true);
    list.item(1)->setSelected(true);
    list.item(3)->setSelected(true);
    // Row 1 belongs to the selection of rows 0, 1 and 3, so this one tick puts three entries into
    // the set and leaves row 2 out.
    list.item(1)->setCheckState(Qt::Checked);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_settings->resources.Get().size(), 3U);
    EXPECT_TRUE(m_settings->HasResource(m_a) && m_settings->HasResource(m_b));
    // A resource and a haul resource of one name are both listed: rows 2 and 3.
    EXPECT_NE(m_settings->HasResource(m_c), m_settings->HasResource(m_trucks));

    // The rebuild drops the selection: a tick now changes its own entry only.
    ASSERT_EQ(list.item(2)->checkState(), Qt::Unchecked);
    list.item(2)->setCheckState(Qt::Checked);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_settings->resources.Get().size(), 4U);
    list.item(0)->setCheckState(Qt::Unchecked);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_settings->resources.Get().size(), 3U);
    EXPECT_FALSE(m_settings->HasResource(m_a));
}

TEST_F(ResourceSelectionWidgetTest, SelectAllAndClearReplaceTheWholeSetAndCancelRestoresIt)
{
    InTransaction([this] { m_settings->AddResource(m_b); });
    {
        // This transaction is not committed. At the end of the block the page goes first, then the
        // transaction takes its changes back, which leaves the set committed before: m_b alone.
        Transaction dialog = StartTransaction(TransactionFlags::None);
        ResourceSelectionWidget page(*m_settings, nullptr);
        EXPECT_EQ(Texts(page.GetList()).mid(0, 2), (QStringList{"crew 9", "Crew 10*"}));
        Click(page, "Select all");
        EXPECT_EQ(m_settings->resources.Get(), (ResourceSet{m_a, m_b, m_c, m_trucks}));
        EXPECT_EQ(Texts(page.GetList()).filter("*").size(), 4);
        Click(page, "Clear selection");
        EXPECT_TRUE(m_settings->resources.Get().empty());
        EXPECT_EQ(Texts(page.GetList()).filter("*").size(), 0);
    }
    EXPECT_EQ(m_settings->resources.Get(), ResourceSet{m_b});
}

}  // namespace
}  // namespace mw::gui
