#include "serialization/XmlInputArchive.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <istream>
#include <limits>
#include <mutex>
#include <stack>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/numeric/conversion/converter_policies.hpp>
#include <expat.h>
#include <strings.h>

#include "serialization/FieldIdLookup.h"
#include "serialization/Snapshot.h"
#include "serialization/SnapshotObject.h"
#include "serialization/StringConversion.h"
#include "serialization/XmlText.h"
#include "utils/Exception.h"
#include "utils/Progress.h"

namespace mw::serialization {

namespace {

/// The parser's blocks: large while every bound is far, which saves most of the parser's
/// per-call work, and small near one, so that a read stops within a small block of it.
constexpr SnapshotField::SizeType kBlockSize = 1024;
constexpr SnapshotField::SizeType kLargeBlockSize = 65536;
/// A document of known length is read in at least this many blocks, so that its progress
/// moves in steps of a small part of the whole.
constexpr std::size_t kProgressSteps = 64;
/// The shortest element, "<a/>".
constexpr std::uint64_t kMinElementBytes = 4;

/// Parser threads of a read in parts, at most; one core stays with the reading thread.
constexpr unsigned kMaxPartParsers = 8;
/// Documents of known length shorter than this are read in one piece.
constexpr std::uint64_t kMinPartedDocumentBytes = std::uint64_t(8) << 20;
/// A read in parts holds the whole document; a longer one is read again in one piece.
constexpr std::uint64_t kMaxPartedDocumentBytes = std::uint64_t(512) << 20;
/// The parts of a default read: each parser gets about four, so that the last ones to
/// finish are short, but none is so short that its start and end cost much.
constexpr std::size_t kMinPartBytes = std::size_t(1) << 20;
constexpr std::size_t kMaxPartBytes = std::size_t(16) << 20;
constexpr unsigned kPartsPerParser = 4;
/// A part goes to its parser in pieces of this size.
constexpr std::size_t kPartFeedBytes = std::size_t(1) << 20;
/// Where the writer starts an element of the root: a line of its own, indented by two.
constexpr std::string_view kRootElementStart = "\n  <";
/// The name of the root that the parts after the first one are wrapped in.
constexpr std::string_view kPartRootName = "r";

unsigned PartParserCount() noexcept
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : std::min(kMaxPartParsers, cores - 1);
}

/// The largest block of a read of a document of `totalBytes` bytes (0 when unknown).
SnapshotField::SizeType LargestBlock(std::size_t totalBytes) noexcept
{
    return totalBytes == 0 ? kLargeBlockSize
                           : SnapshotField::SizeType(std::clamp<std::uint64_t>(totalBytes / kProgressSteps,
                                                                              kBlockSize, kLargeBlockSize));
}

std::size_t DefaultPartBytes(std::size_t totalBytes) noexcept
{
    const unsigned parsers = PartParserCount();
    if (parsers == 0 || totalBytes < kMinPartedDocumentBytes) {
        return 0;
    }
    return std::clamp<std::size_t>(totalBytes / (kPartsPerParser * parsers), kMinPartBytes, kMaxPartBytes);
}

/// Whether an element name may start with the byte (any byte of a multi-byte character).
bool IsNameStart(char c) noexcept
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' || byte == ':' || byte >= 0x80;
}

/// Where, at or after `from`, the first element start of the writer's root-level form in
/// `bytes` begins (its '<'); `size` when there is none. A start whose name is not in the
/// bytes yet is not taken: `from` becomes where to look again once more bytes came.
std::size_t FindRootElementStart(const char* bytes, std::size_t size, std::size_t& from) noexcept
{
    while (from + kRootElementStart.size() < size) {
        const void* found = memmem(bytes + from, size - from, kRootElementStart.data(), kRootElementStart.size());
        if (found == nullptr) {
            from = size - (kRootElementStart.size() - 1);
            return size;
        }
        const auto at = std::size_t(static_cast<const char*>(found) - bytes);
        const std::size_t name = at + kRootElementStart.size();
        if (name >= size) {
            from = at;
            return size;
        }
        if (IsNameStart(bytes[name])) {
            return name - 1;
        }
        from = at + 1;
    }
    return size;
}

/// Whether an encoding declaration names UTF-8, in which the parts are read.
bool IsUtf8Name(const char* name) noexcept
{
    return strcasecmp(name, "UTF-8") == 0;
}

/// A part that could be parsed only with something of the document that it does not see.
struct PartRefused {};

/// Frees the parser when the read ends, also on failure.
struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const noexcept { XML_ParserFree(parser); }
};
using ParserPtr = std::unique_ptr<XML_ParserStruct, ParserDeleter>;

std::string MakeParseErrorText(std::string_view what, XML_Parser parser)
{
    std::string message = "XML parse error (";
    message.append(what).append(" at line ").append(std::to_string(XML_GetCurrentLineNumber(parser))).append(")");
    return message;
}

[[noreturn]] void ThrowParseError(std::string_view what, XML_Parser parser)
{
    MW_THROW(std::runtime_error(MakeParseErrorText(what, parser)));
}

/// The parse error of a document that passed `bound`.
[[noreturn]] void ThrowBoundError(XmlReadLimits::Bound bound, std::string_view what, XML_Parser parser)
{
    MW_THROW(XmlBoundError(bound, MakeParseErrorText(what, parser)));
}

}  // namespace

struct XmlInputArchive::ParseData {
    enum State { START = 0, ARCHIVE = 1, OBJECT = 2, FIELD = 3 };

    ParseData(const XmlInputArchive& archive, detail::FieldIdScope& ids) : reader(archive), fieldIds(ids)
    {
        stateStack.push(START);
    }

