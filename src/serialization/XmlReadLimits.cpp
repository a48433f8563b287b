#include "serialization/XmlReadLimits.h"

#include <algorithm>
#include <limits>

namespace mw::serialization {

XmlReadLimits XmlReadLimits::ForFile(std::uint64_t fileBytes, bool compressed)
{
    XmlReadLimits limits;
    if (compressed) {
        constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::uint64_t>::max();
        const std::uint64_t inflated = fileBytes > kMaxBytes / kInflationRatio ? kMaxBytes : fileBytes * kInflationRatio;
        limits.maxDocumentBytes = std::max(inflated, kMinInflatedBytes);
    } else {
        limits.maxDocumentBytes = fileBytes;
    }
    limits.maxElements = limits.maxDocumentBytes / kMinBytesPerElement;
    return limits;
}

}  // namespace mw::serialization
