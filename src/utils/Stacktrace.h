#pragma once

#include <boost/exception/info.hpp>
#include <boost/stacktrace/stacktrace.hpp>

#include "utils/Exception.h"

namespace mw::utils {

/// The stack trace attached to every exception thrown through ThrowException.
using StacktraceInfo = boost::error_info<tag_stacktrace, boost::stacktrace::stacktrace>;

}  // namespace mw::utils