    const XmlInputArchive& reader;
    /// Where the read interns its field ids.
    detail::FieldIdScope& fieldIds;
    const XmlReadLimits& limits = reader.m_limits;
    std::unique_ptr<Snapshot> snapshot;
    SnapshotObject* object = nullptr;
    /// In a read in parts, where the part's records go (in document order) instead of into
    /// the snapshot, which then only holds their bytes; null in a read in one piece.
    std::deque<SnapshotObject>* records = nullptr;
    /// The name of the root element, once it started.
    std::string rootName;
    /// The text of the innermost open field element, unless `view` holds it.
    std::string text;
    /// The text of the innermost open field element while it is one piece of the parser's
    /// buffer (the common case): read in place, valid until the parser takes the next block.
    const char* view = nullptr;
    std::size_t viewSize = 0;
    /// Reused by every text conversion.
    std::vector<SnapshotField::DataType> buffer;
    std::stack<State, std::vector<State>> stateStack;
    std::stack<SnapshotField*, std::vector<SnapshotField*>> fieldStack;
    XML_Parser parser = nullptr;
    std::exception_ptr error;
    /// Whether the innermost field element carries escaped="true" (see EscapeXml). Only a
    /// field without child elements converts its text, and no other element opened
    /// since it did, so one flag is enough.
    bool escaped = false;
    /// What the objects of one class looked like so far: the ids and types of their fields
    /// in the order of the last one, and its field count. Objects of a class mostly carry the
    /// same fields in the same order, so the ids are found without interning the names again
    /// and the types without searching the type names.
    struct ClassFields {
        std::vector<const detail::InternedFieldId*> ids;
        std::vector<SnapshotField::Type> types;
        std::size_t fieldCount = 0;
    };
    std::unordered_map<ClassIdType, ClassFields, ObjectIdHash> classes;
    ClassFields* objectClass = nullptr;
    /// The distinct ids of the objects' own fields so far, by id index, and their count.
    std::vector<bool> fieldNames;
    std::uint64_t fieldNameCount = 0;
    /// Their indexes in the order in which they came.
    std::vector<std::uint32_t> fieldNameIndexes;
    /// The top-level fields of the current object so far.
    std::size_t topFields = 0;
    /// The type of the last element at each container depth (elements of a container mostly
    /// share one).
    std::vector<SnapshotField::Type> elementTypes;
    /// The element ids of each container id by element index, made once.
    std::unordered_map<const detail::InternedFieldId*, std::vector<const detail::InternedFieldId*>> elementIds;

    /// How much to read next: no more than the bytes the nearest bound could be reached
    /// in, counting one byte of text per byte read and the shortest element for each
    /// element still allowed, but never less than a small block.
    SnapshotField::SizeType NextBlockSize(std::uint64_t documentBytes, SnapshotField::SizeType largest) const noexcept
    {
        return SnapshotField::SizeType(std::clamp<std::uint64_t>(Room(documentBytes), kBlockSize, largest));
    }

    /// The bytes that can be read before the nearest bound could be reached.
    std::uint64_t Room(std::uint64_t documentBytes) const noexcept
    {
        std::uint64_t room = limits.maxDocumentBytes - std::min(documentBytes, limits.maxDocumentBytes);
        const std::uint64_t elementsLeft = limits.maxElements - std::min(elements, limits.maxElements);
        room = std::min(room, elementsLeft > room / kMinElementBytes ? room : elementsLeft * kMinElementBytes);
        const std::uint64_t textSoFar = stateStack.top() == FIELD ? TextSize() : 0;
        return std::min(room,
                        limits.maxFieldTextBytes - std::min<std::uint64_t>(textSoFar, limits.maxFieldTextBytes));
    }

    std::size_t TextSize() const noexcept { return view != nullptr ? viewSize : text.size(); }
    std::string_view Text() const noexcept
    {
        return view != nullptr ? std::string_view(view, viewSize) : std::string_view(text);
    }
    /// Copies a text read in place out of the parser's buffer, before the buffer moves or
    /// the text grows.
    void KeepText()
    {
        if (view != nullptr) {
            text.assign(view, viewSize);
            view = nullptr;
        }
    }
    void ClearText() noexcept
    {
        text.clear();
        view = nullptr;
    }
    /// Called before the parser takes the next block: texts read in place are copied out,
    /// and the buffer is looked up again.
    void NextBlock()
    {
        KeepText();
        bufferBegin = 0;
        bufferEnd = 0;
    }
    /// Whether the handler's text lies in the parser's buffer (and not in a piece the
    /// parser made for a reference or a line end, which lives for the call only).
    bool IsInParserBuffer(const char* piece, int length) noexcept
    {
        if (bufferBegin == bufferEnd) {
            int offset = 0;
            int size = 0;
            const char* buffer = XML_GetInputContext(parser, &offset, &size);
            if (buffer == nullptr) {
                return false;
            }
            bufferBegin = reinterpret_cast<std::uintptr_t>(buffer);
            bufferEnd = bufferBegin + std::uintptr_t(size);
        }
        const auto at = reinterpret_cast<std::uintptr_t>(piece);
        return at >= bufferBegin && at + std::uintptr_t(length) <= bufferEnd;
    }
    /// The parser's buffer during the current block, once looked up (empty before).
    std::uintptr_t bufferBegin = 0;
    std::uintptr_t bufferEnd = 0;

    /// The interned id of the next top-level field of the current object.
    const detail::InternedFieldId* TopFieldId(const char* name)
    {
        std::vector<const detail::InternedFieldId*>& ids = objectClass->ids;
        const std::size_t position = topFields++;
        if (position < ids.size() && std::strcmp(ids[position]->text.c_str(), name) == 0) {
            return ids[position];
        }
        const detail::InternedFieldId* id = Intern(name);
        if (id->index >= fieldNames.size()) {
            fieldNames.resize(std::max<std::size_t>(id->index + 1, 2 * fieldNames.size()), false);
        }
        if (!fieldNames[id->index]) {
            fieldNames[id->index] = true;
            fieldNameIndexes.push_back(id->index);
            if (++fieldNameCount > limits.maxFieldNames) {
                ThrowBoundError(XmlReadLimits::Bound::FieldNames,
                                "more than " + std::to_string(limits.maxFieldNames) + " field names", parser);
            }
        }
        if (position >= ids.size()) {
            ids.resize(position + 1);
        }
        ids[position] = id;
        return id;
    }

    /// Where the type of the field element being started was found before: at the same place
    /// in the last object of the class, or as the last element at the same depth.
    SnapshotField::Type& TypeGuess()
    {
        std::vector<SnapshotField::Type>& types = fieldStack.empty() ? objectClass->types : elementTypes;
        const std::size_t position = fieldStack.empty() ? topFields - 1 : fieldStack.size();
        if (position >= types.size()) {
            types.resize(position + 1, SnapshotField::FT_STRING);
        }
        return types[position];
    }

    /// The type a `type` attribute names, tried against `guess` first; `guess` becomes it.
    static SnapshotField::Type TypeNamed(const char* name, SnapshotField::Type& guess)
    {
        if (std::strcmp(name, SnapshotField::ToString(guess)) != 0) {
            guess = SnapshotField::FromString(name);
        }
        return guess;
    }

