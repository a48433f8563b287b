/*
 * Derives the bounds of one read from a file's size, lowers them on request, and words byte limits
 * for error texts.
 */
#include "serialization/XmlReadLimits.h"

#include <algorithm>
#include <limits>

namespace mw::serialization {

XmlReadLimits XmlReadLimits::ForFile(std::uint64_t fileBytes, bool compressed)
{
    XmlReadLimits limits;
    if (compressed) {
        constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::uint64_t>::max();
        // Dividing first avoids a product that wraps around to a tiny bound; 10 KiB gives 1000
        // KiB, which the next line raises to 8 MiB.
        const std::uint64_t inflated = fileBytes > kMaxBytes / kInflationRatio ? kMaxBytes : fileBytes * kInflationRatio;
        limits.maxDocumentBytes = std::max(inflated, kMinInflatedBytes);
    } else {
        limits.maxDocumentBytes = fileBytes;
    }
    limits.maxElements = limits.maxDocumentBytes / kMinBytesPerElement;
    return limits;
}

void XmlReadLimits::Cap(std::uint64_t documentBytes, std::uint64_t objects) noexcept
{
    if (documentBytes < maxDocumentBytes) {
        maxDocumentBytes = documentBytes;
        // Taking the minimum keeps an element bound that was already lower; 800 bytes allow at
        // most 100 elements.
        maxElements = std::min(maxElements, maxDocumentBytes / kMinBytesPerElement);
    }
    maxObjects = std::min(maxObjects, objects);
}

std::string MakeSizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
    // Zero also divides evenly, so it is excluded to read "0 bytes".
    if (bytes != 0 && bytes % kMiB == 0) {
        return std::to_string(bytes / kMiB) + " MiB";
    }
    return std::to_string(bytes) + " bytes";
}

}  // namespace mw::serialization
