#include <any>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestObjects.h"
#include "serialization/DynamicProperty.h"
#include "serialization/Exception.h"
#include "serialization/PropertyAccess.h"

using namespace mw::test;

namespace {

/// Registers two properties under one name: the first one wins.
class Twice : public Item {
public:
    using Item::Item;
    StaticValueProperty<int, "count"> second{this, 99};
};

class Bracketed : public Item {
public:
    using Item::Item;
    StaticValueProperty<int, "bad[0]"> bad{this};
};

class Unnamed : public Item {
public:
    using Item::Item;
    StaticValueProperty<int, ""> unnamed{this, 5};
};

std::vector<std::string> Names(const std::vector<PropertyInfo>& infos)
{
    std::vector<std::string> names;
    for (const PropertyInfo& info : infos) {
        names.push_back(info.name);
    }
    return names;
}

const std::vector<std::string> kItemProperties = {"clamped", "count", "doubled", "due",      "link",  "links",
                                                  "name",    "password", "ratio", "serial", "shade"};

}  // namespace

TEST(PropertyAccessTest, RegistrationKeepsTheFirstAndRefusesBrackets)
{
    Document doc;
    Twice& twice = doc.Create<Twice>();
    EXPECT_EQ(twice.FindProperty("count"), &twice.count);

    Unnamed& unnamed = doc.Create<Unnamed>();
    EXPECT_EQ(unnamed.FindProperty(""), &unnamed.unnamed);

    const std::size_t before = doc.manager.GetObjectManager().GetObjects().size();
    try {
        new Bracketed(doc.manager, Document::MakeId());
        FAIL() << "a name with brackets was registered";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetCode(), ExceptionCode::InvalidFieldId);
    }
    EXPECT_EQ(doc.manager.GetObjectManager().GetObjects().size(), before);
}

TEST(PropertyAccessTest, FindPropertyFollowsReferencesButExactKeysWin)
{
    Document doc;
    Item& first = doc.Create<Item>();
    Item& second = doc.Create<Item>();
    Item& third = doc.Create<Item>();
    first.link.Set(&second);
    second.link.Set(&third);

    EXPECT_EQ(first.FindProperty("link.name"), &second.name);
    EXPECT_EQ(first.FindProperty("link.link.count"), &third.count);
    EXPECT_EQ(first.FindProperty("name.x"), nullptr);
    EXPECT_EQ(first.FindProperty("missing.name"), nullptr);
    EXPECT_EQ(first.FindProperty("link."), nullptr);
    EXPECT_EQ(third.FindProperty("link.name"), nullptr);

    // With the reference null the path does not resolve, so the whole text names a new
    // dynamic property, which then wins over the path.
    third.SetProperty("link.name", 1);
    second.link.Set(nullptr);
    EXPECT_TRUE(second.SetProperty("link.name", 2));
    second.link.Set(&third);
    Property* found = second.FindProperty("link.name");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->IsDynamic());
    EXPECT_EQ(found->GetOwner(), &second);
}

TEST(PropertyAccessTest, SetPropertyReachesStaticAndDynamicProperties)
{
    Document doc;
    Item& item = doc.Create<Item>();
    EXPECT_TRUE(item.SetProperty("extra", 5));
    ASSERT_EQ(item.GetDynamicProperties().size(), 1u);
    EXPECT_EQ(std::any_cast<int>(item.GetPropertyValue("extra")), 5);
    EXPECT_TRUE(item.SetProperty("extra", 6));
    EXPECT_EQ(item.GetPropertyValue<int>("extra", 0), 6);

    EXPECT_TRUE(item.SetProperty("count", 3));
    EXPECT_EQ(item.count.Get(), 3);
    EXPECT_EQ(item.GetDynamicProperties().size(), 1u);
    EXPECT_EQ(item.GetStaticProperties().size(), kItemProperties.size());

    try {
        item.SetProperty("bad[1]", 1);
        FAIL() << "a name with brackets was set";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetCode(), ExceptionCode::InvalidFieldId);
    }
    EXPECT_EQ(item.FindProperty("bad[1]"), nullptr);

    // Under a static name the dynamic setter refuses.
    EXPECT_THROW(item.SetDynamicProperty("count", std::any(4)), std::runtime_error);
    EXPECT_EQ(item.count.Get(), 3);
}

TEST(PropertyAccessTest, TypedGetGivesTheDefaultForOtherKinds)
{
    Document doc;
    Item& item = doc.Create<Item>();
    const mw::date::Date fallback(2020, 1, 1);
    item.SetProperty("when", 5);
    item.SetProperty("nothing", std::any());
    EXPECT_EQ(item.GetPropertyValue("when", fallback), fallback);
    EXPECT_EQ(item.GetPropertyValue("nothing", fallback), fallback);
    EXPECT_EQ(item.GetPropertyValue("missing", fallback), fallback);
    item.due.Set(mw::date::Date(2031, 5, 6));
    EXPECT_EQ(item.GetPropertyValue("due", fallback), mw::date::Date(2031, 5, 6));
    EXPECT_EQ(item.GetPropertyValue<StateObject*>("link", &item), nullptr);
}

TEST(PropertyAccessTest, RemoveDynamicPropertyAlwaysRecordsAChange)
{
    Document doc;
    Item& item = doc.CreateCommitted<Item>();
    item.SetProperty("extra", 1);
    doc.History().Commit("extra");
    struct Case {
        const char* name;
        bool result;
    };
    for (const Case& c : {Case{"missing", true}, Case{"count", false}, Case{"extra", true}}) {
        doc.History().Commit("clean");
        EXPECT_EQ(item.RemoveDynamicProperty(c.name), c.result) << c.name;
        EXPECT_EQ(doc.History().GetChangedSinceCommit().count(item.GetObjectId()), 1u) << c.name;
    }
    EXPECT_NE(item.FindProperty("count"), nullptr);
    EXPECT_EQ(item.FindProperty("extra"), nullptr);
}