    /// Where the id of element `index` of the container with id `container` is remembered
    /// (null until it is known).
    const detail::InternedFieldId*& ElementSlot(const detail::InternedFieldId* container, std::size_t index)
    {
        if (container != lastContainer) {
            lastIds = &elementIds[container];
            lastContainer = container;
        }
        std::vector<const detail::InternedFieldId*>& ids = *lastIds;
        if (index >= ids.size()) {
            if (index == ids.size()) {
                ids.push_back(nullptr);
            } else {
                ids.resize(index + 1, nullptr);
            }
        }
        return ids[index];
    }

    /// The id of element `index` of the container with id `container` when the process has
    /// it already, else null (the id would be a new one).
    const detail::InternedFieldId* KnownElementId(const detail::InternedFieldId* container, std::size_t index)
    {
        const detail::InternedFieldId*& slot = ElementSlot(container, index);
        if (slot == nullptr) {
            const std::string& text = elementText.Set(*container, index);
            const std::size_t hash = std::hash<std::string_view>{}(text);
            if (detail::IsFieldIdInterned(text, hash)) {
                slot = InternCounted(text, hash, false);
            }
        }
        return slot;
    }

    /// The interned id of element `index` of the container with id `container`, which is
    /// either known to the process or counted among the new ids already (see KeepElement).
    const detail::InternedFieldId* ElementId(const detail::InternedFieldId* container, std::size_t index)
    {
        const detail::InternedFieldId*& slot = ElementSlot(container, index);
        if (slot == nullptr) {
            // A container's elements mostly come in long runs, each a new id in a large
            // index of ids: the place of the id kAhead elements on is fetched now, and is
            // in the cache when that element comes.
            Ahead& ahead = elementsAhead[index % kAhead];
            const std::string& text = elementText.Set(*container, index);
            const std::size_t hash = ahead.container == container && ahead.index == index
                                         ? ahead.hash
                                         : std::hash<std::string_view>{}(text);
            const std::string& later = aheadText.Set(*container, index + kAhead);
            ahead = {container, index + kAhead, std::hash<std::string_view>{}(later)};
            detail::FieldIdScope::Prefetch(ahead.hash);
            slot = InternCounted(text, hash, false);
        }
        return slot;
    }

    /// The id of an element of a container, as MakeSubfieldId makes it. The elements of a
    /// container mostly come one index after the other, and then the digits are counted up
    /// in place.
    struct ElementText {
        const std::string& Set(const detail::InternedFieldId& of, std::size_t at)
        {
            if (&of == container && at == index + 1 && !text.empty()) {
                std::size_t digit = text.size() - 1;
                while (digit > prefix && text[digit - 1] == '9') {
                    text[--digit] = '0';
                }
                if (digit == prefix) {
                    text.insert(prefix, 1, '1');
                } else {
                    ++text[digit - 1];
                }
            } else {
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof(digits), at).ptr;
                text.assign(of.text).append(1, '[').append(digits, end).append(1, ']');
                container = &of;
                prefix = of.text.size() + 1;
            }
            index = at;
            return text;
        }

        const detail::InternedFieldId* container = nullptr;
        std::size_t index = 0;
        /// Where the digits start.
        std::size_t prefix = 0;
        std::string text;
    };

    /// The hash of the id of an element some way ahead, made when its place was fetched.
    struct Ahead {
        const detail::InternedFieldId* container = nullptr;
        std::size_t index = 0;
        std::size_t hash = 0;
    };
    static constexpr std::size_t kAhead = 4;
    std::array<Ahead, kAhead> elementsAhead;
    ElementText elementText;
    ElementText aheadText;
    /// The container whose element ids were looked up last, and their entry.
    const detail::InternedFieldId* lastContainer = nullptr;
    std::vector<const detail::InternedFieldId*>* lastIds = nullptr;
    /// The elements started so far, and the objects among them.
    std::uint64_t elements = 0;
    std::uint64_t objects = 0;

    /// The ids this read has made so far.
    std::uint64_t newIds = 0;

    /// The interned id of a field; fails when it would be one new id too many.
    const detail::InternedFieldId* Intern(std::string_view text)
    {
        const std::size_t hash = std::hash<std::string_view>{}(text);
        return InternCounted(text, hash, !detail::IsFieldIdInterned(text, hash));
    }
    /// Intern for a text that the caller knows to be new to the process or not; one that is
    /// new but counted already (a kept element's) passes false.
    const detail::InternedFieldId* InternCounted(std::string_view text, std::size_t hash, bool isNew)
    {
        const detail::InternedFieldId* id = fieldIds.Intern(text, hash);
        if (id == nullptr) {
            ThrowTooManyIds();
        }
        newIds += isNew ? 1 : 0;
        return id;
    }
    [[noreturn]] void ThrowTooManyIds() const
    {
        ThrowBoundError(XmlReadLimits::Bound::FieldIds,
                        "more than " + std::to_string(fieldIds.GetMaxNewIds()) + " field ids", parser);
    }

    /// The elements of a container whose element ids are new to the process wait here, with
    /// everything inside them, until the container ends: only then are their ids interned and
    /// the fields added to the object, in document order. Their new ids count against the
    /// bound as they come, so a file with endless new element ids is refused at the same
    /// element as if each had been interned, before any id or index entry is made for them.
    /// The container whose elements wait (it is in the object), null when none do.
    SnapshotField* keptIn = nullptr;
    /// Its depth in the field stack, and the index of its first waiting element.
    std::size_t keptDepth = 0;
    std::size_t keptFirst = 0;
    /// The waiting fields in document order (they keep their addresses while more come),
    /// each under its container's id until it gets its own, and their depths below `keptIn`.
    std::deque<SnapshotField> keptFields;
    std::vector<std::uint8_t> keptLevels;
    /// How many of the waiting elements' ids are new.
    std::uint64_t keptNewIds = 0;
    /// The ids of the open waiting elements that have elements, by depth below `keptIn`, and
    /// how many of them are current; the id of the last waiting element made, which is its
    /// parent's when its first element comes.
    std::vector<std::string> keptTexts;
    std::size_t keptTextCount = 0;
    const std::string* lastKeptText = nullptr;
    ElementText keptElementText;
    std::string keptText;
    /// The ids of a waiting element's parent and its elements so far, while they are added.
    std::vector<std::pair<const detail::InternedFieldId*, std::size_t>> keptParents;

    /// Counts the id of a waiting element at depth `level` below `keptIn` (its parent is the
    /// top of the field stack); fails when it would be one new id too many.
    void CountKeptElement(std::size_t level, std::size_t index)
    {
        keptTextCount = std::min(keptTextCount, level);
        if (keptTextCount < level) {
            // The parent's first element: the parent's id is the one made last.
            if (keptTexts.size() < level) {
                keptTexts.resize(level);
            }
            keptTexts[level - 1] = *lastKeptText;
            keptTextCount = level;
        }
        if (level == 0) {
            lastKeptText = &keptElementText.Set(*keptIn->GetInternedId(), index);
        } else {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof(digits), index).ptr;
            keptText.assign(keptTexts[level - 1]).append(1, '[').append(digits, end).append(1, ']');
            lastKeptText = &keptText;
        }
        if (!detail::IsFieldIdInterned(*lastKeptText, std::hash<std::string_view>{}(*lastKeptText))) {
            if (newIds + keptNewIds >= fieldIds.GetMaxNewIds()) {
                ThrowTooManyIds();
            }
            ++keptNewIds;
        }
    }

    /// A waiting field of the type at depth `level`, made as AddNewField makes a field.
    SnapshotField& KeepElement(std::size_t level, SnapshotField::Type type)
    {
        SnapshotField& field = keptFields.emplace_back(keptIn->GetInternedId(), SnapshotField::FT_NULL, nullptr, 0);
        keptLevels.push_back(std::uint8_t(level));
        SetField(*snapshot, field, type, nullptr, 0);
        return field;
    }

    /// Interns the ids of the waiting fields and adds the fields to the object.
    void AddKeptElements()
    {
        keptParents.clear();
        keptParents.emplace_back(keptIn->GetInternedId(), keptFirst);
        for (std::size_t k = 0; k < keptFields.size(); ++k) {
            const std::size_t level = keptLevels[k];
            ASSERT(level < keptParents.size());
            keptParents.resize(level + 1);
            auto& [parent, next] = keptParents[level];
            const detail::InternedFieldId* id = ElementId(parent, next++);
            const SnapshotField& kept = keptFields[k];
            const auto data = reinterpret_cast<std::uintptr_t>(kept.GetData());
            const auto at = reinterpret_cast<std::uintptr_t>(&kept);
            if (data == 0 || (data >= at && data < at + sizeof(SnapshotField))) {
                // No bytes, or bytes held in the field itself: copied into the new one.
                AddNewField(*snapshot, *object, id, kept.GetType(), kept.GetDataSize(), kept.GetData());
            } else {
                // The bytes are in the snapshot already: the field refers to them as it is.
                object->AddField(SnapshotField(id, kept.GetType(), kept.GetData(), kept.GetDataSize()));
            }
            keptParents.emplace_back(id, 0);
        }
        newIds += keptNewIds;
        keptNewIds = 0;
        keptFields.clear();
        keptLevels.clear();
        keptTextCount = 0;
        keptIn = nullptr;
    }

    /// Keeps the first failure of a callback and stops the parser. Expat may still call
    /// a handler after the stop (the end of an empty element), and those must do nothing.
    void Fail()
    {
        error = std::current_exception();
        XML_StopParser(parser, XML_FALSE);
    }
    /// Stops a part that cannot be read without the rest of the document.
    void Refuse()
    {
        if (!error) {
            error = std::make_exception_ptr(PartRefused{});
            XML_StopParser(parser, XML_FALSE);
        }
    }
};

