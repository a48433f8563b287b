/*
 * Tests the base class of the domain objects through its life: constructed under a parent,
 * announced with NotifyCreated, named, cloned, saved and read back, and checked. Construction
 * already ties the object to its parent, while its id comes only with the announcement, and
 * several tests rest on that difference. The fixture registers the extra test classes before a
 * test body runs and can install a name generator whose prefix shows which generator made a name.
 */
#include <algorithm>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <gtest/gtest.h>

#include "CoreTestObjects.h"
#include "DomainTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Transaction.h"

namespace mw::domain::test {
namespace {

/// A class declared with MW_OBJECT_CLASS whose copies refuse their announcement when the
/// source asks for it, so that a Clone fails after the copy exists.
class RefusingNode : public Object {
public:
    MW_OBJECT_CLASS(RefusingNode, Object, "mw::domain::test::RefusingNode", "9c3e5a71-2b4d-4f86-a0e1-7d2c6b5a4f30", 1)

    explicit RefusingNode(Object& parentObject) : Object(parentObject) {}
    // Marks the object as a copy and takes over the source's flag, so only copies of a source that
    // asks for it throw in Initialize.
    RefusingNode(const RefusingNode& other) : Object(other), refuseCopies(other.refuseCopies), isCopy(true) {}

    void Initialize() override
    {
        // The base part runs first, so the throw hits a copy that is already set up, which is what
        // the clone has to take back.
        Object::Initialize();
        if (isCopy && refuseCopies) {
            throw std::runtime_error("announcement refused");
        }
    }

    bool refuseCopies = false;
    bool isCopy = false;
};

class ObjectTest : public DomainTest {
protected:
    ObjectTest() { RegisterCoreTestClasses(); }

    /// Names every object "gen" and its id, or "other" and its id after SwitchGenerator.
    void InstallGenerator(const std::string& prefix = "gen")
    {
        // The prefix is captured by value because the project keeps the generator after this call
        // has returned.
        GetProject().SetNameGenerator([prefix](const Object& object) { return prefix + std::to_string(object.id()); });
    }

