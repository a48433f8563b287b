#include "serialization/XmlText.h"

#include <array>
#include <cstdint>

namespace mw::serialization {

namespace {

enum ByteClass : std::uint8_t {
    kPlain = 0,    // copied as it is
    kMarkup = 1,   // one of the five markup characters
    kReturn = 2,   // carriage return
    kControl = 3,  // a control character XML 1.0 does not allow
    kHigh = 4,     // the start of a multi-byte sequence (or a stray byte)
};

constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 0x20; ++c) {
        classes[std::size_t(c)] = kControl;
    }
    classes['\t'] = kPlain;
    classes['\n'] = kPlain;
    classes['\r'] = kReturn;
    for (const char c : {'"', '&', '\'', '<', '>'}) {
        classes[static_cast<unsigned char>(c)] = kMarkup;
    }
    for (int c = 0x80; c < 0x100; ++c) {
        classes[std::size_t(c)] = kHigh;
    }
    return classes;
}();

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

/// The length of the UTF-8 sequence at `p` when it encodes a character XML 1.0 allows,
/// else 0 (overlong forms, surrogates, U+FFFE, U+FFFF, beyond U+10FFFF, cut sequences).
std::size_t ValidSequenceLength(const unsigned char* p, std::size_t remaining)
{
    const unsigned char c = p[0];
    if (c < 0xC2) {
        return 0;
    }
    if (c < 0xE0) {
        return remaining >= 2 && IsContinuation(p[1]) ? 2 : 0;
    }
    if (c < 0xF0) {
        if (remaining < 3 || !IsContinuation(p[1]) || !IsContinuation(p[2])) {
            return 0;
        }
        if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F) ||
            (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE)) {
            return 0;
        }
        return 3;
    }
    if (c < 0xF5) {
        if (remaining < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3])) {
            return 0;
        }
        if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F)) {
            return 0;
        }
        return 4;
    }
    return 0;
}

/// U+E000 + byte in UTF-8.
void AppendByteEscape(std::string& out, unsigned char byte)
{
    const char escape[3] = {'\xEE', char(0x80 | (byte >> 6)), char(0x80 | (byte & 0x3F))};
    out.append(escape, 3);
}

bool IsByteEscapeCharacter(const unsigned char* p, std::size_t remaining)
{
    return remaining >= 3 && p[0] == 0xEE && (p[1] & 0xFC) == 0x80 && IsContinuation(p[2]);
}

void AppendMarkup(std::string& out, char c)
{
    switch (c) {
    case '"':
        out += "&quot;";
        break;
    case '&':
        out += "&amp;";
        break;
    case '\'':
        out += "&apos;";
        break;
    case '<':
        out += "&lt;";
        break;
    default:
        out += "&gt;";
        break;
    }
}

/// Escapes into `out`. Without `byteEscapes` it stops and returns false at the first
/// byte that needs the byte-escape form; the caller then starts again with it.
bool Escape(std::string& out, std::string_view text, bool byteEscapes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Runs of plain bytes go in one append.
        std::size_t run = i;
        while (run < size && kByteClass[data[run]] == kPlain) {
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i == size) {
            break;
        }
        switch (kByteClass[data[i]]) {
        case kMarkup:
            AppendMarkup(out, text[i]);
            ++i;
            break;
        case kReturn:
            out += "&#13;";
            ++i;
            break;
        case kControl:
            if (!byteEscapes) {
                return false;
            }
            AppendByteEscape(out, data[i]);
            ++i;
            break;
        default: {
            const std::size_t length = ValidSequenceLength(data + i, size - i);
            if (length == 0 || (byteEscapes && IsByteEscapeCharacter(data + i, size - i))) {
                if (!byteEscapes) {
                    return false;
                }
                // One byte at a time: a cut sequence keeps the bytes after it, and the
                // three bytes of a literal U+E000..U+E0FF are escaped one by one.
                AppendByteEscape(out, data[i]);
                ++i;
            } else {
                out.append(text.data() + i, length);
                i += length;
            }
            break;
        }
        }
    }
    return true;
}

}  // namespace

void AppendElementName(std::string& out, std::string_view source)
{
    if (!source.empty()) {
        const char first = source.front();
        if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) {
            out += '_';
        }
    }
    for (const char c : source) {
        if (c == '[') {
            break;
        }
        out += c == ':' ? '_' : c;
    }
}

std::string MakeElementName(std::string_view source)
{
    std::string name;
    AppendElementName(name, source);
    return name;
}

bool AppendEscapedXml(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    if (Escape(out, text, false)) {
        return false;
    }
    out.resize(start);
    Escape(out, text, true);
    return true;
}

std::string EscapeXml(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    AppendEscapedXml(escaped, text);
    return escaped;
}

void DecodeByteEscapes(std::string& text)
{
    std::size_t read = text.find('\xEE');
    if (read == std::string::npos) {
        return;
    }
    auto* data = reinterpret_cast<unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t write = read;
    while (read < size) {
        if (IsByteEscapeCharacter(data + read, size - read)) {
            data[write++] = static_cast<unsigned char>(((data[read + 1] & 0x03) << 6) | (data[read + 2] & 0x3F));
            read += 3;
        } else {
            data[write++] = data[read++];
        }
    }
    text.resize(write);
}

}  // namespace mw::serialization