/// Reads large blocks of the stream on a thread of its own while the parser works through
/// the block before, so that inflating and checking a compressed file cost the parse no
/// time. Two buffers take turns: the one handed out stays untouched until the next Take.
struct XmlInputArchive::ReadAhead {
    ReadAhead(const XmlInputArchive& archive, SnapshotField::SizeType size) : reader(archive), blockSize(size) {}
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    ~ReadAhead()
    {
        if (thread.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                stop = true;
            }
            wake.notify_all();
            thread.join();
        }
    }

    /// Starts reading the next large block; false when no thread could be started.
    bool Start()
    {
        if (!thread.joinable()) {
            try {
                buffers[0].resize(blockSize);
                buffers[1].resize(blockSize);
                thread = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                return false;
            }
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            requested = true;
            done = false;
        }
        wake.notify_all();
        return true;
    }

    /// Waits for the block started last and hands it out; rethrows what its read threw.
    const SnapshotField::DataType* Take(SnapshotField::SizeType& count, bool& atEnd)
    {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] { return done; });
        if (error) {
            std::rethrow_exception(std::exchange(error, nullptr));
        }
        count = readCount;
        atEnd = readAtEnd;
        const SnapshotField::DataType* bytes = buffers[filling].data();
        filling = 1 - filling;
        return bytes;
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || requested; });
            if (stop) {
                return;
            }
            requested = false;
            SnapshotField::DataType* target = buffers[filling].data();
            lock.unlock();
            SnapshotField::SizeType count = 0;
            bool atEnd = false;
            std::exception_ptr failure;
            try {
                count = reader.ReadBytes(target, blockSize);
                atEnd = reader.IsAtEnd();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            readCount = count;
            readAtEnd = atEnd;
            error = failure;
            done = true;
            wake.notify_all();
        }
    }

    const XmlInputArchive& reader;
    const SnapshotField::SizeType blockSize;
    std::vector<SnapshotField::DataType> buffers[2];
    /// The buffer the next read goes to.
    int filling = 0;
    std::mutex mutex;
    std::condition_variable wake;
    bool requested = false;
    bool done = false;
    bool stop = false;
    SnapshotField::SizeType readCount = 0;
    bool readAtEnd = false;
    std::exception_ptr error;
    std::thread thread;
};

/// What a read in parts took from the stream before it gave up, in document order.
struct XmlInputArchive::Replay {
    struct Bytes {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
    };
    std::deque<Bytes> blocks;
    /// How much of the first block was read again already.
    std::size_t offset = 0;
    /// The error the stream failed with, if it did.
    std::exception_ptr error;
};

/// One part of a read in parts: its bytes, and what its parser made of them.
struct XmlInputArchive::Part {
    /// Room for `needed` bytes, the bytes there kept.
    void Reserve(std::size_t needed)
    {
        if (needed > capacity) {
            const std::size_t grown = std::max(needed, 2 * capacity);
            auto larger = std::make_unique_for_overwrite<char[]>(grown);
            if (size != 0) {
                std::memcpy(larger.get(), bytes.get(), size);
            }
            bytes = std::move(larger);
            capacity = grown;
        }
    }

    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;
    /// The first part holds the prolog and the root's start tag, the last one the root's end
    /// tag; the others are elements of the root between them.
    bool first = false;
    bool last = false;
    /// The root's name: found by the first part's parser, given to the last one's.
    std::string rootName;

