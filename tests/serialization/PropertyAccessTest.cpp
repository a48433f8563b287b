/*
 * Exercises how named properties of state objects are found, read, set, removed and listed, by
 * plain name, by dotted path through references and by prepared key. Each test builds its own
 * Document, creates objects in it and compares what a lookup returns with the address of the
 * expected member or with the same lookup made another way. Small classes derived from Item supply
 * the awkward layouts: a name registered twice, a refused name, and one name at different places
 * in two classes. Dynamic properties come into being when a value is set under an unknown name, so
 * the order of setting values and linking references decides what a path means.
 */
#include <any>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestObjects.h"
#include "serialization/DynamicProperty.h"
#include "serialization/Exception.h"
#include "serialization/ObjectFactory.h"
#include "serialization/PropertyAccess.h"

using namespace mw::test;

namespace {

/// Registers two properties under one name: the first one wins.
class Twice : public Item {
public:
    using Item::Item;
    // Base members are constructed before this one, so the name is already taken by Item's own
    // count when this property registers. It remains an ordinary member holding 99, but a lookup
    // of "count" does not reach it.
    StaticValueProperty<int, "count"> second{this, 99};
};

// Cannot be constructed: registering the member's name throws. By then the Item base is complete,
// so the exception also has to unwind an object that was already half set up.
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

/// Two classes with a property of one name at different places in the object.
class Near : public Item {
public:
    using Item::Item;
    StaticValueProperty<int, "depth"> depth{this, 1};
};

// The padding pushes depth well away from where Near has it. A lookup that reused the place
// learned from one class on an object of the other would therefore return a wrong address, not the
// right one by luck.
class Far : public Item {
public:
    using Item::Item;
    std::array<char, 200> padding{};
    StaticValueProperty<int, "depth"> depth{this, 2};
};

// Keeps the order of the infos, so comparing the result with a list checks the order as well as
// the names.
std::vector<std::string> Names(const std::vector<PropertyInfo>& infos)
{
    std::vector<std::string> names;
    for (const PropertyInfo& info : infos) {
        names.push_back(info.name);
    }
    return names;
}

// Sorted by name, because it is compared element by element with the list the class reports. A
// property added to Item needs an entry here at its sorted place, and the size of this list also
// feeds the counts expected in several tests.
const std::vector<std::string> kItemProperties = {"clamped", "count", "doubled", "due",      "link",  "links",
                                                  "name",    "password", "ratio", "serial", "shade"};

}  // namespace

TEST(PropertyAccessTest, RegistrationKeepsTheFirstAndRefusesBrackets)
{
    Document doc;
    Twice& twice = doc.Create<Twice>();
    // The member twice.count is the one inherited from Item; the later registration is
    // twice.second, whose address would differ.
    EXPECT_EQ(twice.FindProperty("count"), &twice.count);

    Unnamed& unnamed = doc.Create<Unnamed>();
    EXPECT_EQ(unnamed.FindProperty(""), &unnamed.unnamed);

    // Counted before the failed construction, so that the last check can show that no half-built
    // object stays registered with the manager.
    const std::size_t before = doc.manager.GetObjectManager().GetObjects().size();
    try {
        // The plain new leaks nothing here: when a constructor throws, the language frees the
        // memory itself. Reaching the next line means that no exception came.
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
    // Builds the chain first -> second -> third and leaves third's own reference null, which gives
    // the paths below both a place to end and a place to break off.
    first.link.Set(&second);
    second.link.Set(&third);

    EXPECT_EQ(first.FindProperty("link.name"), &second.name);
    // Two steps: first.link leads to second, second.link leads to third, and count is then looked
    // up on third.
    EXPECT_EQ(first.FindProperty("link.link.count"), &third.count);
    // A path that cannot be followed gives null, not an exception: name is a string and has
    // nothing to step into, missing does not exist, and "link." has nothing after its dot.
    EXPECT_EQ(first.FindProperty("name.x"), nullptr);
    EXPECT_EQ(first.FindProperty("missing.name"), nullptr);
    EXPECT_EQ(first.FindProperty("link."), nullptr);
    EXPECT_EQ(third.FindProperty("link.name"), nullptr);

    // With the reference null the path does not resolve, so the whole text names a new
    // dynamic property, which then wins over the path.
    third.SetProperty("link.name", 1);
    // The reference must be cleared before the value is set. With second still linked to third,
    // "link.name" would resolve to third's name and no new property would be made on second.
    second.link.Set(nullptr);
    EXPECT_TRUE(second.SetProperty("link.name", 2));
    second.link.Set(&third);
    Property* found = second.FindProperty("link.name");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->IsDynamic());
    // The owner tells the two candidates apart: the path through the restored reference would end
    // at a property of third, while the exact key belongs to second.
    EXPECT_EQ(found->GetOwner(), &second);
}

