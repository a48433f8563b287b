/*
 * Checks how work breakdown codes are made, from the single pieces up to whole task trees. The
 * first two tests take the helpers alone: one turns a number into letters, the other reads
 * separator, numbering character and prefix for one level of a format string. The fixture then
 * builds a small tree, and its tests read WBS() after changing the project's format, the children
 * or the switch that turns generation on and off.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "TaskTestUtils.h"
#include "domain/tasks/Wbs.h"

namespace mw::domain::test {
namespace {

// Letters count from 1 with no digit for zero, and the lowest place comes first. 28 is 2 + 1 * 26
// and gives B then A, 53 is 1 + 2 * 26 and gives A then B, and 702 is 26 + 26 * 26 and gives ZZ.
// Zero and negative numbers give an empty string.
TEST(WbsLetterNumberTest, CountsLeastSignificantLetterFirst)
{
    struct Case {
        int number;
        bool upperCase;
        const char* expected;
    };
    const Case cases[] = {
        {1, true, "A"},   {26, true, "Z"},   {27, true, "AA"},  {28, true, "BA"},   {52, true, "ZA"},
        {53, true, "AB"}, {702, true, "ZZ"}, {703, true, "AAA"}, {28, false, "ba"}, {0, true, ""},
        {-3, true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeWbsLetterNumber(c.number, c.upperCase), c.expected) << c.number;
    }
}

TEST(WbsFormatTest, ParsesSeparatorNumberingAndPrefixPerLevel)
{
    struct Case {
        const char* format;
        int level;
        char separator;
        char numbering;
        std::size_t prefixLength;
    };
    // The prefix is the text before the first segment's numbering character, and its length is the
    // same whichever level is asked for: the 6 bytes of "Phase " are reported at levels 1, 2, 3
    // and 5 alike.
    const Case cases[] = {
        {"", 1, '.', 0, 0},
        {"A.1.a", 1, '.', 'A', 0},
        {"A.1.a", 3, '.', 'a', 0},
        // Fewer segments than levels: the last separator, no numbering character.
        {"A.1.a", 4, '.', 0, 0},
        // The space belongs to the first segment; its last digit numbers level 1.
        {"Phase 1-1/a", 1, '.', '1', 6},
        {"Phase 1-1/a", 2, '-', '1', 6},
        {"Phase 1-1/a", 3, '/', 'a', 6},
        {"Phase 1-1/a", 5, '/', 0, 6},
        // A leading separator leaves level 1 without numbering character.
        {".1", 1, '.', 0, 0},
        {".1", 2, '.', '1', 0},
        // Each byte of a multi-byte character separates: the two bytes of U+00B7 leave an
        // empty segment between them.
        {"A\xc2\xb7" "1", 2, '\xc2', 0, 0},
        {"A\xc2\xb7" "1", 3, '\xb7', '1', 0},
    };
    for (const Case& c : cases) {
        const WbsLevelFormat parsed = ParseWbsFormat(c.format, c.level);
        EXPECT_EQ(parsed.separator, c.separator) << c.format << " level " << c.level;
        EXPECT_EQ(parsed.numbering, c.numbering) << c.format << " level " << c.level;
        EXPECT_EQ(parsed.prefixLength, c.prefixLength) << c.format << " level " << c.level;
    }
}

class WbsTest : public DomainTest {
protected:
    /// Three levels: top[0..1], top[0] has children, its first child has one child.
    void SetUp() override
    {
        // Creation order decides the numbers: child is made before secondChild, so they become 1.1
        // and 1.2.
        InTransaction([&] {
            first = &CreateTopTask(GetProject());
            second = &CreateTopTask(GetProject());
            child = &Create<Task>(*first);
            grandchild = &Create<Task>(*child);
            secondChild = &Create<Task>(*first);
        });
    }

    void SetFormat(const std::string& format)
    {
        InTransaction([&] { GetProject().WBSformat.Set(format); });
    }

    Task* first = nullptr;
    Task* second = nullptr;
    Task* child = nullptr;
    Task* grandchild = nullptr;
    Task* secondChild = nullptr;
};

TEST_F(WbsTest, GeneratesCodesFromTheFormatAndTheTree)
{
    struct Case {
        const char* format;
        std::vector<std::string> expected;  // first, second, child, grandchild, secondChild
    };
    // A level without a numbering character falls back to digits and repeats the last separator,
    // so under "a/A" the third level gives "a/A/1". The prefix appears once, at the start: under
    // "Phase 1-1/a" the grandchild is "Phase " + 1 + "-" + 1 + "/" + a.
    const Case cases[] = {
        {"", {"1", "2", "1.1", "1.1.1", "1.2"}},
        {"1.1", {"1", "2", "1.1", "1.1.1", "1.2"}},
        {"A.1.a", {"A", "B", "A.1", "A.1.a", "A.2"}},
        {"Phase 1-1/a", {"Phase 1", "Phase 2", "Phase 1-1", "Phase 1-1/a", "Phase 1-2"}},
        {"P1.1", {"P1", "P2", "P1.1", "P1.1.1", "P1.2"}},
        {".1", {"1", "2", "1.1", "1.1.1", "1.2"}},
        {"a/A", {"a", "b", "a/A", "a/A/1", "a/B"}},
    };
    for (const Case& c : cases) {
        SetFormat(c.format);
        const Task* tasks[] = {first, second, child, grandchild, secondChild};
        for (std::size_t i = 0; i < std::size(tasks); ++i) {
            EXPECT_EQ(tasks[i]->WBS(), c.expected[i]) << "format \"" << c.format << "\" task " << i;
        }
    }
    // The root task stays without a code whatever the format; here the last one from the table is
    // still set.
    EXPECT_EQ(GetProject().rootTask()->WBS(), "");
}

TEST_F(WbsTest, NumbersCountEveryChildOfTheParent)
{
    // A dependency is a child of its predecessor too: placed before a task, it shifts the
    // task's number.
    Task* third = InTransaction([&] {
        Create<Dependency>(*first, *second, DependencyType::FinishStart, date::Seconds(0), false, false);
        return &Create<Task>(*first);
    });
    // The earlier children are child, secondChild and the dependency, which makes this task the
    // fourth.
    EXPECT_EQ(third->WBS(), "1.4");
}

TEST_F(WbsTest, LettersOfLaterChildrenCountLeastSignificantFirst)
{
    SetFormat("A.1.a");
    // tops[i] has number i + 3, so 51 tasks are just enough to reach 53, where the second letter
    // moves on from A to B.
    std::vector<Task*> tops = InTransaction([&] {
        std::vector<Task*> made;
        for (int i = 0; i < 51; ++i) {
            made.push_back(&CreateTopTask(GetProject()));
        }
        return made;
    });
    // first and second are numbers 1 and 2, so the made tasks start at 3.
    EXPECT_EQ(tops[25]->WBS(), "BA");  // 28
    EXPECT_EQ(tops[49]->WBS(), "ZA");  // 52
    EXPECT_EQ(tops[50]->WBS(), "AB");  // 53
}

// The typed text and the generated code are kept apart. Switching generation on hides the text and
// blocks editing but does not overwrite it, so GetStored still returns "X-7" and the text shows
// again once generation is off.
TEST_F(WbsTest, StoredTextShowsOnlyWhileGenerationIsOff)
{
    InTransaction([&] { GetProject().generateWBS.Set(false); });
    EXPECT_TRUE(child->IsWBSEditable());
    EXPECT_TRUE(child->WBS.IsEditable());
    EXPECT_EQ(child->WBS(), "");
    InTransaction([&] { child->WBS.Set("X-7"); });
    EXPECT_EQ(child->WBS(), "X-7");

    InTransaction([&] { GetProject().generateWBS.Set(true); });
    EXPECT_FALSE(child->WBS.IsEditable());
    EXPECT_EQ(child->WBS(), "1.1");
    EXPECT_EQ(child->WBS.GetStored(), "X-7");

    InTransaction([&] { GetProject().generateWBS.Set(false); });
    EXPECT_EQ(child->WBS(), "X-7");
}

TEST_F(WbsTest, OutlineLevelCountsTaskAncestors)
{
    EXPECT_EQ(GetProject().rootTask()->outlineLevel(), 0);
    EXPECT_EQ(first->outlineLevel(), 1);
    EXPECT_EQ(child->outlineLevel(), 2);
    EXPECT_EQ(grandchild->outlineLevel(), 3);
}

}  // namespace
}  // namespace mw::domain::test
