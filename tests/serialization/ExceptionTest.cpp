/*
 * Pins down the number and the message of each serialization error code, and how the exception
 * reaches a handler through MW_THROW. Numbers and names are written out, so reordering or renaming
 * the codes fails here.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "serialization/Exception.h"

namespace mw::serialization {
namespace {

TEST(SerializationExceptionTest, EachCodeHasItsOwnNameAsMessage)
{
    const struct {
        ExceptionCode code;
        int value;
        const char* message;
    } cases[] = {
        {ExceptionCode::Indestructible, 0, "Indestructible"},
        {ExceptionCode::InvalidFieldId, 1, "InvalidFieldId"},
        {ExceptionCode::InvalidFieldFormat, 2, "InvalidFieldFormat"},
        {ExceptionCode::UnsupportedLibraryVersion, 3, "UnsupportedLibraryVersion"},
        {ExceptionCode::UnsupportedClassVersion, 4, "UnsupportedClassVersion"},
    };
    for (const auto& c : cases) {
        const Exception exception(c.code);
        EXPECT_STREQ(exception.what(), c.message);
        EXPECT_EQ(Exception::MakeMessage(c.code), c.message);
        EXPECT_EQ(static_cast<int>(exception.GetCode()), c.value);
    }
}

TEST(SerializationExceptionTest, UndefinedCodeFailsTheCheck)
{
    // The codes run from 0 to 4, so these are the nearest values outside on either side. The
    // expected text "false" is the message of the failed check.
    for (const int value : {-1, 5}) {
        try {
            Exception::MakeMessage(static_cast<ExceptionCode>(value));
            FAIL() << value;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "false");
        }
    }
}

TEST(SerializationExceptionTest, ThrownThroughHelperIsCaughtAsItselfAndAsStdException)
{
    try {
        MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), ExceptionCode::InvalidFieldFormat);
    }
    try {
        // Caught through its base class, the exception still has to give the name of its code, so
        // the helper must throw it with its full type.
        MW_THROW(Exception(ExceptionCode::Indestructible));
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Indestructible");
    }
}

}  // namespace
}  // namespace mw::serialization