TEST(PropertyAccessTest, SetPropertyReachesStaticAndDynamicProperties)
{
    Document doc;
    Item& item = doc.Create<Item>();
    EXPECT_TRUE(item.SetProperty("extra", 5));
    ASSERT_EQ(item.GetDynamicProperties().size(), 1u);
    // The cast throws unless the stored value is exactly an int, so this checks the type kept as
    // well as the number.
    EXPECT_EQ(std::any_cast<int>(item.GetPropertyValue("extra")), 5);
    EXPECT_TRUE(item.SetProperty("extra", 6));
    EXPECT_EQ(item.GetPropertyValue<int>("extra", 0), 6);

    EXPECT_TRUE(item.SetProperty("count", 3));
    EXPECT_EQ(item.count.Get(), 3);
    // Still one dynamic property: the second value for "extra" replaced the first, and "count"
    // went to the static member without making a dynamic one of the same name.
    EXPECT_EQ(item.GetDynamicProperties().size(), 1u);
    EXPECT_EQ(item.GetStaticProperties().size(), kItemProperties.size());

    try {
        item.SetProperty("bad[1]", 1);
        FAIL() << "a name with brackets was set";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetCode(), ExceptionCode::InvalidFieldId);
    }
    // The refused name must not have been entered before the exception was thrown.
    EXPECT_EQ(item.FindProperty("bad[1]"), nullptr);

    // Under a static name the dynamic setter refuses.
    EXPECT_THROW(item.SetDynamicProperty("count", std::any(4)), std::runtime_error);
    // The refused call must leave the static value as it was, so 3 and not 4.
    EXPECT_EQ(item.count.Get(), 3);
}

