/*
 * Checks the lookups that the GUI makes on single objects: finding one by its id, reading a
 * property as std::any together with its editable flag, and building the label that a view shows
 * for it. Objects are changed inside transactions and then read back through the free helper
 * functions. The cases include a missing project, unknown and withheld properties, and defaults
 * that belong to one class.
 */
#include <any>
#include <string>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Location.h"
#include "graphics/AxisTestView.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/document/Document.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/shell/MainWindow.h"
#include "presentation/graphics/Image.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"

namespace mw::gui {
namespace {

class ObjectHelpersTest : public test::GuiTest {};

TEST_F(ObjectHelpersTest, FindObjectLooksInTheGivenOrCurrentProject)
{
    // This is a copy, so the id stays usable after the document has been taken away below.
    const auto id = Project().GetObjectId();
    EXPECT_EQ(FindObject(id), &Project());
    EXPECT_EQ(FindObject(id, &Project()), &Project());
    EXPECT_EQ(FindObject(serialization::ObjectIdType{}), nullptr);
    Window().SetDocument(nullptr);
    EXPECT_EQ(FindObject(id), nullptr);
}

TEST_F(ObjectHelpersTest, PropertyValueComesFromTheFieldElseThePresentationDefault)
{
    InTransaction([&] { Project().name.Set("Ring road"); });
    bool editable = false;
    const std::any name = GetPropertyValue(Project(), QStringLiteral("name"), &editable);
    // The pointer form of any_cast gives null for another type, so a wrong type stops the test
    // here instead of throwing on the next line.
    ASSERT_NE(std::any_cast<std::string>(&name), nullptr);
    EXPECT_EQ(std::any_cast<std::string>(name), "Ring road");
    EXPECT_TRUE(editable);

    GetPropertyValue(Project(), QStringLiteral("uuid"), &editable);
    EXPECT_FALSE(editable);

    const std::any decimals = GetPropertyValue(Project(), QStringLiteral("decimalPlaces"));
    ASSERT_NE(std::any_cast<int>(&decimals), nullptr);
    EXPECT_EQ(std::any_cast<int>(decimals), 0);
    const std::any resolution = GetPropertyValue(Project(), QStringLiteral("durationResolution"));
    ASSERT_NE(std::any_cast<int>(&resolution), nullptr);
    EXPECT_EQ(std::any_cast<int>(resolution), 3);

    // Set to true first, so the false checked below must have been written by the call.
    editable = true;
    EXPECT_FALSE(GetPropertyValue(Project(), QStringLiteral("noSuchProperty"), &editable).has_value());
    EXPECT_FALSE(editable);
    // The project's defaults are the project's only.
    EXPECT_FALSE(GetPropertyValue(*GetSettings(), QStringLiteral("decimalPlaces")).has_value());
}

TEST_F(ObjectHelpersTest, SensitivePropertyGivesNothing)
{
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    // QImage::save writes into the device it is given, which has to be open for writing.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    presentation::Image* image = nullptr;
    InTransaction([&] {
        auto* view = new presentation::ViewSettings(*GetSettings());
        view->NotifyCreated();
        image = new presentation::Image(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                        static_cast<std::size_t>(png.size()), *view);
        image->NotifyCreated();
        // With a value set, the empty result below means that the value is withheld, not that
        // there is none.
        image->password.Set("s3cret");
    });
    bool editable = true;
    EXPECT_FALSE(GetPropertyValue(*image, QStringLiteral("password"), &editable).has_value());
    EXPECT_FALSE(editable);
}

}  // namespace
}  // namespace mw::gui

namespace mw::gui {
namespace {

TEST_F(ObjectHelpersTest, AnObjectsLabelInAViewFillsItsPatternsFields)
{
    test::AxisTestView view;
    domain::Location* location = nullptr;
    InTransaction([&] {
        location = new domain::Location(Project());
        location->NotifyCreated();
        location->name.Set("Main");
        location->roadClass.Set("A1");
    });
    // No pattern has been stored on the location yet, so the default applies and gives the bare
    // name.
    EXPECT_EQ(MakeObjectLabel(*location, view), QStringLiteral("Main"));
    // A pattern stored on the object under the view's key replaces the default: [name] becomes
    // "Main" and [roadClass] becomes "A1", while the space and the parentheses are kept.
    InTransaction([&] { location->SetProperty("TimeLocationView/label", std::string("[name] ([roadClass])")); });
    EXPECT_EQ(MakeObjectLabel(*location, view), QStringLiteral("Main (A1)"));
    EXPECT_EQ(MakeObjectLabel(*Project().rootLocation(), view), QStringLiteral("(None)"));
}

}  // namespace
}  // namespace mw::gui
