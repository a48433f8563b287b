#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "serialization/SnapshotField.h"

namespace mw::serialization {

/// Bounds of one read of an XML archive. Project files come from other people, and a few
/// kilobytes of gzip can inflate to gigabytes: the reader fails as soon as the document
/// passes a bound, before the memory is spent. The defaults suit a stream of unknown
/// origin; a file's own limits come from ForFile.
struct XmlReadLimits {
    /// How many times its size on disk a compressed file may inflate to. Saved projects
    /// inflate about 10:1; deflate itself reaches about 1000:1.
    static constexpr std::uint64_t kInflationRatio = 100;
    /// The inflated size a compressed file may reach however small it is.
    static constexpr std::uint64_t kMinInflatedBytes = std::uint64_t(8) << 20;
    /// The fewest document bytes per element a document may average. Saved projects have
    /// about 60, the writer never writes fewer than 20, an empty element takes 4.
    static constexpr std::uint64_t kMinBytesPerElement = 8;
    /// Ten times a project of 20,000 tasks.
    static constexpr std::uint64_t kDefaultMaxDocumentBytes = std::uint64_t(1) << 30;
    /// Room for embedded PDF pages and images, which a field holds as base64.
    static constexpr std::uint64_t kDefaultMaxFieldTextBytes = std::uint64_t(512) << 20;

    /// Bytes of XML text read from the stream, after any decompression.
    std::uint64_t maxDocumentBytes = kDefaultMaxDocumentBytes;
    /// Bytes of the text of one field element, as Expat delivers it (references resolved).
    std::uint64_t maxFieldTextBytes = kDefaultMaxFieldTextBytes;
    /// Elements of the document, its root included.
    std::uint64_t maxElements = kDefaultMaxDocumentBytes / kMinBytesPerElement;
    /// Distinct field ids new to the process (each element of a container has one), which
    /// stay for the process's life when the read succeeds.
    std::uint64_t maxFieldIds = detail::FieldIdScope::kDefaultMaxNewIds;
    /// Distinct names of the fields of objects (element names, which the parser keeps in a
    /// table of its own). Projects have some hundreds, one per property of each class.
    std::uint64_t maxFieldNames = std::uint64_t(1) << 16;
    /// Objects of the document (elements of the root).
    std::uint64_t maxObjects = maxElements;

    /// The bounds a read passes, each named by the error it fails with.
    enum class Bound { DocumentBytes, FieldTextBytes, Elements, FieldIds, FieldNames, Objects };

    /// The limits for a file of `fileBytes` bytes on disk: a compressed file may inflate to
    /// kInflationRatio times that (at least kMinInflatedBytes), a plain file is its own
    /// document. The element bound follows from the document bound, the field and field-id
    /// bounds are the default ones.
    static XmlReadLimits ForFile(std::uint64_t fileBytes, bool compressed);
    /// Lowers the document bound to at most `documentBytes` and the object bound to at most
    /// `objects`, whatever the file's own size allows; the element bound follows.
    void Cap(std::uint64_t documentBytes, std::uint64_t objects) noexcept;
};

/// The parse error of a read that passed one of its bounds: "XML parse error (<what> at line
/// <n>)", with the bound it passed.
class XmlBoundError : public std::runtime_error {
public:
    XmlBoundError(XmlReadLimits::Bound bound, const std::string& message) : std::runtime_error(message), m_bound(bound) {}
    XmlReadLimits::Bound GetBound() const noexcept { return m_bound; }

private:
    XmlReadLimits::Bound m_bound;
};

/// A limit in bytes for an error text: whole MiB where it is ("8 MiB"), else exact
/// ("1000 bytes").
std::string MakeSizeText(std::uint64_t bytes);

}  // namespace mw::serialization