    static Object* Find(serialization::StateManager& manager, const Object::ObjectIdType& id)
    {
        // Gives null for an unknown id and also for an object that is not derived from Object.
        return dynamic_cast<Object*>(manager.GetObjectManager().GetObject(id));
    }
};

TEST_F(ObjectTest, NewObjectIsTheLastChildAndDrawsItsIdWhenAnnounced)
{
    InTransaction([&] {
        Object& earlier = MakeObject<Object>(GetProject());
        // Made with plain new instead of MakeObject, so that the state between construction and
        // announcement can be seen: already the last child, but with id 0 and index -1.
        auto* object = new Object(GetProject());
        EXPECT_TRUE(object->autoname());
        EXPECT_EQ(object->name.GetStored(), "");
        EXPECT_EQ(object->id(), 0);
        EXPECT_EQ(object->childIndex(), -1);
        EXPECT_EQ(object->comment(), "");
        EXPECT_EQ(object->parent(), &GetProject());
        EXPECT_EQ(GetProject().children().back(), object);
        object->NotifyCreated();
        EXPECT_EQ(object->id(), earlier.id() + 1);
        EXPECT_GT(earlier.id(), 0);

        NumberingNode& numbering = MakeObject<NumberingNode>(GetProject());
        MakeObject<Object>(numbering);
        EXPECT_EQ(MakeObject<Object>(numbering).childIndex(), 1);

        FlagNode& hidden = MakeObject<FlagNode>(GetProject(), true);
        // This object keeps id 0 although it is made by MakeObject like `earlier`, which has drawn
        // one, and its name and autoname cannot be edited.
        EXPECT_EQ(hidden.id(), 0);
        EXPECT_FALSE(hidden.IsNameEditable());
        EXPECT_FALSE(hidden.name.IsEditable());
        EXPECT_FALSE(hidden.autoname.IsEditable());
        EXPECT_TRUE(object->name.IsEditable());
    });
}

TEST_F(ObjectTest, TypedAndGeneratedNames)
{
    Object* object = InTransaction([&] { return &MakeObject<Object>(GetProject()); });
    EXPECT_EQ(object->GetName(), "");
    InstallGenerator();
    const std::string generated = "gen" + std::to_string(object->id());
    EXPECT_EQ(object->GetName(), generated);
    EXPECT_EQ(object->name(), generated);
    EXPECT_EQ(std::any_cast<std::string>(object->name.GetValue()), generated);

    InTransaction([&] { object->SetName("Alpha"); });
    EXPECT_FALSE(object->autoname());
    EXPECT_EQ(object->GetName(), "Alpha");
    InTransaction([&] { object->SetName(""); });
    EXPECT_TRUE(object->autoname());
    EXPECT_EQ(object->GetName(), generated);

    // Switching off keeps the shown name; switching on again keeps the stored text for later.
    InTransaction([&] { object->SetAutoname(false); });
    EXPECT_EQ(object->name.GetStored(), generated);
    EXPECT_EQ(object->GetName(), generated);
    InstallGenerator("other");
    InTransaction([&] { EXPECT_TRUE(object->autoname.Set(true)); });
    // For an object with id 7 the shown name is now other7 while gen7 stays stored; switching
    // autoname off brings gen7 back and does not store other7.
    EXPECT_EQ(object->GetName(), "other" + std::to_string(object->id()));
    EXPECT_EQ(object->name.GetStored(), generated);
    InTransaction([&] { object->SetAutoname(false); });
    EXPECT_EQ(object->GetName(), generated);
}

TEST_F(ObjectTest, NamePropertyComparesWithTheStoredName)
{
    Object* object = InTransaction([&] { return &MakeObject<Object>(GetProject()); });
    InstallGenerator();
    const std::string generated = object->GetName();
    {
        serialization::Transaction transaction(Transactions());
        EXPECT_TRUE(object->name.Set(""));
        EXPECT_FALSE(History().IsChangesPending());
    }
    // The text equals the shown name but not the stored one, so it counts as an edit: it is stored
    // and autoname goes off.
    InTransaction([&] { EXPECT_TRUE(object->name.Set(generated)); });
    EXPECT_FALSE(object->autoname());
    EXPECT_EQ(object->name.GetStored(), generated);
}

TEST_F(ObjectTest, CloneCopiesUnderTheSameParentWithFreshIds)
{
    InstallGenerator();
    Object* source = nullptr;
    Object* copy = nullptr;
    InTransaction([&] {
        // Ids are drawn in the order of creation: with the holder at 10, the source gets 11, its
        // child 12, the sibling 13 and the copy 14, which is the source's id plus 3.
        Object& holder = MakeObject<Object>(GetProject());
        source = &MakeObject<Object>(holder);
        MakeObject<Object>(*source);
        source->comment.Set("remark");
        MakeObject<Object>(holder);
        copy = source->Clone();
    });
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetObjectId(), source->GetObjectId());
    EXPECT_EQ(copy->GetClassId(), source->GetClassId());
    // The holder, the source, its child and the sibling were numbered first.
    EXPECT_EQ(copy->id(), source->id() + 3);
    EXPECT_TRUE(copy->autoname());
    // The copy stores the name the source showed, so it would take that name if its autoname were
    // switched off; until then the generator names it from its own id.
    EXPECT_EQ(copy->name.GetStored(), "gen" + std::to_string(source->id()));
    EXPECT_EQ(copy->comment(), "remark");
    EXPECT_EQ(copy->parent(), source->parent());
    // The copy goes to the end, behind the sibling, and comes without the source's child.
    EXPECT_EQ(source->parent()->children().back(), copy);
    EXPECT_TRUE(copy->children().empty());
    EXPECT_NO_THROW(copy->CheckObject());
}

TEST_F(ObjectTest, CloneOfADeclaredClassIsOfThatClassAndAFailedAnnouncementDropsTheCopy)
{
    RefusingNode* source = nullptr;
    RefusingNode* copy = nullptr;
    InTransaction([&] {
        source = &MakeObject<RefusingNode>(GetProject());
        copy = source->Clone();
    });
    ASSERT_NE(copy, nullptr);
    // Asked through the base type, so the answers have to come from the class of the copy itself.
    const Object& asObject = *copy;
    EXPECT_STREQ(asObject.GetClassName(), "mw::domain::test::RefusingNode");
    EXPECT_EQ(asObject.GetClassId(), RefusingNode::GetStaticClassId());
    EXPECT_TRUE(asObject.IsKindOf(RefusingNode::GetStaticClassId()));
    EXPECT_TRUE(asObject.IsKindOf(Object::GetStaticClassId()));
    EXPECT_FALSE(asObject.IsKindOf(NumberingNode::GetStaticClassId()));
    EXPECT_TRUE(copy->IsCreated());
    EXPECT_EQ(copy->parent(), &GetProject());

    const auto& objects = GetProject().GetManager().GetObjectManager().GetObjects();
    // The copy is registered and hung under the project before it is refused, so both counts are
    // compared to see that Clone removed it from either place.
    const std::size_t objectCount = objects.size();
    const std::size_t childCount = GetProject().children().size();
    source->refuseCopies = true;
    // The exception is caught inside the transaction, which therefore ends normally: it is Clone
    // that must drop the copy, not a rollback.
    InTransaction([&] { EXPECT_THROW(source->Clone(), std::runtime_error); });
    EXPECT_EQ(objects.size(), objectCount);
    EXPECT_EQ(GetProject().children().size(), childCount);
}

TEST_F(ObjectTest, CopyOfAnObjectWithoutParentFails)
{
    InTransaction([&] {
        auto* orphan = new Object(Manager(), MakeRandomObjectId());
        // Counted after the orphan is made, so the number has to be the same once the copy has
        // failed.
        const auto count = Manager().GetObjectManager().GetObjects().size();
        try {
            // Through a const reference: a plain one picks the constructor of a new child.
            new Object(std::as_const(*orphan));
            ADD_FAILURE() << "a copy without parent was made";
        } catch (const Exception& exception) {
            EXPECT_EQ(exception.GetCode(), ExceptionCode::IS_NULL);
        }
        EXPECT_EQ(Manager().GetObjectManager().GetObjects().size(), count);
        delete orphan;
    });
}

TEST_F(ObjectTest, ReadOnlyViewsOfIdentityAndTimes)
{
    Object* object = InTransaction([&] { return &MakeObject<Object>(GetProject()); });
    EXPECT_EQ(object->uuid(), object->GetObjectId());
    EXPECT_TRUE(object->creationTime().IsValid());
    // Exact equality works because the tests run on a set clock, not on the real time.
    EXPECT_EQ(object->creationTime(), date::Date(2024, 3, 5, 7, 0, 0));
    EXPECT_EQ(object->modificationTime(), object->creationTime());
    EXPECT_FALSE(object->isDefault());
    for (const char* name : {"uuid", "creationTime", "modificationTime", "isDefault", "id", "children", "childIndex"}) {
        const auto* property = object->FindProperty(name);
        ASSERT_NE(property, nullptr) << name;
        EXPECT_TRUE(property->IsReadOnly()) << name;
    }
    EXPECT_FALSE(object->FindProperty("comment")->IsReadOnly());
    EXPECT_EQ(object->FindProperty("parent")->GetClassId(), Object::GetStaticClassId());
}

TEST_F(ObjectTest, ChildrenOfClassAndKindOf)
{
    Object* parentObject = nullptr;
    std::vector<Object*> plain;
    NumberingNode* node = nullptr;
    InTransaction([&] {
        parentObject = &MakeObject<Object>(GetProject());
        plain.push_back(&MakeObject<Object>(*parentObject));
        node = &MakeObject<NumberingNode>(*parentObject);
        plain.push_back(&MakeObject<Object>(*parentObject));
    });
    // Goes by the exact class: node is a kind of Object and still is not listed, and the result
    // keeps the order of the children.
    EXPECT_EQ(parentObject->GetChildrenOfClass(Object::GetStaticClassId()), plain);
    EXPECT_EQ(parentObject->GetChildrenOfClass(NumberingNode::GetStaticClassId()), (std::vector<Object*>{node}));
    EXPECT_TRUE(parentObject->GetChildrenOfClass(Project::GetStaticClassId()).empty());

    EXPECT_TRUE(plain[0]->IsKindOf(Object::GetStaticClassId()));
    EXPECT_FALSE(plain[0]->IsKindOf(NumberingNode::GetStaticClassId()));
    EXPECT_FALSE(plain[0]->IsKindOf(Project::GetStaticClassId()));
    EXPECT_FALSE(plain[0]->IsKindOf(Object::ClassIdType{}));
    EXPECT_TRUE(node->IsKindOf(Object::GetStaticClassId()));
    EXPECT_TRUE(node->IsKindOf(NumberingNode::GetStaticClassId()));
    EXPECT_EQ(&plain[0]->GetProject(), &GetProject());
    EXPECT_STREQ(plain[0]->GetClassName(), "mw::domain::Object");
    EXPECT_EQ(plain[0]->GetClassVersion(), 1);
}

TEST_F(ObjectTest, RoundTripKeepsTheTreeAndRepairsMissingFields)
{
    NumberingNode* holder = nullptr;
    std::vector<Object::ObjectIdType> ids;
    InTransaction([&] {
        holder = &MakeObject<NumberingNode>(GetProject());
        for (const char* text : {"a", "b", "c"}) {
            Object& child = MakeObject<Object>(*holder);
            child.name.Set(text);
            ids.push_back(child.GetObjectId());
        }
        holder->comment.Set("kept");
        // Puts the third child in front of the first: a, b, c becomes c, a, b. The move has to
        // survive the file, so a project restored in creation order would fail the test.
        holder->MoveChild(*Find(Manager(), ids[2]), Find(Manager(), ids[0]));
    });
    const std::vector<std::string> order{"c", "a", "b"};
    // c was created last and so has the highest id, although it now stands first.
    const int highestId = Find(Manager(), ids[2])->id();

    const auto expectTree = [&](Project& project, const std::string& context) {
        auto& manager = project.GetManager();
        auto* restored = Find(manager, holder->GetObjectId());
        ASSERT_NE(restored, nullptr) << context;
        EXPECT_EQ(restored->comment(), "kept") << context;
        EXPECT_EQ(restored->parent(), &project) << context;
        std::vector<std::string> names;
        int index = 0;
        for (const Object* child : restored->children()) {
            names.push_back(child->GetName());
            EXPECT_EQ(child->childIndex(), index++) << context;
            EXPECT_EQ(child->parent(), restored) << context;
            EXPECT_NO_THROW(child->CheckObject()) << context;
        }
        EXPECT_EQ(names, order) << context;
        EXPECT_NO_THROW(restored->CheckObject()) << context;
    };
    expectTree(RoundTrip(), "round trip");

    // Files without child indexes are numbered in list order when they are validated.
    const std::string xml = SaveXml();
    // The sign is optional because an object without a number holds -1. The leading blanks go with
    // the field.
    const std::regex childIndexField(R"(\s*<childIndex type="int32">-?\d+</childIndex>)");
    const std::string withoutIndexes = std::regex_replace(xml, childIndexField, "");
    // Without this a changed file format would leave the text as it is, and the repair would never
    // be tried.
    ASSERT_NE(withoutIndexes, xml);
    expectTree(OpenXml(withoutIndexes), "without child indexes");

    // Visible objects without an id draw fresh numbers, after those already handed out.
    const std::regex idField(R"(\s*<id type="int32">\d+</id>)");
    // Starts again from the full file, so here only the ids are missing and the child indexes are
    // intact.
    const std::string withoutIds = std::regex_replace(xml, idField, "");
    ASSERT_NE(withoutIds, xml);
    Project& reopened = OpenXml(withoutIds);
    std::vector<int> drawn;
    for (const auto& id : ids) {
        const Object* child = Find(reopened.GetManager(), id);
        ASSERT_NE(child, nullptr);
        EXPECT_GT(child->id(), highestId);
        drawn.push_back(child->id());
    }
    std::sort(drawn.begin(), drawn.end());
    // adjacent_find only sees neighbours, so the sort is needed for it to find a number drawn
    // twice.
    EXPECT_EQ(std::adjacent_find(drawn.begin(), drawn.end()), drawn.end());
}

TEST_F(ObjectTest, ACheckFailsForAModificationBeforeTheCreation)
{
    Object* object = InTransaction([&] { return &MakeObject<Object>(GetProject()); });
    EXPECT_NO_THROW(object->CheckObject());
    // The clock set back: the next change dates the object before its creation.
    Manager().SetCurrentTime(boost::posix_time::ptime(boost::gregorian::date(2024, 3, 4), boost::posix_time::hours(7)));
    // The transaction itself goes through; the wrong order of times shows up only when the object
    // is checked.
    InTransaction([&] { object->comment.Set("earlier"); });
    ASSERT_LT(object->modificationTime(), object->creationTime());
    try {
        object->CheckObject();
        ADD_FAILURE() << "no check failed";
    } catch (const std::runtime_error& error) {
        // The message is the text of the failed condition, so rewording that condition changes
        // what is expected here.
        EXPECT_STREQ(error.what(), "modificationTime().IsValid() && modificationTime() >= creationTime()");
    }
}

}  // namespace
}  // namespace mw::domain::test
