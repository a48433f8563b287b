/*
 * Checks how version strings are parsed, ranked and compared. ParseSemanticVersion turns text into
 * a SemanticVersion record whose operator< gives the ranking, while IsNewerVersion takes two
 * QStrings, the candidate first and the current version second, and throws on bad text. The parser
 * tells two kinds of bad input apart: malformed text gives an invalid record, and a number too
 * large for an int gives an exception.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QString>

#include "updater/Version.h"

namespace mw::updater {
namespace {

TEST(SemanticVersionTest, PrecedenceChainHoldsPairByPairAndNeverInReverse)
{
    const std::vector<std::string> chain{"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                                         "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                                         "1.0.1",        "1.1.0",         "2.0.0"};
    // Tries all 121 ordered pairs, so i == j also checks that a version is not less than itself,
    // and i > j that the order does not hold both ways.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        for (std::size_t j = 0; j < chain.size(); ++j) {
            const SemanticVersion left = ParseSemanticVersion(chain[i]);
            const SemanticVersion right = ParseSemanticVersion(chain[j]);
            EXPECT_EQ(left < right, i < j) << chain[i] << " against " << chain[j];
        }
    }
}

struct PrecedenceCase {
    const char* lower;
    const char* higher;
};

class SemanticVersionPrecedenceTest : public ::testing::TestWithParam<PrecedenceCase> {};

TEST_P(SemanticVersionPrecedenceTest, RanksLowerOnlyOneWay)
{
    const SemanticVersion lower = ParseSemanticVersion(GetParam().lower);
    const SemanticVersion higher = ParseSemanticVersion(GetParam().higher);
    // A text that failed to parse would hold -1 in its core numbers and could rank lower for that
    // reason alone, so validity is settled first.
    ASSERT_TRUE(lower.IsValid());
    ASSERT_TRUE(higher.IsValid());
    EXPECT_TRUE(lower < higher);
    EXPECT_FALSE(higher < lower);
}

// A numeric identifier ranks below an alphanumeric one, and "-1" and "1a" both count as
// alphanumeric. Digits compare by value, 9 below 12345678901234567890, even past 64 bits, as the
// pair ending in 98 and 99 needs. Letters follow ASCII, so "Z" comes before "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, SemanticVersionPrecedenceTest,
    ::testing::Values(PrecedenceCase{"1.0.0-rc.1", "1.0.0-rc.-1"}, PrecedenceCase{"1.0.0-beta.2", "1.0.0-beta.1a"},
                      PrecedenceCase{"1.0.0-9", "1.0.0-12345678901234567890"},
                      PrecedenceCase{"1.0.0-99999999999999999998", "1.0.0-99999999999999999999"},
                      PrecedenceCase{"1.0.0-Z", "1.0.0-a"}, PrecedenceCase{"1.0.0-ab", "1.0.0-abc"},
                      PrecedenceCase{"1.9.9", "2.0.0-alpha"}, PrecedenceCase{"1.0.9", "1.0.10"},
                      PrecedenceCase{"2147483646.0.0", "2147483647.0.0"}));

TEST(SemanticVersionTest, BuildMetadataTakesNoPartInPrecedence)
{
    const SemanticVersion withBuild = ParseSemanticVersion("1.0.0+build.5");
    const SemanticVersion plain = ParseSemanticVersion("1.0.0");
    EXPECT_EQ(withBuild.build, "build.5");
    EXPECT_FALSE(withBuild < plain);
    EXPECT_FALSE(plain < withBuild);
    EXPECT_FALSE(IsNewerVersion(QStringLiteral("8.1.0"), QStringLiteral("8.1.0+g1a2b")));
}

TEST(SemanticVersionTest, ParsesEveryField)
{
    const SemanticVersion version = ParseSemanticVersion("10.0.3-rc.2+abc.7");
    EXPECT_EQ(version.major, 10);
    EXPECT_EQ(version.minor, 0);
    EXPECT_EQ(version.patch, 3);
    EXPECT_EQ(version.preRelease, "rc.2");
    EXPECT_EQ(version.build, "abc.7");
    EXPECT_EQ(FormatCoreVersion(version), "10.0.3");
    // A leading zero is refused in a purely numeric identifier such as "01", but the letter makes
    // "0A" alphanumeric.
    EXPECT_TRUE(ParseSemanticVersion("1.0.0-0A.is.legal").IsValid());
    EXPECT_EQ(ParseSemanticVersion("2147483647.0.0").major, 2147483647);
}

class InvalidVersionTest : public ::testing::TestWithParam<const char*> {};

TEST_P(InvalidVersionTest, GivesTheInvalidRecord)
{
    const SemanticVersion version = ParseSemanticVersion(GetParam());
    EXPECT_FALSE(version.IsValid());
    EXPECT_EQ(version.major, -1);
    EXPECT_EQ(version.minor, -1);
    EXPECT_EQ(version.patch, -1);
    EXPECT_TRUE(version.preRelease.empty());
    EXPECT_TRUE(version.build.empty());
    // One malformed argument is enough to throw, on either side, so a bad current version does not
    // simply count as older.
    EXPECT_THROW(IsNewerVersion(QString::fromUtf8(GetParam()), QStringLiteral("1.0.0")), std::exception);
    EXPECT_THROW(IsNewerVersion(QStringLiteral("1.0.0"), QString::fromUtf8(GetParam())), std::exception);
}

INSTANTIATE_TEST_SUITE_P(Cases, InvalidVersionTest,
                         ::testing::Values("01.0.0", "1.0", "1.0.0-", "1.0.0-01", " 1.0.0", "v1.0.0", "1.0.0 ",
                                           "1.0.0+", "1.0.0-a..b", "", "1.0.0\n", "1.2.3.4"));

TEST(SemanticVersionTest, NumberBeyondThirtyTwoBitsIsABadCast)
{
    // Each text has three numbers with one out of range: 2147483648 is one above the largest
    // 32-bit int, and the last exceeds 64 bits as well.
    for (const char* text : {"2147483648.0.0", "1.2147483648.0", "1.0.99999999999999999999"}) {
        try {
            ParseSemanticVersion(text);
            ADD_FAILURE() << text << " parsed";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), "bad cast") << text;
        }
    }
}

TEST(SemanticVersionTest, NewerThanCurrent)
{
    const QString current = QStringLiteral("8.1.0");
    EXPECT_TRUE(IsNewerVersion(QStringLiteral("8.1.1"), current));
    // A pre-release is newer when its core is higher, yet 8.1.0-beta.1 ranks below the finished
    // 8.1.0.
    EXPECT_TRUE(IsNewerVersion(QStringLiteral("8.2.0-beta.1"), current));
    EXPECT_FALSE(IsNewerVersion(QStringLiteral("8.1.0-beta.1"), current));
    EXPECT_FALSE(IsNewerVersion(current, current));
    try {
        IsNewerVersion(QStringLiteral("8.1"), current);
        ADD_FAILURE();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Invalid application version");
    }
}

}  // namespace
}  // namespace mw::updater
