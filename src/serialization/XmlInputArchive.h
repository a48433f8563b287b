#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>

#include "serialization/InputArchive.h"
#include "serialization/SnapshotField.h"
#include "serialization/XmlReadLimits.h"

namespace mw::serialization {

/// Reads the XML project archive into one parentless snapshot. Element names are not
/// compared with anything (the depth of an element decides what it is); every field
/// text must convert to its declared type. Nothing is repaired: the first failure ends
/// the read with the exception of the code that raised it.
class XmlInputArchive : public InputArchive {
public:
    /// The stream is not owned; it must outlive the reader and start at the XML text.
    /// `limits` bound what the read may take; a project file's are XmlReadLimits::ForFile.
    explicit XmlInputArchive(std::istream& stream, const XmlReadLimits& limits = {});
    ~XmlInputArchive() override;

    /// Reads the whole stream, in blocks of up to 64 KiB while every limit is far (the next
    /// one on a second thread while the parser works) and of 1 KiB near one; `totalBytes`,
    /// the length expected for progress (0 when unknown), keeps blocks to a 64th of it. Fails with "read error", with
    /// "XML parse error (<Expat's text> at line <n>)" for malformed documents, for elements
    /// nested deeper than kMaxXmlElementDepth and for a document past one of its limits
    /// (the text is "document larger than <size>", "field text larger than <size>" or
    /// "more than <n> elements", a size in MiB when it is whole MiB, else in bytes), or with
    /// the error of the snapshot or of the text conversion that refused a value.
    std::unique_ptr<Snapshot> ReadSnapshot(std::size_t totalBytes) override;

    /// Reads up to `count` bytes and returns how many were read (fewer at the end of the
    /// stream); fails with "read error" when the stream fails before its end.
    SnapshotField::SizeType ReadBytes(SnapshotField::DataType* buffer, const SnapshotField::SizeType& count) const;

private:
    struct ParseData;
    struct ReadAhead;

    // Expat's handlers; the user data is the ParseData.
    static void StartElement(void* userData, const char* name, const char** attributes);
    static void EndElement(void* userData, const char* name);
    static void CharacterData(void* userData, const char* text, int length);

    /// Whether the stream has no byte left; fails with "read error" like ReadBytes.
    bool IsAtEnd() const;

    std::istream& m_stream;
    XmlReadLimits m_limits;
};

}  // namespace mw::serialization
