/*
 * The tests pin the text helpers: letter numbering, conversion between UTF-8 and UTF-16, character
 * names, the root element name of an XML document, natural ordering, and a guard that restores a
 * variable at scope exit. Many of them run a table of inputs through one loop and add the input to
 * the failure message, so a new case is usually just a new row. Tests that need real files use a
 * fixture with its own temporary directory. The length-limit test reserves memory with mmap and so
 * ties the file to POSIX systems.
 */
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <boost/numeric/conversion/converter_policies.hpp>
#include <gtest/gtest.h>

#include "utils/ScopedValueRollback.h"
#include "utils/StringConversion.h"

using namespace mw::utils;

TEST(StringConversionTest, MakeLetterNumber)
{
    struct Case {
        int number;
        bool upperCase;
        const char* expected;
    };
    // The numbering has no digit for zero, so A to Z stand for 1 to 26: 27 is 1 * 26 + 1, "AA",
    // and 52 is 1 * 26 + 26, "AZ". The three-letter range ends at 26 + 676 + 17576 = 18278. Zero
    // and negative numbers have no letters and give an empty string.
    const Case cases[] = {
        {1, true, "A"},    {26, true, "Z"},   {27, true, "AA"}, {28, true, "AB"},  {52, true, "AZ"},
        {53, true, "BA"},  {702, true, "ZZ"}, {703, true, "AAA"}, {28, false, "ab"}, {0, true, ""},
        {-5, true, ""},    {18278, true, "ZZZ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeLetterNumber(c.number, c.upperCase), c.expected) << c.number;
    }
}

TEST(StringConversionTest, Utf8AndUtf16RoundTrip)
{
    // a, u with diaeresis (2 bytes), euro sign (3 bytes), grinning face (4 bytes, a surrogate pair).
    const std::string utf8 = "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80";
    // Ten bytes become five code units. U+1F600 less 0x10000 is 0xF600, whose upper ten bits give
    // 0xD83D and whose lower ten give 0xDE00.
    const std::u16string utf16{u'a', 0x00FC, 0x20AC, 0xD83D, 0xDE00};
    EXPECT_EQ(ConvertToWide(utf8), utf16);
    EXPECT_EQ(ConvertToUtf8(utf16), utf8);
    EXPECT_EQ(ConvertToUtf8(ConvertToWide(utf8)), utf8);
    EXPECT_EQ(ConvertToWide(""), u"");
    EXPECT_EQ(ConvertToUtf8(u""), "");
}

TEST(StringConversionTest, BadInputBecomesReplacementCharacter)
{
    // A high surrogate must be followed by a low one; here an ordinary letter follows, and it must
    // survive the replacement.
    const std::u16string unpaired{0xD800, u'x'};
    EXPECT_EQ(ConvertToUtf8(unpaired), "\xEF\xBF\xBDx");
    const std::u16string expected{0xFFFD, u'a'};
    // The literal is split because 'a' is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(ConvertToWide("\xFF" "a"), expected);
}

TEST(StringConversionTest, WideTextEndsAtNul)
{
    // The explicit length puts the NUL and "cd" inside the view, so it is the conversion that
    // stops there, not the view's constructor.
    EXPECT_EQ(ConvertToWide(std::string_view("ab\0cd", 5)), u"ab");
}

TEST(StringConversionTest, TooLongTextIsRefused)
{
    // Address space only: the length is checked before a single code unit is read.
    const std::size_t units = (std::size_t{1} << 31);
    const std::size_t bytes = units * sizeof(char16_t);
    void* memory = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) {
        GTEST_SKIP() << "cannot reserve 4 GiB of address space";
    }
    const std::u16string_view text(static_cast<const char16_t*>(memory), units);
    try {
        ConvertToUtf8(text);
        // ADD_FAILURE lets the test go on to munmap, where FAIL would return and leave the range
        // mapped.
        ADD_FAILURE() << "no exception";
    } catch (const boost::numeric::positive_overflow& e) {
        EXPECT_STREQ(e.what(), "bad numeric conversion: positive overflow");
    }
    munmap(memory, bytes);
}

TEST(StringConversionTest, CharacterNames)
{
    struct Case {
        int codePoint;
        const char* expected;
    };
    // Ideographs are named by their code point in hex. Private use (0xE000) and control characters
    // (0x0A) have no name, and -1 and 0x110000 lie just outside the Unicode range; all of these
    // give an empty string, not an error.
    const Case cases[] = {
        {0x41, "LATIN CAPITAL LETTER A"},
        {0x20AC, "EURO SIGN"},
        {0x1F600, "GRINNING FACE"},
        {0x4E00, "CJK UNIFIED IDEOGRAPH-4E00"},
        {0xE000, ""},
        {0x0A, ""},
        {-1, ""},
        {0x110000, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetCharacterName(c.codePoint), c.expected) << std::hex << c.codePoint;
    }
}