TEST(PropertyAccessTest, TypedGetGivesTheDefaultForOtherKinds)
{
    Document doc;
    Item& item = doc.Create<Item>();
    const mw::date::Date fallback(2020, 1, 1);
    // Three different reasons for a fallback are prepared: "when" holds an int where a date is
    // asked for, "nothing" holds an empty any, and "missing" is not set at all.
    item.SetProperty("when", 5);
    item.SetProperty("nothing", std::any());
    EXPECT_EQ(item.GetPropertyValue("when", fallback), fallback);
    EXPECT_EQ(item.GetPropertyValue("nothing", fallback), fallback);
    EXPECT_EQ(item.GetPropertyValue("missing", fallback), fallback);
    item.due.Set(mw::date::Date(2031, 5, 6));
    EXPECT_EQ(item.GetPropertyValue("due", fallback), mw::date::Date(2031, 5, 6));
    // A null reference is a value of the right type, not a missing one. The result is therefore
    // the stored null and not the default, which is deliberately a non-null pointer here.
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
    // The result says whether the name is free of a dynamic property afterwards, not whether one
    // was removed: a missing name gives true, while a static property cannot be removed and gives
    // false.
    for (const Case& c : {Case{"missing", true}, Case{"count", false}, Case{"extra", true}}) {
        // Committing before each removal empties the set of changed objects, so the entry found
        // afterwards comes from this call and not from the case before.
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
    // A depth of 1 lists the class's own properties without following a reference, and with no
    // manager given there are no live objects to add dynamic ones.
    EXPECT_EQ(Names(StateObject::GetPropertyPaths(Item::kClassId, nullptr, 1)), kItemProperties);

    // One step through the reference "link"; "links" is a list and leads nowhere.
    std::vector<std::string> expected = kItemProperties;
    for (const std::string& name : kItemProperties) {
        expected.push_back("link." + name);
    }
    // The prefixed names were appended after "shade", but a dot sorts before a letter, so
    // "link.name" belongs between "link" and "links". The sort puts the 22 names, 11 direct and 11
    // through link, into the order the listing uses.
    std::sort(expected.begin(), expected.end());
    const auto paths = StateObject::GetPropertyPaths(Item::kClassId, nullptr, 2);
    EXPECT_EQ(Names(paths), expected);

    // Dynamic properties of live objects of exactly that class join.
    Item& item = doc.Create<Item>();
    item.SetProperty("custom/note", std::string("x"));
    // Sets a static property, so it must not add a second "count" to the listing. Together with
    // the property of the Other object it makes the size check below mean exactly one extra name.
    item.SetProperty("count", 2);
    Other& other = doc.Create<Other>();
    other.SetProperty("custom/other", 1);
    const auto withManager = Names(StateObject::GetPropertyPaths(Item::kClassId, &doc.manager, 1));
    EXPECT_NE(std::find(withManager.begin(), withManager.end(), "custom/note"), withManager.end());
    EXPECT_EQ(std::find(withManager.begin(), withManager.end(), "custom/other"), withManager.end());
    EXPECT_EQ(withManager.size(), kItemProperties.size() + 1);

    // An id that belongs to no class gives an empty list rather than an exception.
    EXPECT_TRUE(StateObject::GetPropertyPaths(ClassIdType{}, nullptr, 2).empty());
}

TEST(PropertyAccessTest, PropertyInfoAlongAPath)
{
    Document doc;
    // The path is resolved from classes alone, with no object: Other's item leads to Item, its
    // link to Item again, and the info describes the last component, so its name is "name" and not
    // the whole path.
    const auto name = StateObject::GetPropertyInfo(Other::kClassId, "item.link.name", nullptr);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->name, "name");
    EXPECT_EQ(*name->type, typeid(std::string));
    EXPECT_FALSE(name->isReadOnly);

    const auto link = StateObject::GetPropertyInfo(Other::kClassId, "item", nullptr);
    ASSERT_TRUE(link);
    // The class id of a reference property names the class it points to, which is what lets a path
    // go on past it.
    EXPECT_EQ(link->classId, Item::kClassId);

    const auto serial = StateObject::GetPropertyInfo(Item::kClassId, "serial", nullptr);
    ASSERT_TRUE(serial);
    EXPECT_TRUE(serial->isReadOnly);
    EXPECT_TRUE(StateObject::GetPropertyInfo(Item::kClassId, "shade", nullptr)->isEnum);

    // A path through an int and an unknown name both give an empty result, so callers have to test
    // it before use.
    EXPECT_FALSE(StateObject::GetPropertyInfo(Item::kClassId, "count.x", nullptr));
    EXPECT_FALSE(StateObject::GetPropertyInfo(Item::kClassId, "missing", nullptr));

    Item& item = doc.Create<Item>();
    item.SetProperty("custom/flag", true);
    // A dynamic property belongs to objects, not to the class. Without a manager there are no
    // objects to look at, so it is unknown; with one, its type is taken from the value a live
    // object holds.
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
    // The pattern is applied to each part between dots, and the dots stay. In the first row
    // "totalActual_u" matches with "_u" as group 1 and becomes "actualQuantity_u", while the empty
    // part between the two dots survives. In the second, the group is unmatched and adds nothing,
    // and "totalActualX" fails at the end anchor. An unanchored "a" replaces each occurrence
    // within a part, so "aa.a" becomes "cc.c".
    const std::vector<Case> cases = {
        {"totalActual_u.x..y", "^totalActual(_u)?$", "actualQuantity$1", "actualQuantity_u.x..y"},
        {"totalActual.totalActualX", "^totalActual(_u)?$", "actualQuantity$1", "actualQuantity.totalActualX"},
        {".a.", "^a$", "b", ".b."},
        {"aa.a", "a", "c", "cc.c"},
        {"", "^$", "e", "e"},
    };
    for (const Case& c : cases) {
        // Both functions have to agree on these inputs, so a change to one needs the matching
        // change in the other.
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
    // Created between the two Items, so that names kept for Item are used again after an object of
    // a derived class has been set up.
    Twice& derived = doc.Create<Twice>();
    Item& second = doc.Create<Item>();
    EXPECT_TRUE(second.SetProperty("extra", 7));

    for (Item* item : {&first, &second, static_cast<Item*>(&derived)}) {
        EXPECT_EQ(item->FindProperty("count"), &item->count);
        EXPECT_EQ(item->FindProperty("name"), &item->name);
        EXPECT_EQ(item->FindProperty("name")->GetOwner(), item);
        const StateObject::PropertyMap properties = item->GetProperties();
        // The derived object reports no more entries than a plain Item, since its second "count"
        // was not registered. The single extra entry belongs to the object that was given "extra".
        EXPECT_EQ(properties.size(), kItemProperties.size() + (item == &second ? 1 : 0));
        EXPECT_EQ(properties.at("shade"), item->FindProperty("shade"));
    }
    EXPECT_EQ(first.FindProperty("extra"), nullptr);
    EXPECT_EQ(derived.FindProperty("extra"), nullptr);
    ASSERT_NE(second.FindProperty("extra"), nullptr);
    EXPECT_EQ(second.FindProperty("extra")->GetOwner(), &second);
    EXPECT_FALSE(first.RemoveDynamicProperty("count"));
    // True although first has no such property; the next line checks that the call did not reach
    // the one held by second.
    EXPECT_TRUE(first.RemoveDynamicProperty("extra"));
    EXPECT_NE(second.FindProperty("extra"), nullptr);
    EXPECT_TRUE(second.RemoveDynamicProperty("extra"));
    EXPECT_EQ(second.FindProperty("extra"), nullptr);
    EXPECT_EQ(second.FindProperty("count"), &second.count);
}

TEST(PropertyAccessTest, AKeyMadeOnceFindsWhatItsNameFinds)
{
    // Objects of one class and of a class that registers a name again, with dynamic
    // properties (one named like a path), references to follow and a null one.
    Document doc;
    Item& first = doc.Create<Item>();
    Item& second = doc.Create<Item>();
    Item& third = doc.Create<Item>();
    Twice& twice = doc.Create<Twice>();
    Unnamed& unnamed = doc.Create<Unnamed>();
    first.link.Set(&second);
    second.link.Set(&third);
    // Makes the longest chain, twice -> first -> second -> third. Seen from twice,
    // "link.link.extra" ends at the dynamic property of second.
    twice.link.Set(&first);
    EXPECT_TRUE(second.SetProperty("extra", 7));
    // The link of third is null, so this makes a dynamic property whose name merely looks like a
    // path. Looked up from second, "link.name" still means the name of third.
    EXPECT_TRUE(third.SetProperty("link.name", 8));
    EXPECT_TRUE(unnamed.SetProperty("extra", std::string("x")));

    std::vector<std::string> names = kItemProperties;
    for (const std::string& name : kItemProperties) {
        names.push_back("link." + name);
        names.push_back("link.link." + name);
        names.push_back(name + ".x");
    }
    // Near misses and malformed paths: a different case, a trailing space, dots at the start, at
    // the end or doubled, and "second", which is a C++ member of Twice but not the name of a
    // property.
    names.insert(names.end(), {"", "extra", "link.extra", "link.link.extra", "missing", "missing.name", "link.",
                               ".link", "link..name", "link.name", "Count", "count ", "second"});
    const StateObject* objects[] = {&first, &second, &third, &twice, &unnamed};
    for (const StateObject* object : objects) {
        for (const std::string& name : names) {
            const PropertyKey key(name);
            // The lookup by name serves as the reference, so a null on both sides passes too. A
            // key has to fail exactly where the name fails.
            EXPECT_EQ(object->FindProperty(key), object->FindProperty(name)) << *object << " " << name;
            const std::any byKey = object->GetPropertyValue(key);
            const std::any byName = object->GetPropertyValue(name);
            // Two any objects cannot be compared directly, so the held types are compared first
            // and then the int reading, which falls back to -1 for other types.
            EXPECT_EQ(byKey.type(), byName.type()) << name;
            EXPECT_EQ(object->GetPropertyValue<int>(key, -1), object->GetPropertyValue<int>(name, -1)) << name;
        }
    }
    // The keys are kept, so a property that comes or goes later is found as by its name.
    const PropertyKey extra("extra");
    // This miss matters for what follows: the key must not remember that first had no "extra",
    // because the property is added a few lines later.
    EXPECT_EQ(first.FindProperty(extra), nullptr);
    EXPECT_TRUE(first.SetProperty("extra", 9));
    EXPECT_EQ(first.FindProperty(extra), first.FindProperty("extra"));
    EXPECT_NE(first.FindProperty(extra), nullptr);
    EXPECT_TRUE(first.RemoveDynamicProperty("extra"));
    EXPECT_EQ(first.FindProperty(extra), nullptr);

    // Many dynamic properties, made one by one so that their table grows past its first
    // sizes with several names to a bucket, each found by its key, and the absent ones not.
    std::vector<PropertyKey> dynamicKeys;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "d" + std::to_string(i);
        // Asked before the property is made, so the key meets a table that does not yet hold the
        // name, at each size the table passes through.
        EXPECT_EQ(third.FindProperty(PropertyKey(name)), nullptr) << name;
        EXPECT_TRUE(third.SetProperty(name, i));
        dynamicKeys.emplace_back(name);
    }
    for (int i = 0; i < 300; ++i) {
        const PropertyKey& key = dynamicKeys[std::size_t(i)];
        ASSERT_NE(third.FindProperty(key), nullptr) << key.GetName();
        EXPECT_EQ(third.FindProperty(key), third.FindProperty(key.GetName())) << key.GetName();
        EXPECT_EQ(third.GetPropertyValue<int>(key, -1), i) << key.GetName();
        // The "e" names are never set on third, so with 300 "d" names present a match by bucket
        // alone would show up here as a false hit.
        const PropertyKey absent("e" + std::to_string(i));
        EXPECT_EQ(third.FindProperty(absent), nullptr) << absent.GetName();
    }

    // Every registered class, by the prototype's paths two references deep.
    for (const ClassIdType& classId : ObjectFactory::Instance().GetClassIds()) {
        const StateObject* prototype = ObjectFactory::Instance().GetPrototype(classId);
        ASSERT_NE(prototype, nullptr);
        // These paths come from the classes, while a prototype's reference may lead nowhere. Only
        // agreement between key and name is checked, not that something is found.
        for (const PropertyInfo& info : StateObject::GetPropertyPaths(classId, nullptr, 2)) {
            const Property* found = prototype->FindProperty(PropertyKey(info.name));
            EXPECT_EQ(found, prototype->FindProperty(info.name)) << info.name;
        }
    }
}