    // Made by the parser; read once `done` is set.
    /// Holds the bytes of the records' fields.
    std::unique_ptr<Snapshot> snapshot;
    std::deque<SnapshotObject> records;
    std::vector<std::uint32_t> fieldNameIndexes;
    std::uint64_t elements = 0;
    bool failed = false;
    /// Guarded by the parsers' lock.
    bool done = false;
};

/// The threads that parse the parts of a read, in the order they are queued.
struct XmlInputArchive::PartParsers {
    PartParsers(const XmlInputArchive& archive, detail::FieldIdScope& fieldIds) : reader(archive), ids(fieldIds) {}
    PartParsers(const PartParsers&) = delete;
    PartParsers& operator=(const PartParsers&) = delete;
    ~PartParsers() { Stop(); }

    /// Starts up to `count` threads (fewer when no more can be started).
    void Start(unsigned count)
    {
        try {
            for (unsigned i = 0; i < count; ++i) {
                threads.emplace_back([this] { Run(); });
            }
        } catch (const std::system_error&) {
            // Fewer parsers.
        }
    }
    bool IsRunning() const noexcept { return !threads.empty(); }

    void Queue(Part& part)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            queued.push_back(&part);
        }
        wake.notify_one();
    }
    /// Waits until the part is parsed; false when it failed.
    bool WaitFor(const Part& part)
    {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&part] { return part.done; });
        return !part.failed;
    }
    bool HasFailed() const noexcept { return failed.load(std::memory_order_relaxed); }

    /// Ends the threads once the parts they have are parsed; the parts still queued are not.
    void Stop() noexcept
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            closed = true;
            queued.clear();
        }
        wake.notify_all();
        for (std::thread& thread : threads) {
            thread.join();
        }
        threads.clear();
    }

    void Run()
    {
        for (;;) {
            Part* part = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return closed || !queued.empty(); });
                if (closed) {
                    return;
                }
                part = queued.front();
                queued.pop_front();
            }
            reader.ParsePart(*part, ids);
            if (part->failed) {
                failed.store(true, std::memory_order_relaxed);
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                part->done = true;
            }
            finished.notify_all();
        }
    }

    const XmlInputArchive& reader;
    detail::FieldIdScope& ids;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::deque<Part*> queued;
    bool closed = false;
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
};

XmlInputArchive::XmlInputArchive(std::istream& stream, const XmlReadLimits& limits)
    : m_stream(stream), m_limits(limits)
{
}

XmlInputArchive::~XmlInputArchive() = default;

std::unique_ptr<Snapshot> XmlInputArchive::ReadSnapshot(std::size_t totalBytes)
{
    mw::utils::ProgressScope progress(totalBytes);
    m_partCount = 0;
    std::uint64_t countedBytes = 0;
    const std::size_t partBytes = m_partBytesSet ? m_partBytes : DefaultPartBytes(totalBytes);
    if (partBytes != 0 && PartParserCount() != 0) {
        if (std::unique_ptr<Snapshot> snapshot = ReadInParts(totalBytes, partBytes, progress, countedBytes)) {
            return snapshot;
        }
    }
    // The bytes a read in parts left go with this read, however it ends.
    struct DropReplay {
        std::unique_ptr<Replay>& replay;
        ~DropReplay() { replay.reset(); }
    } dropReplay{m_replay};
    std::unique_ptr<Snapshot> snapshot = ReadWhole(totalBytes, progress, countedBytes);
    m_partCount = 1;
    return snapshot;
}

