/*
 * Tests the message that reports a numbered finding about an object. Constructing one does the
 * work: the code decides the severity, a code outside the known ranges makes the construction
 * fail, and a line with the object and the code goes to the log. Messages can then be sorted and
 * compared by class, id and code. Since construction logs, the test that looks at the log starts
 * its capture first.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "CoreTestObjects.h"
#include "DomainTestUtils.h"
#include "domain/core/Message.h"
#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "utils/Log.h"

namespace mw::domain::test {
namespace {

class MessageTest : public DomainTest {
protected:
    MessageTest() { RegisterCoreTestClasses(); }
};

TEST_F(MessageTest, SeverityFollowsTheCodeRange)
{
    Object* object = InTransaction([&] { return &MakeObject<Object>(GetProject()); });
    struct Case {
        int code;
        bool valid;
        Message::Severity severity;
    };
    const Case cases[] = {
        {1000, true, Message::WARNING}, {1018, true, Message::WARNING}, {1999, true, Message::WARNING},
        {2000, true, Message::INFO},    {2999, true, Message::INFO},    {999, false, Message::INFO},
        {3000, false, Message::INFO},   {0, false, Message::INFO},      {-1500, false, Message::INFO},
    };
    // 1000 to 1999 warns and 2000 to 2999 informs, with the limits tested from either side. For
    // the invalid codes the severity column is a filler that is not read.
    for (const Case& c : cases) {
        if (c.valid) {
            const Message message(*object, c.code);
            EXPECT_EQ(message.GetSeverity(), c.severity) << c.code;
            EXPECT_EQ(message.GetCode(), c.code);
            EXPECT_EQ(&message.GetObject(), object);
        } else {
            try {
                Message message(*object, c.code);
                ADD_FAILURE() << "a message with code " << c.code << " was made";
            } catch (const std::runtime_error& error) {
                // The text is that of the failed internal check, whose condition is the plain
                // constant false.
                EXPECT_STREQ(error.what(), "false") << c.code;
            }
        }
    }
}

TEST_F(MessageTest, LogsTheObjectAndTheCodeAtItsSeverity)
{
    Object* object = InTransaction([&] { return &MakeObject<Object>(GetProject()); });
    const std::string printed = "<mw::domain::Object " + boost::uuids::to_string(object->GetObjectId()) + ">";
    utils::ScopedLogLevel level(utils::kDefaultLogLevel);
    utils::LogCapture capture;
    Message warning(*object, 1018);
    Message info(*object, 2001);
    const auto records = capture.GetRecords();
    // Must stop the test on a mismatch, because the records are indexed next.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].severity, utils::Severity::Warning);
    EXPECT_EQ(records[0].message, printed + ": 1018\n");
    EXPECT_EQ(records[1].severity, utils::Severity::Info);
    EXPECT_EQ(records[1].message, printed + ": 2001\n");

    // Below the level nothing is written.
    utils::ScopedLogLevel quiet(static_cast<int>(utils::Severity::Error));
    // Drops the two records from above, so that an empty capture means the new message wrote
    // nothing.
    capture.Clear();
    Message silent(*object, 1018);
    EXPECT_TRUE(capture.GetRecords().empty());
}

TEST_F(MessageTest, OrdersByClassThenIdThenCode)
{
    Object* first = nullptr;
    Object* second = nullptr;
    NumberingNode* node = nullptr;
    InTransaction([&] {
        first = &MakeObject<Object>(GetProject());
        second = &MakeObject<Object>(GetProject());
        node = &MakeObject<NumberingNode>(GetProject());
    });
    utils::ScopedLogLevel quiet(static_cast<int>(utils::Severity::Error));
    // Object's class id "06c205e9-..." sorts before the test node's "7d1e4f0a-..." whatever
    // the codes and ids; within one class the id decides before the code.
    std::vector<Message> messages{Message(*node, 1000), Message(*second, 1001), Message(*first, 2500),
                                  Message(*first, 1020), Message(*first, 1018)};
    // By code alone node's 1000 would lead; instead it ends last for its class, and second's 1001
    // comes after first's 2500 for its id.
    std::sort(messages.begin(), messages.end());
    std::vector<std::pair<const Object*, int>> sorted;
    for (const Message& message : messages) {
        sorted.emplace_back(&message.GetObject(), message.GetCode());
    }
    const std::vector<std::pair<const Object*, int>> expected{
        {first, 1018}, {first, 1020}, {first, 2500}, {second, 1001}, {node, 1000}};
    EXPECT_EQ(sorted, expected);

    EXPECT_TRUE(Message(*first, 1018) == Message(*first, 1018));
    EXPECT_FALSE(Message(*first, 1018) == Message(*first, 1019));
    EXPECT_FALSE(Message(*first, 1018) == Message(*second, 1018));
    // Equality looks at class and id only, not at the object itself.
    second->id.Assign(first->id());
    EXPECT_TRUE(Message(*first, 1018) == Message(*second, 1018));
    EXPECT_FALSE(Message(*first, 1018) < Message(*second, 1018));
    // Gives second a different id again, since two objects with one id would otherwise remain in
    // the project.
    second->id.Assign(first->id() + 1);
}

}  // namespace
}  // namespace mw::domain::test