TEST(PropertyAccessTest, AKeyUsedOnObjectsOfSeveralClassesFindsEachOnesOwnProperty)
{
    Document doc;
    Item& item = doc.Create<Item>();
    Near& near = doc.Create<Near>();
    Far& far = doc.Create<Far>();
    // A second Far object, which differs from far in holding a dynamic property. What a key
    // learned about the class must not hide what this one object adds.
    Far& dynamic = doc.Create<Far>();
    EXPECT_TRUE(dynamic.SetProperty("extra", 3));
    // Item has no depth to step into, so the whole text becomes the name of a dynamic property on
    // this object.
    EXPECT_TRUE(item.SetProperty("depth.x", 4));
    const StateObject* objects[] = {&item, &near, &far, &dynamic, &near, &item, &far};
    std::vector<std::string> names = kItemProperties;
    names.insert(names.end(), {"depth", "extra", "depth.x", "missing", "link.depth"});
    // One key per name, kept over every object in turn, each class met again after another.
    std::vector<PropertyKey> keys(names.begin(), names.end());
    // In the second pass the keys have already been used on objects of all three classes, so
    // whatever they remember is tested as well as their first use.
    for (int pass = 0; pass < 2; ++pass) {
        for (const StateObject* object : objects) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                EXPECT_EQ(object->FindProperty(keys[i]), object->FindProperty(names[i])) << *object << " " << names[i];
            }
        }
    }
    // A copied key finds what the original does.
    const PropertyKey copied = keys[kItemProperties.size()];  // "depth"
    EXPECT_EQ(far.FindProperty(copied), &far.depth);
    EXPECT_EQ(near.FindProperty(copied), &near.depth);

    // Threads that take turns between the classes with one key never get one class's place
    // for the other's object.
    const PropertyKey depth("depth");
    // One counter per thread. Each thread writes its own element, so no lock is needed, and the
    // counts are checked on the main thread after the joins.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs. Everything else is shared by reference, above all the one key.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                // Even threads start with near and odd ones with far, and each switches at every
                // step, so the key is asked for both classes at the same time.
                const bool first = (i + int(t)) % 2 == 0;
                const Item& object = first ? static_cast<const Item&>(near) : far;
                const Property* expected = first ? static_cast<const Property*>(&near.depth) : &far.depth;
                wrong[t] += object.FindProperty(depth) != expected ? 1 : 0;
            }
        });
    }
    // The joins must come before the counters are read and before the captured locals go out of
    // scope.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