void XmlInputArchive::PrepareParser(XML_ParserStruct* parser, ParseData& data)
{
    data.parser = parser;
    XML_SetUserData(parser, &data);
    XML_SetElementHandler(parser, &XmlInputArchive::StartElement, &XmlInputArchive::EndElement);
    XML_SetCharacterDataHandler(parser, &XmlInputArchive::CharacterData);
    // Files come from other people: no external DTD or parameter entities, and no external
    // entity handler. Expat's limits on entity amplification stay at their defaults.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

std::unique_ptr<Snapshot> XmlInputArchive::ReadInParts(std::size_t totalBytes, std::size_t partBytes,
                                                       mw::utils::ProgressScope& progress, std::uint64_t& countedBytes)
{
    // The parts' records and bytes, and the parsers, are gone before the ids they use.
    detail::FieldIdScope fieldIds(std::size_t(std::min<std::uint64_t>(m_limits.maxFieldIds, detail::kMaxFieldIds)));
    std::vector<std::unique_ptr<Part>> parts;
    std::unique_ptr<Part> current = std::make_unique<Part>();
    current->first = true;
    std::unique_ptr<Snapshot> snapshot;
    PartParsers parsers(*this, fieldIds);
    parsers.Start(PartParserCount());
    if (!parsers.IsRunning()) {
        return nullptr;
    }

    // The stream is read in the blocks of a read in one piece, so that one which fails
    // fails at the same block when the document is read again.
    const SnapshotField::SizeType block = LargestBlock(totalBytes);
    std::exception_ptr readError;
    bool whole = false;
    bool atEnd = false;
    std::uint64_t documentBytes = 0;
    std::size_t searchFrom = partBytes;
    while (!atEnd) {
        current->Reserve(current->size + std::size_t(block));
        SnapshotField::SizeType count = 0;
        try {
            count = ReadBytes(current->bytes.get() + current->size, block);
            atEnd = IsAtEnd();
        } catch (...) {
            readError = std::current_exception();
            whole = true;
            break;
        }
        current->size += std::size_t(count);
        documentBytes += count;
        countedBytes = documentBytes;
        progress.Advance(std::size_t(count));
        if (documentBytes > m_limits.maxDocumentBytes || documentBytes > kMaxPartedDocumentBytes ||
            parsers.HasFailed()) {
            whole = true;
            break;
        }
        // Every part that is long enough goes to the parsers, cut where an element of the
        // root starts. A cut in the wrong place (the writer's form inside a comment, say)
        // leaves a part that does not parse alone, and the document is read in one piece.
        for (;;) {
            const std::size_t cut = FindRootElementStart(current->bytes.get(), current->size, searchFrom);
            if (cut == current->size) {
                break;
            }
            auto next = std::make_unique<Part>();
            const std::size_t rest = current->size - cut;
            next->Reserve(std::max(rest, partBytes) + std::size_t(block));
            std::memcpy(next->bytes.get(), current->bytes.get() + cut, rest);
            next->size = rest;
            current->size = cut;
            parts.push_back(std::move(current));
            parsers.Queue(*parts.back());
            current = std::move(next);
            searchFrom = partBytes;
        }
    }

    bool partsFailed = false;
    if (readError) {
        for (const auto& part : parts) {
            partsFailed = !parsers.WaitFor(*part) || partsFailed;
        }
    } else if (!whole) {
        if (parts.empty() || !parsers.WaitFor(*parts.front())) {
            // One part (no place to cut it), or a first part that cannot be read alone.
            whole = true;
        } else {
            current->last = true;
            current->rootName = parts.front()->rootName;
            parts.push_back(std::move(current));
            parsers.Queue(*parts.back());
            for (const auto& part : parts) {
                whole = !parsers.WaitFor(*part) || whole;
            }
        }
    }

    std::size_t records = 0;
    if ((!whole || readError) && !partsFailed) {
        // What the parts hold together must be within the bounds that a read in one piece
        // would have kept; each part counted a root.
        std::uint64_t elements = 0;
        std::vector<std::uint32_t> fieldNames;
        for (const auto& part : parts) {
            elements += part->elements;
            records += part->records.size();
            fieldNames.insert(fieldNames.end(), part->fieldNameIndexes.begin(), part->fieldNameIndexes.end());
        }
        std::sort(fieldNames.begin(), fieldNames.end());
        const auto distinctNames = std::uint64_t(std::unique(fieldNames.begin(), fieldNames.end()) - fieldNames.begin());
        const bool withinBounds = parts.empty() || (elements - (parts.size() - 1) <= m_limits.maxElements &&
                                                    distinctNames <= m_limits.maxFieldNames &&
                                                    records <= m_limits.maxObjects);
        if (readError && withinBounds) {
            // The stream failed (a broken disk, a corrupt gzip stream, a cancelled open) after
            // parts that read well: a read in one piece fails there too, unless the bytes not
            // parsed yet fail first. Reading it all again for that would hold up a cancel.
            parsers.Stop();
            std::rethrow_exception(readError);
        }
        whole = whole || !withinBounds;
        if (!whole) {
            try {
                snapshot = std::move(parts.front()->snapshot);
                ReserveObjects(*snapshot, records);
                for (std::size_t i = 0; i < parts.size(); ++i) {
                    if (i != 0) {
                        AdoptStorage(*snapshot, *parts[i]->snapshot);
                    }
                    AddObjects(*snapshot, parts[i]->records);
                }
            } catch (const std::exception&) {
                // An object in two parts: read in one piece, it fails where it comes again.
                snapshot.reset();
                whole = true;
            }
        }
    }

    parsers.Stop();
    if (whole) {
        m_replay = std::make_unique<Replay>();
        for (auto& part : parts) {
            m_replay->blocks.push_back({std::move(part->bytes), part->size});
        }
        if (current) {
            m_replay->blocks.push_back({std::move(current->bytes), current->size});
        }
        m_replay->error = readError;
        return nullptr;
    }
    fieldIds.Keep();
    m_partCount = parts.size();
    return snapshot;
}

void XmlInputArchive::ParsePart(Part& part, detail::FieldIdScope& ids) const
{
    try {
        ParseData data(*this, ids);
        data.records = &part.records;
        ParserPtr parser(XML_ParserCreate(nullptr));
        if (!parser) {
            MW_THROW(std::bad_alloc());
        }
        PrepareParser(parser.get(), data);
        if (part.first) {
            // The later parts are read as UTF-8 and see no document type, which may declare
            // entities and attributes' defaults: a document with either is read in one piece.
            const std::size_t start = part.size >= 3 && std::memcmp(part.bytes.get(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
            if (part.size < start + 2 || part.bytes[start] != '<' || part.bytes[start + 1] == '\0') {
                part.failed = true;
                return;
            }
            XML_SetXmlDeclHandler(data.parser, [](void* userData, const XML_Char*, const XML_Char* encoding, int) {
                if (encoding != nullptr && !IsUtf8Name(encoding)) {
                    static_cast<ParseData*>(userData)->Refuse();
                }
            });
            XML_SetStartDoctypeDeclHandler(data.parser,
                                           [](void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int) {
                                               static_cast<ParseData*>(userData)->Refuse();
                                           });
        }
        const auto parse = [&data](const char* bytes, std::size_t size, bool final) {
            data.NextBlock();
            return XML_Parse(data.parser, bytes, int(size), final ? XML_TRUE : XML_FALSE) != XML_STATUS_ERROR &&
                   !data.error;
        };
        bool parsed = true;
        if (!part.first) {
            const std::string start = "<" + (part.last ? part.rootName : std::string(kPartRootName)) + ">";
            parsed = parse(start.data(), start.size(), false);
        }
        for (std::size_t at = 0; parsed && at < part.size; at += kPartFeedBytes) {
            parsed = parse(part.bytes.get() + at, std::min(kPartFeedBytes, part.size - at), false);
        }
        if (parsed) {
            const std::string end = part.last    ? std::string()
                                    : part.first ? "</" + data.rootName + ">"
                                                 : "</" + std::string(kPartRootName) + ">";
            parsed = parse(end.data(), end.size(), true);
        }
        if (!parsed || data.stateStack.size() != 1 || !data.snapshot) {
            part.failed = true;
            return;
        }
        part.snapshot = std::move(data.snapshot);
        part.fieldNameIndexes = std::move(data.fieldNameIndexes);
        part.elements = data.elements;
        if (part.first) {
            part.rootName = std::move(data.rootName);
        }
    } catch (const std::exception&) {
        part.failed = true;
    }
}

std::unique_ptr<Snapshot> XmlInputArchive::ReadWhole(std::size_t totalBytes, mw::utils::ProgressScope& progress,
                                                     std::uint64_t countedBytes)
{
    // Declared before the parser data: a failed read's snapshot and caches are gone when the
    // scope releases the ids that only they used.
    detail::FieldIdScope fieldIds(std::size_t(std::min<std::uint64_t>(m_limits.maxFieldIds, detail::kMaxFieldIds)));
    ParseData data(*this, fieldIds);
    ParserPtr parser(XML_ParserCreate(nullptr));
    if (!parser) {
        MW_THROW(std::bad_alloc());
    }
    PrepareParser(parser.get(), data);

    std::uint64_t documentBytes = 0;
    bool last = false;
    // Declared after the parser data and before nothing it reads: on every way out its
    // thread is joined while the stream is still there.
    const SnapshotField::SizeType largest = LargestBlock(totalBytes);
    ReadAhead ahead(*this, largest);
    bool aheadRunning = false;
    bool aheadUsable = true;
    while (!last) {
        SnapshotField::SizeType count = 0;
        const SnapshotField::DataType* bytes = nullptr;
        if (aheadRunning) {
            bytes = ahead.Take(count, last);
            aheadRunning = false;
        } else {
            // Read straight into Expat's buffer, which saves a copy of the block.
            data.NextBlock();
            const SnapshotField::SizeType size = data.NextBlockSize(documentBytes, largest);
            void* block = XML_GetBuffer(data.parser, int(size));
            if (block == nullptr) {
                ThrowParseError(XML_ErrorString(XML_GetErrorCode(data.parser)), data.parser);
            }
            count = ReadBytes(static_cast<SnapshotField::DataType*>(block), size);
            last = IsAtEnd();
        }
        // Counted before Expat sees the block, so an inflating stream stops within one block.
        documentBytes += count;
        if (documentBytes > m_limits.maxDocumentBytes) {
            ThrowBoundError(XmlReadLimits::Bound::DocumentBytes,
                            "document larger than " + MakeSizeText(m_limits.maxDocumentBytes), data.parser);
        }
        // Bytes that a read in parts counted already are not counted again.
        if (documentBytes > countedBytes) {
            progress.Advance(std::size_t(documentBytes - std::max(documentBytes - count, countedBytes)));
        }
        // Parsing this block takes at most one byte of room per byte, so when a largest block
        // still fits after it, the next block would be one: it is read meanwhile.
        if (!last && aheadUsable && data.Room(documentBytes) >= std::uint64_t(count) + 2 * std::uint64_t(largest)) {
            aheadRunning = ahead.Start();
            aheadUsable = aheadRunning;
        }
        // XML_Parse copies the block into the parser's buffer, which may move it.
        data.NextBlock();
        const XML_Status status = bytes != nullptr
                                      ? XML_Parse(data.parser, bytes, int(count), last ? XML_TRUE : XML_FALSE)
                                      : XML_ParseBuffer(data.parser, int(count), last ? XML_TRUE : XML_FALSE);
        if (status == XML_STATUS_ERROR) {
            if (data.error) {
                std::rethrow_exception(data.error);
            }
            ThrowParseError(XML_ErrorString(XML_GetErrorCode(data.parser)), data.parser);
        }
    }
    ASSERT(data.stateStack.size() == 1 && data.stateStack.top() == ParseData::START);
    fieldIds.Keep();
    return std::move(data.snapshot);
}

SnapshotField::SizeType XmlInputArchive::ReadBytes(SnapshotField::DataType* buffer,
                                                   const SnapshotField::SizeType& count) const
{
    if (count > SnapshotField::SizeType(std::numeric_limits<std::streamsize>::max())) {
        MW_THROW(boost::numeric::positive_overflow());
    }
    SnapshotField::SizeType done = 0;
    if (m_replay) {
        // Bytes that are read again come from memory, past any check of the stream.
        if (m_cancelled != nullptr && m_cancelled->load(std::memory_order_relaxed)) {
            MW_THROW(utils::UserCancelledException());
        }
        Replay& replay = *m_replay;
        while (done < count && !replay.blocks.empty()) {
            Replay::Bytes& bytes = replay.blocks.front();
            const auto size =
                std::size_t(std::min<SnapshotField::SizeType>(count - done, bytes.size - replay.offset));
            std::memcpy(buffer + done, bytes.data.get() + replay.offset, size);
            done += size;
            replay.offset += size;
            if (replay.offset == bytes.size) {
                replay.blocks.pop_front();
                replay.offset = 0;
            }
        }
        if (done == count) {
            return done;
        }
        if (replay.error) {
            // The stream failed after these bytes: the next read fails.
            if (done != 0) {
                return done;
            }
            std::rethrow_exception(replay.error);
        }
    }
    m_stream.read(buffer + done, std::streamsize(count - done));
    if ((m_stream.fail() || m_stream.bad()) && !m_stream.eof()) {
        MW_THROW(std::runtime_error("read error"));
    }
    return done + SnapshotField::SizeType(m_stream.gcount());
}

bool XmlInputArchive::IsAtEnd() const
{
    if (m_replay) {
        if (!m_replay->blocks.empty()) {
            return false;
        }
        if (m_replay->error) {
            std::rethrow_exception(m_replay->error);
        }
    }
    const auto next = m_stream.peek();
    // A decompressing stream may only fail here, on its last bytes.
    if (m_stream.bad() || (m_stream.fail() && !m_stream.eof())) {
        MW_THROW(std::runtime_error("read error"));
    }
    return next == std::istream::traits_type::eof();
}

void XmlInputArchive::StartElement(void* userData, const char* name, const char** attributes)
{
    auto& data = *static_cast<ParseData*>(userData);
    if (data.error) {
        return;
    }
    try {
        if (++data.elements > data.limits.maxElements) {
            ThrowBoundError(XmlReadLimits::Bound::Elements,
                            "more than " + std::to_string(data.limits.maxElements) + " elements", data.parser);
        }
        // The state stack holds START and one state per open element.
        if (data.stateStack.size() > std::size_t(kMaxXmlElementDepth)) {
            ThrowParseError("elements nested deeper than " + std::to_string(kMaxXmlElementDepth), data.parser);
        }
        switch (data.stateStack.top()) {
        case ParseData::START: {
            int libraryVersion = 1;
            for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
                if (std::strcmp(attribute[0], "libraryVersion") == 0) {
                    libraryVersion = NumberFromString<int>(attribute[1]);
                }
            }
            data.snapshot.reset();
            data.snapshot = MakeSnapshot(libraryVersion);
            data.rootName = name;
            data.stateStack.push(ParseData::ARCHIVE);
            break;
        }
        case ParseData::ARCHIVE: {
            if (++data.objects > data.limits.maxObjects) {
                ThrowBoundError(XmlReadLimits::Bound::Objects,
                                "more than " + std::to_string(data.limits.maxObjects) + " objects", data.parser);
            }
            ClassIdType classId{};
            ObjectIdType objectId{};
            VersionType version = -1;
            DateType creationTime(boost::posix_time::not_a_date_time);
            DateType modificationTime(boost::posix_time::not_a_date_time);
            for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
                const std::string_view attributeName = attribute[0];
                const char* value = attribute[1];
                if (attributeName == "classId") {
                    classId = UuidFromString(value);
                } else if (attributeName == "objectId") {
                    objectId = UuidFromString(value);
                } else if (attributeName == "version") {
                    version = NumberFromString<VersionType>(value);
                } else if (attributeName == "creationTime") {
                    creationTime = DateFromString(value);
                } else if (attributeName == "modificationTime") {
                    modificationTime = DateFromString(value);
                }
            }
            data.object = data.records != nullptr
                              ? &data.records->emplace_back(classId, objectId, version, creationTime, modificationTime)
                              : &AddObject(*data.snapshot, classId, objectId, version, creationTime, modificationTime);
            data.objectClass = &data.classes[classId];
            data.topFields = 0;
            if (data.objectClass->fieldCount != 0) {
                ReserveFields(*data.object, data.objectClass->fieldCount);
            }
            data.stateStack.push(ParseData::OBJECT);
            break;
        }
        case ParseData::OBJECT:
        case ParseData::FIELD: {
            const detail::InternedFieldId* id = nullptr;
            const bool topField = data.fieldStack.empty();
            if (topField) {
                id = data.TopFieldId(name[0] == '_' ? name + 1 : name);
            } else {
                // Elements of a container are numbered in document order; their names do not count.
                SnapshotField& container = *data.fieldStack.top();
                const auto index = std::size_t(container.GetDataSize());
                if (data.keptIn == nullptr) {
                    id = data.KnownElementId(container.GetInternedId(), index);
                    if (id == nullptr) {
                        data.keptIn = &container;
                        data.keptDepth = data.fieldStack.size();
                        data.keptFirst = index;
                    }
                }
                if (id == nullptr) {
                    data.CountKeptElement(data.fieldStack.size() - data.keptDepth, index);
                }
            }
            SnapshotField::Type type = SnapshotField::FT_STRING;
            data.escaped = false;
            for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
                if (std::strcmp(attribute[0], "type") == 0) {
                    type = ParseData::TypeNamed(attribute[1], data.TypeGuess());
                } else if (std::strcmp(attribute[0], "escaped") == 0) {
                    data.escaped = std::strcmp(attribute[1], "true") == 0;
                }
            }
            data.ClearText();
            // An element's id is its container's followed by "[index]", and each index of a
            // container comes once; a top field's name is an XML name, which has no '['. So no
            // field of the object has an element's id, and a large container is not searched
            // for it once per element.
            SnapshotField& field = topField ? AddField(*data.snapshot, *data.object, id, type, 0, nullptr)
                                   : id != nullptr
                                       ? AddNewField(*data.snapshot, *data.object, id, type, 0, nullptr)
                                       : data.KeepElement(data.fieldStack.size() - data.keptDepth, type);
            data.fieldStack.push(&field);
            data.stateStack.push(ParseData::FIELD);
            break;
        }
        }
    } catch (const std::exception&) {
        data.Fail();
    }
}

