#pragma once

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>

namespace mw::utils {

/// Tag of the error_info item that carries the stack trace of a throw site.
struct tag_stacktrace;
/// Tag of the error_info item that marks a failed internal check: its text is an expression
/// for the log, not a message for the user.
struct tag_internal_check;
using InternalCheckInfo = boost::error_info<tag_internal_check, bool>;

namespace detail {
/// Logs the throw site and attaches function, file, line and the stack trace.
void AttachThrowInfo(const boost::exception& exception, const char* function, const char* file, int line);
}

/// Base of every module exception: a code from the module's ExceptionCode and the
/// message that Derived::MakeMessage gives for it.
template <class Derived, class Code>
class BaseException : public virtual std::exception, public virtual boost::exception {
public:
    using CodeType = Code;

    explicit BaseException(Code code) : m_code(code), m_message(Derived::MakeMessage(code)) {}
    /// A message of its own in place of the code's, where the code alone does not say what
    /// is wrong (which field of which object of a file).
    BaseException(Code code, std::string message) : m_code(code), m_message(std::move(message)) {}

    const char* what() const noexcept override { return m_message.c_str(); }
    Code GetCode() const noexcept { return m_code; }

private:
    Code m_code;
    std::string m_message;
};

/// Ends an operation the user cancelled; GUI barriers drop it silently.
class UserCancelledException : public std::exception {};

/// Logs the throw site, attaches the throw position and a stack trace to a copy of
/// `exception` that is also a boost::exception, and throws that copy.
template <class E>
[[noreturn]] void ThrowException(const E& exception, const char* function, const char* file, int line)
{
    auto copy = boost::enable_error_info(exception);
    detail::AttachThrowInfo(copy, function, file, line);
    throw copy;
}

/// ThrowException for a failed internal check, which it marks as one.
template <class E>
[[noreturn]] void ThrowInternalCheck(const E& exception, const char* function, const char* file, int line)
{
    auto copy = boost::enable_error_info(exception);
    detail::AttachThrowInfo(copy, function, file, line);
    copy << InternalCheckInfo(true);
    throw copy;
}

/// Whether `exception` is a failed internal check (ASSERT, ASSERT_MSG).
bool IsInternalCheck(const std::exception& exception) noexcept;

}  // namespace mw::utils

/// Throws `exception` through the throw helper with the position of the site.
#define MW_THROW(exception) ::mw::utils::ThrowException((exception), __PRETTY_FUNCTION__, __FILE__, __LINE__)

#define MW_ASSERT_TEXT(condition)                                                                       \
    do {                                                                                                \
        if (!(condition)) {                                                                             \
            ::mw::utils::ThrowInternalCheck(std::runtime_error(#condition), __PRETTY_FUNCTION__, __FILE__, \
                                            __LINE__);                                                      \
        }                                                                                               \
    } while (false)

/// Internal check: throws std::runtime_error whose text is the (expanded) condition.
#define ASSERT(condition) MW_ASSERT_TEXT(condition)

/// Internal check with a message of its own instead of the condition text.
#define ASSERT_MSG(condition, message)                                                              \
    do {                                                                                            \
        if (!(condition)) {                                                                         \
            ::mw::utils::ThrowInternalCheck(std::runtime_error(message), __PRETTY_FUNCTION__, __FILE__, \
                                            __LINE__);                                                  \
        }                                                                                           \
    } while (false)