TEST(StringConversionTest, RootElementOfStreams)
{
    // The comment pushes the start tag past 3000 bytes, so the name is found only if reading goes
    // on beyond the first 1024-byte block.
    const std::string longProlog = "<?xml version=\"1.0\"?>\n<!--" + std::string(3000, 'x') + "-->\n<Project/>";
    // The length is given because the text is full of NUL bytes: 2 for the byte order mark and 2
    // for each of the 10 characters.
    const std::string utf16Document("\xFF\xFE<\0P\0r\0o\0j\0e\0c\0t\0/\0>\0", 22);
    struct Case {
        std::string document;
        const char* expected;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved -->\n<!DOCTYPE Project>\n<Project a=\"1\"><x/></Project>",
         "Project"},
        {longProlog, "Project"},
        {utf16Document, "Project"},
        {"<p:Project xmlns:p=\"urn:x\"/>", "p:Project"},
        {"<Gr\xC3\xB6\xC3\x9F" "e/>", "Gr\xC3\xB6\xC3\x9F" "e"},
        // Only the part before the first start tag has to be well formed.
        {"<Project><unclosed", "Project"},
        {"", ""},
        {"plain text", ""},
        {"<?xml version=\"1.0\"?>&junk;<Project/>", ""},
        {"<!-- never closed <Project/>", ""},
    };
    for (const auto& c : cases) {
        std::istringstream stream(c.document);
        EXPECT_EQ(ReadXMLRootElement(stream), c.expected) << c.document.substr(0, 60);
    }
}

TEST(StringConversionTest, RootElementStopsReadingAfterTheFirstStartTag)
{
    std::istringstream stream("<Project>" + std::string(5000, ' ') + "</Project>");
    EXPECT_EQ(ReadXMLRootElement(stream), "Project");
    // One block of 1024 bytes has been consumed, not the whole document. The stream is not
    // rewound, so a caller that wants to parse it afterwards has to seek back first.
    EXPECT_EQ(stream.tellg(), 1024);
}

namespace {

// Gives each test a fresh directory and removes it with its contents afterwards. The clock stamp
// separates runs, and the counter separates directories made by one process within the same clock
// tick.
class TemporaryFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_folder = std::filesystem::temp_directory_path() /
                   ("mw-utils-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path m_folder;
};

using RootElementFileTest = TemporaryFolder;

TEST_F(RootElementFileTest, ReadsFileAtUtf8Path)
{
    const std::string name = "Gr\xC3\xB6\xC3\x9F" "e.xml";
    // Going through std::u8string makes the path read the bytes as UTF-8, whatever the platform's
    // narrow encoding is.
    const auto path = m_folder / std::filesystem::path(std::u8string(name.begin(), name.end()));
    // The stream is a temporary, closed at the end of this statement, so the content is on file
    // before it is read back.
    std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\"?>\n<Project xmlns=\"urn:x\"/>\n";
    const std::u8string utf8Path = path.u8string();
    EXPECT_EQ(ReadXMLRootElement(std::string(utf8Path.begin(), utf8Path.end())), "Project");
}

TEST_F(RootElementFileTest, MissingFileGivesEmptyName)
{
    // A missing file gives the same empty name as a document without a root element; a caller
    // cannot tell them apart by the result.
    EXPECT_EQ(ReadXMLRootElement((m_folder / "missing.xml").string()), "");
}

TEST(StringConversionTest, NaturalCompare)
{
    struct Case {
        const char* a;
        const char* b;
        bool foldCase;
        int expected;
    };
    // Digit runs compare by value, so 2 sorts before 10, until a leading zero is met: "x012"
    // against "x0012" is decided at the second digit, 1 over 0. White space is skipped, which
    // makes "a b" equal to "ab", but a no-break space is not skipped. Results are exactly -1, 0 or
    // 1.
    const Case cases[] = {
        {"Task 2", "Task 10", true, -1},
        {"Task 10", "Task 2", true, 1},
        {"Task 10", "Task 10", false, 0},
        {"abc", "ABC", true, 0},
        {"abc", "ABC", false, 1},
        // Folding goes to upper case: '[' lies between the upper- and lower-case letters.
        {"[", "a", true, 1},
        {"[", "a", false, -1},
        {"a b", "ab", false, 0},
        {"a\t\n1", "a 1", false, 0},
        {"10", "9", false, 1},
        {"123", "129", false, -1},
        {"129", "123", false, 1},
        // A leading zero compares digit by digit, as a fraction would.
        {"x01", "x1", false, -1},
        {"x012", "x0012", false, 1},
        {"1.05", "1.5", false, -1},
        {"007", "7", false, -1},
        {"a5b", "a05b", false, 1},
        {"x2", "x2a", false, -1},
        {"", "", false, 0},
        {"", "a", false, -1},
        {"a", "", false, 1},
        // Bytes from 0x80 up are negative signed chars and belong to no class.
        {"\xC3\xA9", "e", false, -1},
        {"z", "\xC3\xA9", true, 1},
        {"\xC2\xA0" "a", "a", false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NaturalCompare(c.a, c.b, c.foldCase), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
        // UTF-16 texts sort as their UTF-8 forms do.
        EXPECT_EQ(NaturalCompare(ConvertToWide(c.a).c_str(), ConvertToWide(c.b).c_str(), c.foldCase), c.expected)
            << "UTF-16 \"" << c.a << "\" vs \"" << c.b << '"';
    }
}

TEST(StringConversionTest, ScopedValueRollbackRestoresOnEveryExit)
{
    bool flag = false;
    {
        ScopedValueRollback rollback(flag, true);
        EXPECT_TRUE(flag);
    }
    EXPECT_FALSE(flag);

    // Stack unwinding destroys the guard before the handler runs, so the flag is already restored
    // there.
    try {
        ScopedValueRollback rollback(flag, true);
        EXPECT_TRUE(flag);
        throw std::runtime_error("fail");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(flag);

    double value = 1.5;
    {
        // The new value may have another type than the variable; the int 2 is converted to double.
        ScopedValueRollback rollback(value, 2);
        EXPECT_EQ(value, 2.0);
    }
    EXPECT_EQ(value, 1.5);
}

}  // namespace