TEST(PropertyAccessTest, PropertyPathsOfAClass)
{
    Document doc;
    EXPECT_EQ(Names(StateObject::GetPropertyPaths(Item::kClassId, nullptr, 1)), kItemProperties);

    // One step through the reference "link"; "links" is a list and leads nowhere.
    std::vector<std::string> expected = kItemProperties;
    for (const std::string& name : kItemProperties) {
        expected.push_back("link." + name);
    }
    std::sort(expected.begin(), expected.end());
    const auto paths = StateObject::GetPropertyPaths(Item::kClassId, nullptr, 2);
    EXPECT_EQ(Names(paths), expected);

    // Dynamic properties of live objects of exactly that class join.
    Item& item = doc.Create<Item>();
    item.SetProperty("custom/note", std::string("x"));
    item.SetProperty("count", 2);
    Other& other = doc.Create<Other>();
    other.SetProperty("custom/other", 1);
    const auto withManager = Names(StateObject::GetPropertyPaths(Item::kClassId, &doc.manager, 1));
    EXPECT_NE(std::find(withManager.begin(), withManager.end(), "custom/note"), withManager.end());
    EXPECT_EQ(std::find(withManager.begin(), withManager.end(), "custom/other"), withManager.end());
    EXPECT_EQ(withManager.size(), kItemProperties.size() + 1);

    EXPECT_TRUE(StateObject::GetPropertyPaths(ClassIdType{}, nullptr, 2).empty());
}

TEST(PropertyAccessTest, PropertyInfoAlongAPath)
{
    Document doc;
    const auto name = StateObject::GetPropertyInfo(Other::kClassId, "item.link.name", nullptr);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->name, "name");
    EXPECT_EQ(*name->type, typeid(std::string));
    EXPECT_FALSE(name->isReadOnly);

    const auto link = StateObject::GetPropertyInfo(Other::kClassId, "item", nullptr);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->classId, Item::kClassId);

    const auto serial = StateObject::GetPropertyInfo(Item::kClassId, "serial", nullptr);
    ASSERT_TRUE(serial);
    EXPECT_TRUE(serial->isReadOnly);
    EXPECT_TRUE(StateObject::GetPropertyInfo(Item::kClassId, "shade", nullptr)->isEnum);

    EXPECT_FALSE(StateObject::GetPropertyInfo(Item::kClassId, "count.x", nullptr));
    EXPECT_FALSE(StateObject::GetPropertyInfo(Item::kClassId, "missing", nullptr));

    Item& item = doc.Create<Item>();
    item.SetProperty("custom/flag", true);
    EXPECT_FALSE(StateObject::GetPropertyInfo(Item::kClassId, "custom/flag", nullptr));
    const auto dynamic = StateObject::GetPropertyInfo(Item::kClassId, "custom/flag", &doc.manager);
    ASSERT_TRUE(dynamic);
    EXPECT_EQ(*dynamic->type, typeid(bool));
}

TEST(PropertyAccessTest, ReplacePathComponentsChangesWholeComponents)
{
    struct Case {
        const char* path;
        const char* pattern;
        const char* replacement;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"totalActual_u.x..y", "^totalActual(_u)?$", "actualQuantity$1", "actualQuantity_u.x..y"},
        {"totalActual.totalActualX", "^totalActual(_u)?$", "actualQuantity$1", "actualQuantity.totalActualX"},
        {".a.", "^a$", "b", ".b."},
        {"aa.a", "a", "c", "cc.c"},
        {"", "^$", "e", "e"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplacePathComponents(c.path, c.pattern, c.replacement), c.expected) << c.path;
        EXPECT_EQ(ReplaceInPropertyPath(c.path, c.pattern, c.replacement), c.expected) << c.path;
    }
}

TEST(PropertyAccessTest, ObjectsOfOneClassFindTheirOwnProperties)
{
    // The names of a class are kept once for all its objects: each lookup must still reach
    // the asking object's member, and a dynamic property only the object that holds it.
    Document doc;
    Item& first = doc.Create<Item>();
    Twice& derived = doc.Create<Twice>();
    Item& second = doc.Create<Item>();
    EXPECT_TRUE(second.SetProperty("extra", 7));

    for (Item* item : {&first, &second, static_cast<Item*>(&derived)}) {
        EXPECT_EQ(item->FindProperty("count"), &item->count);
        EXPECT_EQ(item->FindProperty("name"), &item->name);
        EXPECT_EQ(item->FindProperty("name")->GetOwner(), item);
        const StateObject::PropertyMap properties = item->GetProperties();
        EXPECT_EQ(properties.size(), kItemProperties.size() + (item == &second ? 1 : 0));
        EXPECT_EQ(properties.at("shade"), item->FindProperty("shade"));
    }
    EXPECT_EQ(first.FindProperty("extra"), nullptr);
    EXPECT_EQ(derived.FindProperty("extra"), nullptr);
    ASSERT_NE(second.FindProperty("extra"), nullptr);
    EXPECT_EQ(second.FindProperty("extra")->GetOwner(), &second);
    EXPECT_FALSE(first.RemoveDynamicProperty("count"));
    EXPECT_TRUE(first.RemoveDynamicProperty("extra"));
    EXPECT_NE(second.FindProperty("extra"), nullptr);
    EXPECT_TRUE(second.RemoveDynamicProperty("extra"));
    EXPECT_EQ(second.FindProperty("extra"), nullptr);
    EXPECT_EQ(second.FindProperty("count"), &second.count);
}
