#pragma once

#include <string>
#include <string_view>

namespace mw::serialization {

/// The root element of the project archive.
inline constexpr const char* kArchiveElementName = "Archive";

/// The deepest element nesting the archive writer produces and the reader accepts: the
/// root, an object, a field and containers below it. It bounds every recursion over the
/// containers of a snapshot read from a file.
inline constexpr int kMaxXmlElementDepth = 256;

/// The element name of a class name or a field id: "_" in front unless the first character
/// is an ASCII letter, ":" becomes "_", and everything from the first "[" on is dropped.
std::string MakeElementName(std::string_view source);
void AppendElementName(std::string& out, std::string_view source);

/// Text for XML character data or attribute values. Besides the five markup characters
/// ("&quot;", "&amp;", "&apos;", "&lt;", "&gt;") a carriage return becomes "&#13;", since a
/// parser turns a literal one into a line feed.
///
/// Text that XML 1.0 cannot carry at all (control characters other than tab, line feed and
/// carriage return, NUL, bytes that are not UTF-8, U+FFFE and U+FFFF) would make the
/// document unreadable. Such text is written in byte-escape form instead: every offending
/// byte b becomes the private-use character U+E000 + b, and so does every byte of a
/// character that is itself in U+E000..U+E0FF, which keeps the mapping reversible. The
/// archive marks such string fields with the attribute escaped="true" and its reader
/// turns them back (DecodeByteEscapes); text that needs no escape is never changed.
std::string EscapeXml(std::string_view text);

/// Appends the escaped text; returns true when it used the byte-escape form.
bool AppendEscapedXml(std::string& out, std::string_view text);

/// Reverses the byte-escape form in place: every U+E000 + b becomes the byte b.
void DecodeByteEscapes(std::string& text);

}  // namespace mw::serialization
