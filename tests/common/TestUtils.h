#pragma once

#include <exception>
#include <string>

namespace mw::test {

/// The text of the exception that `call` throws, or "no exception".
template <class F>
std::string ErrorOf(F&& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

}  // namespace mw::test
