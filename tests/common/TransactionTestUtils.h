#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace mw::test {

/// Runs `action` in a transaction of `manager` and commits it under `message`; returns what
/// the action returns. When the action throws, the transaction rolls back and the error
/// passes on.
template <class F>
decltype(auto) CommitInTransaction(serialization::StateManager& manager, F&& action, const std::string& message = "test")
{
    serialization::Transaction transaction(manager.GetTransactionManager());
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
        std::forward<F>(action)();
        transaction.Commit(message);
    } else {
        decltype(auto) result = std::forward<F>(action)();
        transaction.Commit(message);
        return result;
    }
}

}  // namespace mw::test
