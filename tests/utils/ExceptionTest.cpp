/*
 * Checks what an exception carries from its throw site to its handler. ASSERT and MW_THROW raise
 * the exceptions, and the handlers look for the message, the code, the stack trace and the throw
 * position attached to them. The last test reads the log instead, where a throw leaves a record if
 * the level lets Debug through.
 */
#include <cstdint>
#include <stdexcept>
#include <string>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include "utils/Enum.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/Stacktrace.h"

namespace {

enum class TestCode : std::int32_t { First = 0, Second = 1 };
// Makes the enumerators known by name, which the message depends on: TestCode::Second reads
// "Second", while 7 is not listed and has no name to give.
BOOST_DESCRIBE_ENUM(TestCode, First, Second)

class TestException : public mw::utils::BaseException<TestException, TestCode> {
public:
    using BaseException::BaseException;
    static std::string MakeMessage(TestCode code) { return mw::utils::MakeEnumMessage(code); }
};

void FailCheck(int a, int b)
{
    // The source text of the condition becomes the exception's message, so renaming a or b changes
    // what the test must expect.
    ASSERT(a > 0 && b > 0);
}

}  // namespace

TEST(ExceptionTest, FailedCheckThrowsConditionText)
{
    try {
        FailCheck(1, 0);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "a > 0 && b > 0");
    }
    EXPECT_NO_THROW(FailCheck(1, 1));
}

TEST(ExceptionTest, StandardExceptionIsCaughtAsItselfAndAsBoostException)
{
    // Must stay exactly two lines above the MW_THROW, since the recorded throw line is compared
    // with it.
    const int line = __LINE__ + 2;
    try {
        MW_THROW(std::runtime_error("read error"));
    } catch (const boost::exception& e) {
        ASSERT_NE(boost::get_error_info<mw::utils::StacktraceInfo>(e), nullptr);
        ASSERT_NE(boost::get_error_info<boost::throw_line>(e), nullptr);
        EXPECT_EQ(*boost::get_error_info<boost::throw_line>(e), line);
        EXPECT_STREQ(*boost::get_error_info<boost::throw_file>(e), __FILE__);
        // A cross cast: boost::exception and std::runtime_error are unrelated types, so this
        // succeeds only when the thrown object derives from both.
        const auto* asStd = dynamic_cast<const std::runtime_error*>(&e);
        ASSERT_NE(asStd, nullptr);
        EXPECT_STREQ(asStd->what(), "read error");
        EXPECT_NE(boost::diagnostic_information(e).find("read error"), std::string::npos);
    }
    EXPECT_THROW(MW_THROW(std::range_error("x")), std::range_error);
    EXPECT_THROW(MW_THROW(mw::utils::UserCancelledException()), mw::utils::UserCancelledException);
}

TEST(ExceptionTest, ModuleExceptionCarriesCodeAndEnumeratorName)
{
    try {
        MW_THROW(TestException(TestCode::Second));
    } catch (const mw::utils::BaseException<TestException, TestCode>& e) {
        EXPECT_EQ(e.GetCode(), TestCode::Second);
        EXPECT_STREQ(e.what(), "Second");
        EXPECT_NE(dynamic_cast<const TestException*>(&e), nullptr);
        EXPECT_NE(boost::get_error_info<mw::utils::StacktraceInfo>(e), nullptr);
    }
    EXPECT_THROW(MW_THROW(TestException(TestCode::First)), std::exception);
    EXPECT_THROW(MW_THROW(TestException(TestCode::First)), boost::exception);
}

TEST(ExceptionTest, CodeOutsideEnumerationFailsCheck)
{
    // Building the object is enough to throw here; no MW_THROW is involved.
    EXPECT_THROW(TestException(static_cast<TestCode>(7)), std::runtime_error);
}

TEST(ExceptionTest, ThrowSiteIsLoggedAtDebugOnly)
{
    mw::utils::LogCapture capture;
    {
        // Level 2 holds Debug records back and level 1 lets them through. Nothing is captured from
        // the first throw, which is why exactly one record is expected at the end.
        mw::utils::ScopedLogLevel level(2);
        EXPECT_THROW(MW_THROW(std::runtime_error("hidden")), std::runtime_error);
        EXPECT_TRUE(capture.GetRecords().empty());
    }
    mw::utils::ScopedLogLevel level(1);
    const int line = __LINE__ + 1;
    EXPECT_THROW(MW_THROW(std::runtime_error("shown")), std::runtime_error);
    auto records = capture.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].severity, mw::utils::Severity::Debug);
    EXPECT_EQ(records[0].message, std::string("Exception thrown at (") + __FILE__ + ":" + std::to_string(line) + ")");
}
