#pragma once

#include <cstddef>

namespace mw::bench {

/// The calls of operator new in this program so far.
std::size_t GetAllocationCount() noexcept;

}  // namespace mw::bench
