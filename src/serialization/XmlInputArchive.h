#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>

#include "serialization/InputArchive.h"
#include "serialization/SnapshotField.h"
#include "serialization/XmlReadLimits.h"

struct XML_ParserStruct;

namespace mw::utils {
class ProgressScope;
}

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
    ///
    /// A large document (see SetPartBytes) is read whole first and parsed in parts, cut where
    /// an element of the root starts, on several threads while the stream is still read. The
    /// result is the one of a read in one piece: any part that fails, any bound that the
    /// parts together pass, anything in the prolog that a part would not see (a document type,
    /// an encoding other than UTF-8) or a document too large to hold makes the reader read the
    /// whole document again in one piece, which then fails as it would have. A stream that
    /// fails after parts that read well fails the read at once with its error (a parse error
    /// in the last bytes before the failure, which no part holds yet, is not looked for).
    std::unique_ptr<Snapshot> ReadSnapshot(std::size_t totalBytes) override;

    /// Documents are parsed in parts of at least `bytes` each (0: always in one piece). By
    /// default only documents of known length of several MiB are, in parts that share them
    /// among the parser threads; tests choose small parts to cut small documents.
    void SetPartBytes(std::size_t bytes) noexcept
    {
        m_partBytes = bytes;
        m_partBytesSet = true;
    }
    /// Once `cancelled` (when not null; not owned) is set, reading the bytes that a read in parts
    /// kept fails with utils::UserCancelledException; the stream's own reads are the stream's
    /// to stop.
    void SetCancelFlag(const std::atomic<bool>* cancelled) noexcept { m_cancelled = cancelled; }

    /// How many parts the last successful read was parsed in (1: in one piece).
    std::size_t GetPartCount() const noexcept { return m_partCount; }

    /// Reads up to `count` bytes and returns how many were read (fewer at the end of the
    /// stream); fails with "read error" when the stream fails before its end.
    SnapshotField::SizeType ReadBytes(SnapshotField::DataType* buffer, const SnapshotField::SizeType& count) const;

private:
    struct ParseData;
    struct ReadAhead;
    struct Part;
    struct PartParsers;
    struct Replay;

    /// The read in one piece; the first `countedBytes` bytes were counted in the progress by
    /// a read in parts before it.
    std::unique_ptr<Snapshot> ReadWhole(std::size_t totalBytes, mw::utils::ProgressScope& progress,
                                        std::uint64_t countedBytes);
    /// The read in parts of `partBytes`; null when the whole document must be read in one
    /// piece, whose bytes read so far then wait in m_replay.
    std::unique_ptr<Snapshot> ReadInParts(std::size_t totalBytes, std::size_t partBytes,
                                          mw::utils::ProgressScope& progress, std::uint64_t& countedBytes);
    /// Parses one part (on a parser thread); a failure is only marked.
    void ParsePart(Part& part, detail::FieldIdScope& ids) const;
    /// Gives an Expat parser the reader's handlers and settings.
    static void PrepareParser(XML_ParserStruct* parser, ParseData& data);

    // Expat's handlers; the user data is the ParseData.
    static void StartElement(void* userData, const char* name, const char** attributes);
    static void EndElement(void* userData, const char* name);
    static void CharacterData(void* userData, const char* text, int length);

    /// Whether the stream has no byte left; fails with "read error" like ReadBytes.
    bool IsAtEnd() const;

    std::istream& m_stream;
    XmlReadLimits m_limits;
    std::size_t m_partBytes = 0;
    bool m_partBytesSet = false;
    std::size_t m_partCount = 0;
    /// Bytes that a read in parts took from the stream, read again before the stream, and the
    /// error that ended that read, thrown where the stream would have thrown it.
    std::unique_ptr<Replay> m_replay;
    const std::atomic<bool>* m_cancelled = nullptr;
};

}  // namespace mw::serialization