void XmlInputArchive::EndElement(void* userData, const char*)
{
    auto& data = *static_cast<ParseData*>(userData);
    if (data.error) {
        return;
    }
    try {
        switch (data.stateStack.top()) {
        case ParseData::FIELD: {
            SnapshotField& field = *data.fieldStack.top();
            data.fieldStack.pop();
            if (!data.fieldStack.empty()) {
                // The closed field was an element: its parent is a container, whatever it declared.
                SnapshotField& container = *data.fieldStack.top();
                SetField(*data.snapshot, container, SnapshotField::FT_CONTAINER, nullptr, container.GetDataSize() + 1);
            }
            const SnapshotField::Type type = field.GetType();
            if (field.GetDataSize() == 0 && type != SnapshotField::FT_CONTAINER) {
                if (data.escaped && type == SnapshotField::FT_STRING) {
                    data.KeepText();
                    DecodeByteEscapes(data.text);
                }
                const std::string_view text = data.Text();
                if (type == SnapshotField::FT_STRING) {
                    // The text is the value: no copy through the conversion buffer.
                    SetField(*data.snapshot, field, type, text.empty() ? nullptr : text.data(), text.size());
                } else {
                    const auto [bytes, size] = CopyParsedBuffer(data.buffer, text, type);
                    SetField(*data.snapshot, field, type, size != 0 ? bytes : nullptr, size);
                }
            }
            if (&field == data.keptIn) {
                data.AddKeptElements();
            }
            // What follows belongs to the parent, a container whose text counts for nothing.
            data.ClearText();
            data.stateStack.pop();
            break;
        }
        case ParseData::START:
            // Expat matches start and end tags, so the root's end never comes here.
            ASSERT(false);
            break;
        case ParseData::OBJECT:
            // The next object of the class gets room for as many fields at once. Room it
            // did not use goes back, so that one large object cannot make every later
            // object of its class hold as much.
            data.objectClass->fieldCount = data.object->GetFields().size();
            ShrinkFields(*data.object);
            data.stateStack.pop();
            break;
        case ParseData::ARCHIVE:
            data.stateStack.pop();
            break;
        }
    } catch (const std::exception&) {
        data.Fail();
    }
}

void XmlInputArchive::CharacterData(void* userData, const char* text, int length)
{
    auto& data = *static_cast<ParseData*>(userData);
    if (data.error || data.stateStack.top() != ParseData::FIELD) {
        return;
    }
    try {
        const std::uint64_t limit = data.limits.maxFieldTextBytes;
        const std::size_t size = data.TextSize() + std::size_t(length);
        if (size > limit) {
            ThrowBoundError(XmlReadLimits::Bound::FieldTextBytes, "field text larger than " + MakeSizeText(limit),
                            data.parser);
        }
        if (size == std::size_t(length) && data.IsInParserBuffer(text, length)) {
            data.view = text;
            data.viewSize = std::size_t(length);
            return;
        }
        data.KeepText();
        // Grown by doubling as append would, but never past the bound.
        if (size > data.text.capacity()) {
            data.text.reserve(std::size_t(std::min<std::uint64_t>(std::max(size, 2 * data.text.capacity()), limit)));
        }
        data.text.append(text, std::size_t(length));
    } catch (const std::exception&) {
        data.Fail();
    }
}

}  // namespace mw::serialization
