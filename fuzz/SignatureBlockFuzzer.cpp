// libFuzzer target for the signature block at the end of a signed file: whatever the bytes,
// the reader finds a block that lies whole inside the file within its bounds, or none. A
// block read through a descriptor is the one parsed from memory, and metadata that parses is
// the text its own formatting gives back, byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/SignatureBlock.h"

namespace {

using namespace mw::platform;

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void CheckMetadata(std::string_view text)
{
    const auto metadata = ParseMetadata(text);
    if (metadata) {
        Check(FormatMetadata(*metadata) == text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t tailSize = size < kMaximumBlockSize ? size : kMaximumBlockSize;
    const std::span<const unsigned char> tail(data + size - tailSize, tailSize);
    const auto block = ParseSignatureBlock(tail, size);
    if (block) {
        Check(block->metadata.size() <= kMaximumMetadataSize);
        Check(block->contentSize + block->metadata.size() + kSignatureSize + kFooterSize == size);
        CheckMetadata(block->metadata);
    }
    CheckMetadata(std::string_view(reinterpret_cast<const char*>(data), size));

    const int descriptor = memfd_create("signed", MFD_CLOEXEC);
    Check(descriptor >= 0);
    Check(size == 0 || write(descriptor, data, size) == static_cast<ssize_t>(size));
    const auto read = ReadSignatureBlock(descriptor, size);
    close(descriptor);
    Check(read.has_value() == block.has_value());
    if (block) {
        Check(read->contentSize == block->contentSize && read->metadata == block->metadata &&
              read->signature == block->signature);
    }
    return 0;
}
