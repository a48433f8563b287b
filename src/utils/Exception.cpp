#include "utils/Exception.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>

#include "utils/Log.h"
#include "utils/Stacktrace.h"

namespace mw::utils::detail {

void AttachThrowInfo(const boost::exception& exception, const char* function, const char* file, int line)
{
    MW_LOG(Severity::Debug) << "Exception thrown at (" << file << ":" << line << ")";
    exception << boost::throw_function(function) << boost::throw_file(file) << boost::throw_line(line)
              << StacktraceInfo(boost::stacktrace::stacktrace());
}

}  // namespace mw::utils::detail

namespace mw::utils {

bool IsInternalCheck(const std::exception& exception) noexcept
{
    const auto* info = dynamic_cast<const boost::exception*>(&exception);
    const bool* marked = info != nullptr ? boost::get_error_info<InternalCheckInfo>(*info) : nullptr;
    return marked != nullptr && *marked;
}

}  // namespace mw::utils
