/*
 * Checks how catalogue properties turn their values into display text, and how text written to a
 * list is stored back. Each test looks up a property's entry in the PropertyManager by name and
 * calls its text getter with a value wrapped in std::any, mostly without an object. The last test
 * goes both ways, reading through the getter and writing through SetPropertyVariant, on tasks
 * created inside transactions.
 */
#include <any>
#include <string>
#include <vector>

#include <QStringList>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ValueText.h"
#include "gui/properties/PropertyAccess.h"
#include "gui/properties/PropertyManager.h"

namespace mw::gui {
namespace {

class CatalogueAccessorTest : public test::GuiTest {
protected:
    domain::Task& MakeTask(const char* name)
    {
        // Declared outside the lambda so that the new task can be returned once the transaction
        // has ended.
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(*Project().rootTask(), nullptr, nullptr);
            task->NotifyCreated();
            task->SetProperty("name", std::string(name));
        });
        return *task;
    }
    domain::Material& MakeMaterial(const char* name)
    {
        domain::Material* material = nullptr;
        InTransaction([&] {
            material = new domain::Material(Project());
            material->NotifyCreated();
            material->SetProperty("name", std::string(name));
        });
        return *material;
    }
    static const PropertyManager::PropertyData& Data(const char* name)
    {
        const auto* data = PropertyManager::GetInstance().FindPropertyText(QString::fromLatin1(name));
        EXPECT_NE(data, nullptr) << name;
        return *data;
    }
};

TEST_F(CatalogueAccessorTest, CoefficientListsFollowTheNaturalOrderOfTheMaterials)
{
    // The names mix upper and lower case and numbers of different length. A plain string
    // comparison would put "Clay 10" first, both because 'C' sorts before 'c' and because '1'
    // sorts before '9'.
    domain::Material& ten = MakeMaterial("Clay 10");
    domain::Material& nine = MakeMaterial("clay 9");
    const domain::Material::DestinationMap destinations{{&ten, 2.0}, {&nine, 0.125}};
    const auto& data = Data("destinations");
    ASSERT_TRUE(data.textListGetter);
    EXPECT_EQ(data.textListGetter(nullptr, std::any(destinations)),
              (QStringList{QStringLiteral("clay 9: 0.125"), QStringLiteral("Clay 10: 2")}));
    // A value of another type shows nothing.
    EXPECT_TRUE(data.textListGetter(nullptr, std::any(3.0)).isEmpty());
    EXPECT_TRUE(data.textListGetter(nullptr, std::any()).isEmpty());

    const domain::Task::MaterialList materials{&ten, &nine};
    EXPECT_EQ(Data("predecessorMaterials").textListGetter(nullptr, std::any(materials)),
              (QStringList{QStringLiteral("clay 9"), QStringLiteral("Clay 10")}));
}

TEST_F(CatalogueAccessorTest, ImageDataShowsItsSize)
{
    const auto& data = Data("data");
    ASSERT_TRUE(data.textListGetter);
    // The expected text comes from ToDataSizeString itself, so the check is on the number shown,
    // the byte count, and not on its unit or format.
    EXPECT_EQ(data.textListGetter(nullptr, std::any(std::vector<unsigned char>(1536))),
              QStringList{ToDataSizeString(1536)});
    // Empty data still gives one entry, the size zero, and not an empty list.
    EXPECT_EQ(data.textListGetter(nullptr, std::any(std::vector<unsigned char>())), QStringList{ToDataSizeString(0)});
}

TEST_F(CatalogueAccessorTest, WritingHaulExceptionsKeepsTheOnesTheListHid)
{
    domain::Task& task = MakeTask("Pit");
    domain::Task& hidden = MakeTask("Old fill");
    domain::Task& named = MakeTask("Quarry 2");
    InTransaction([&] {
        task.SetProperty("haulExceptions", domain::Task::TaskExceptionSet{&hidden});
    });
    // Without a material the list shows no partner, so the exception is hidden.
    const QStringList shown = Data("haulExceptions").textListGetter(&task, task.GetPropertyValue("haulExceptions"));
    EXPECT_TRUE(shown.isEmpty());
    bool stored = false;
    InTransaction([&] {
        // " quarry 2 " finds the task "Quarry 2" despite its spaces and lower case. The blank
        // entry and "nobody" match no task and are dropped without making the write fail.
        stored = SetPropertyVariant(task, QStringLiteral("haulExceptions"),
                                    QStringList{QStringLiteral(" quarry 2 "), QString(), QStringLiteral("nobody")});
    });
    EXPECT_TRUE(stored);
    const auto exceptions = task.GetPropertyValue<domain::Task::TaskExceptionSet>("haulExceptions", {});
    // The hidden exception was not in the written list and yet stays; a plain replacement would
    // leave the named task alone in the set.
    EXPECT_EQ(exceptions, (domain::Task::TaskExceptionSet{&hidden, &named}));
}

}  // namespace
}  // namespace mw::gui