TEST(PropertyAccessTest, AValueComparesInPlaceAsItsCopyWould)
{
    Document doc;
    Item& item = doc.Create<Item>();
    Item& same = doc.Create<Item>();
    Item& changed = doc.Create<Item>();
    // Gives changed a value unlike the default for the properties that can be set. doubled is not
    // set here but follows count, and serial is read-only and stays equal, which is why its row
    // says it does not differ.
    changed.count.Set(3);
    changed.ratio.Set(0.25);
    changed.name.Set("other");
    changed.due.Set(mw::date::Date(2024, 5, 1));
    changed.shade.Set(Shade::Dark);
    changed.links.Set({&same});
    changed.password.Set("secret");
    changed.clamped.Set(4);
    changed.link.Set(&same);

    struct Case {
        const char* name;
        /// Whether `changed` holds another value than the other two.
        bool differs;
        /// Whether the value compares in place at all (a reference is handed out as the
        /// base class, which is not its type).
        bool compares;
    };
    const Case cases[] = {{"count", true, true},    {"ratio", true, true},    {"name", true, true},
                          {"due", true, true},      {"shade", true, true},    {"links", true, true},
                          {"password", true, true}, {"clamped", true, true},  {"doubled", true, true},
                          {"serial", false, true},  {"link", true, false}};
    for (const Case& c : cases) {
        for (const Item* owner : {&item, &changed}) {
            const Property* own = owner->FindProperty(c.name);
            ASSERT_NE(own, nullptr) << c.name;
            // The inner loop includes same, a separate object with equal values, so equality has
            // to come from the value and not from being the same object.
            for (const Item* other : {&item, &same, &changed}) {
                const std::optional<bool> equal = own->IsValueEqual(other->GetPropertyValue(c.name));
                if (!c.compares) {
                    EXPECT_FALSE(equal.has_value()) << c.name;
                    continue;
                }
                ASSERT_TRUE(equal.has_value()) << c.name;
                // Equal values are expected if the property does not differ at all, or if both
                // sides are changed or neither is. For count, changed against same gives true ==
                // false, so the answer must be "not equal".
                EXPECT_EQ(*equal, !c.differs || (owner == &changed) == (other == &changed)) << c.name;
            }
            // Nothing, or a value of another type, gives no answer.
            EXPECT_FALSE(own->IsValueEqual(std::any()).has_value()) << c.name;
            EXPECT_FALSE(own->IsValueEqual(std::any(std::vector<int>{1})).has_value()) << c.name;
        }
    }
    // No number conversion takes place: both sides are zero, but a double against an int property
    // gives no answer instead of true.
    EXPECT_FALSE(item.count.IsValueEqual(std::any(0.0)).has_value());
    EXPECT_FALSE(item.ratio.IsValueEqual(std::any(0)).has_value());
    // Not a number equals nothing, as its copies do not.
    item.ratio.Set(std::numeric_limits<double>::quiet_NaN());
    // A definite false, which is not the same as the empty result for a type that cannot be
    // compared.
    EXPECT_EQ(item.ratio.IsValueEqual(item.GetPropertyValue("ratio")), std::optional<bool>(false));
    // A dynamic property gives no answer.
    EXPECT_TRUE(item.SetProperty("extra", 5));
    EXPECT_FALSE(item.FindProperty("extra")->IsValueEqual(std::any(5)).has_value());
}
