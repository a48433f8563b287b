/*
 * Checks that a domain exception takes its message from its code, and that throwing one through
 * MW_THROW attaches the throw site and a stack trace that Boost's error info can read back.
 */
#include <exception>
#include <stdexcept>
#include <string>

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>
#include <gtest/gtest.h>

#include "domain/core/Exception.h"
#include "utils/Stacktrace.h"

namespace mw::domain {
namespace {

TEST(DomainExceptionTest, MessagesAreTheEnumeratorNames)
{
    struct Case {
        int code;
        const char* message;
    };
    // The codes are plain numbers, so renumbering one of these enumerators fails the test even if
    // its name stays.
    const Case cases[] = {
        {1, "BEGIN_TIME_GREATER_THAN_END_TIME"},
        {5, "BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION"},
        {8, "NEGATIVE_OR_ZERO"},
        {11, "INVALID_HIERARCHY"},
        {15, "FIXED_PARENT"},
        {18, "CIRCULAR_RESOURCE_GROUP"},
    };
    for (const Case& c : cases) {
        const auto code = static_cast<ExceptionCode>(c.code);
        EXPECT_EQ(Exception::MakeMessage(code), c.message);
        const Exception exception(code);
        EXPECT_EQ(static_cast<int>(exception.GetCode()), c.code);
        EXPECT_STREQ(exception.what(), c.message);
    }
    for (const int code : {0, 19}) {
        try {
            Exception::MakeMessage(static_cast<ExceptionCode>(code));
            ADD_FAILURE() << "code " << code << " has a message";
        } catch (const Exception&) {
            ADD_FAILURE() << "code " << code << " raised a domain exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "false");
        }
    }
}

TEST(DomainExceptionTest, ThrownExceptionCarriesItsThrowSite)
{
    int line = 0;
    bool caught = false;
    try {
        // Names the line of the throw just below, so nothing may be inserted between the two.
        line = __LINE__ + 1;
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    } catch (const std::exception& error) {
        caught = true;
        const auto* domainError = dynamic_cast<const Exception*>(&error);
        ASSERT_NE(domainError, nullptr);
        EXPECT_EQ(domainError->GetCode(), ExceptionCode::NEGATIVE);
        const auto* thrownLine = boost::get_error_info<boost::throw_line>(*domainError);
        ASSERT_NE(thrownLine, nullptr);
        EXPECT_EQ(*thrownLine, line);
        const auto* file = boost::get_error_info<boost::throw_file>(*domainError);
        ASSERT_NE(file, nullptr);
        // Only the file name is looked for, as the recorded path can depend on how the build names
        // its sources.
        EXPECT_NE(std::string(*file).find("ExceptionTest.cpp"), std::string::npos);
        EXPECT_NE(boost::get_error_info<boost::throw_function>(*domainError), nullptr);
        EXPECT_NE(boost::get_error_info<utils::StacktraceInfo>(*domainError), nullptr);
    }
    // Without this flag the test would pass if nothing were thrown, since the other checks sit in
    // the handler.
    EXPECT_TRUE(caught);
}

}  // namespace
}  // namespace mw::domain
