#pragma once

#include <cstddef>
#include <string_view>

namespace mw::serialization::detail {

/// Whether an id with this text is interned now, given the text's hash (std::hash of the
/// text). Interns nothing: a reader asks before it decides to keep a field for later.
bool IsFieldIdInterned(std::string_view text, std::size_t hash);

}  // namespace mw::serialization::detail
