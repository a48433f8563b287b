/*
 * Checks that RedactText shortens the home folder to "~" and blanks out credentials while the rest
 * of a text stays as it is. The function takes the home folder from the HOME variable, so the
 * fixture sets a known one and puts the old state back after each test. One test works on texts
 * alone, the other on real folders and links in the temporary directory.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/CrashHandler.h"

namespace mw::platform {
namespace {

// The environment belongs to the whole process, so a HOME left behind would reach later tests.
class RedactTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("HOME");
        m_home = home != nullptr ? home : "";
        // Kept apart from the text, because an empty string could mean either an unset variable or
        // an empty one, and the two are restored differently.
        m_hadHome = home != nullptr;
        // The trailing slash is deliberate: "/home/anna/build" must still become "~/build".
        setenv("HOME", "/home/anna/", 1);
    }
    void TearDown() override
    {
        if (m_hadHome) {
            setenv("HOME", m_home.c_str(), 1);
        } else {
            unsetenv("HOME");
        }
    }

    std::string m_home;
    bool m_hadHome = false;
};

// The rows come in pairs of what to replace and what to leave. "/home/annabel" only begins like
// the home folder, "/srv/home/anna" only contains it, and "nothing=secret" has the word as a
// value, not as a key.
TEST_F(RedactTextTest, TakesOutHomePathsUserInformationAndSecrets)
{
    const struct {
        const char* text;
        const char* redacted;
    } cases[] = {
        {"/home/anna/build/marlowen", "~/build/marlowen"},
        {"at /home/anna/a.so and /home/anna/b.so", "at ~/a.so and ~/b.so"},
        {"/home/anna", "~"},
        {"/home/annabel/x", "/home/annabel/x"},
        {"/srv/home/anna/x", "/srv/home/anna/x"},
        {"https://bob:pw@example.com/path", "https://example.com/path"},
        {"https://bob@example.com:8443/x?a=1", "https://example.com:8443/x?a=1"},
        {"https://tiles.example.com/wms?layer=a&apikey=123abc&v=2", "https://tiles.example.com/wms?layer=a&apikey=<redacted>&v=2"},
        {"?access_token=xyz", "?access_token=<redacted>"},
        {"Password = hunter2; next", "Password = <redacted>; next"},
        {R"({"client_secret":"s3cr3t","name":"n"})", R"({"client_secret":"<redacted>","name":"n"})"},
        {"UserSecret: abc", "UserSecret: <redacted>"},
        {"plain text, nothing=secret here", "plain text, nothing=secret here"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(RedactText(entry.text), entry.redacted) << entry.text;
    }
}

TEST_F(RedactTextTest, PathsUnderAnyFormOfTheHomeFolderAreTakenOut)
{
    // The kernel gives module paths resolved, so a home folder reached through a link is
    // met under its real path as well.
    std::string base = (std::filesystem::temp_directory_path() / "redact-XXXXXX").string();
    // Fills in the X's within the string itself, so the folder's final name is in base afterwards.
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    // Resolved first, as the temporary directory may itself lie behind a link.
    const std::filesystem::path real = std::filesystem::canonical(base) / "real";
    const std::filesystem::path link = std::filesystem::path(base) / "link";
    // The subfolder must exist for the row that sets HOME to "real/sub/..".
    std::filesystem::create_directories(real / "sub");
    std::filesystem::create_directory_symlink(real, link);
    const struct {
        std::string home;
        std::string text;
        std::string redacted;
    } cases[] = {
        {link.string(), real.string() + "/a.so", "~/a.so"},
        {link.string(), "at " + link.string() + "/a and " + real.string() + "/b", "at ~/a and ~/b"},
        {link.string() + "/", real.string(), "~"},
        {(real / "sub" / "..").string(), real.string() + "/a.so", "~/a.so"},
        {link.string(), real.string() + "x/a.so", real.string() + "x/a.so"},
    };
    for (const auto& entry : cases) {
        // Each row sets its own HOME, so the function has to look at the variable on each call;
        // TearDown restores the original.
        setenv("HOME", entry.home.c_str(), 1);
        EXPECT_EQ(RedactText(entry.text), entry.redacted) << entry.home << ": " << entry.text;
    }
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace mw::platform
