/*
 * Turns the rich text of a box into filtered HTML, into plain text or into a station number.
 * MakeSafeHtml walks the source from one '<' to the next: text runs go through AppendText, which
 * fills in bracketed fields, and tags go through ParseTag and are written anew by WriteTag.
 * HtmlToPlainText uses the same parser but keeps just the text, which FindStationMarker can then
 * search. Attribute values are decoded on parsing and escaped again on writing. The free functions
 * share no changing state; the members pass them the current `text`.
 */
#include "presentation/graphics/TextBox.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <regex>
#include <vector>

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

TextBox::TextBox(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : GraphicsObject(manager, objectId)
{
}

TextBox::TextBox(const std::string& boxText, double centerX, double centerY, int boxWidth, int boxHeight,
                 ViewSettings& parent)
    : GraphicsObject(parent),
      x{this, centerX},
      y{this, centerY},
      width{this, boxWidth},
      height{this, boxHeight},
      text{this, boxText}
{
}

TextBox::TextBox(const TextBox& other)
    : GraphicsObject(other),
      x{this, other.x()},
      y{this, other.y()},
      width{this, other.width()},
      height{this, other.height()},
      text{this, other.text()}
{
}

TextBox::~TextBox() = default;

bool TextBox::IsFitToText() const
{
    return width() == -1 || height() == -1;
}

std::string TextBox::MakeSafeHtml(const TextFieldResolver& resolver) const
{
    // The namespace must be spelled out: the member of the same name hides the free function, so
    // an unqualified call would not find it.
    return presentation::MakeSafeHtml(text(), resolver);
}

std::optional<double> TextBox::FindStationMarker() const
{
    // Tags go first, so an '@' inside an attribute, such as a mail link, is not taken for a
    // marker.
    return presentation::FindStationMarker(HtmlToPlainText(text()));
}

namespace {

// Folds A to Z alone and ignores the locale, so the bytes of UTF-8 characters stay as they are.
char ToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ToLower(std::string_view text)
{
    std::string result(text);
    // The lambda picks the char overload; the bare name ToLower would be ambiguous here. The
    // length does not change, so positions found in the result also hold in the source, which
    // IsSafeCss uses.
    std::transform(result.begin(), result.end(), result.begin(), [](char c) { return ToLower(c); });
    return result;
}

// `prefix` must already be in lower case, since only `text` is folded.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix)
{
    // Capping `at` at the size keeps the unsigned subtraction from wrapping round when `at` lies
    // past the end.
    if (text.size() - std::min(at, text.size()) < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (ToLower(text[at + i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

void AppendUtf8(std::string& out, std::uint32_t code)
{
    // Zero, surrogates and values above the Unicode range have no valid encoding here and become
    // the replacement character U+FFFD.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        code = 0xFFFD;
    }
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // The lead byte carries the upper bits and the next byte the low six: 0xE9 gives 0xC3
        // 0xA9.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

/// Character references decoded; numeric ones also without the closing semicolon, as
/// browsers read them, so that they cannot hide a scheme.
std::string DecodeEntities(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kNamed{{
        {"amp;", "&"}, {"lt;", "<"}, {"gt;", ">"}, {"quot;", "\""}, {"apos;", "'"}, {"nbsp;", "\xC2\xA0"}}};
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    // One pass, and decoded output is not read again: "&amp;lt;" becomes "&lt;", not "<".
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '#') {
            std::size_t j = i + 2;
            const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
            if (hex) {
                ++j;
            }
            const std::size_t digitsBegin = j;
            std::uint32_t code = 0;
            while (j < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[j]))
                                           : std::isdigit(static_cast<unsigned char>(text[j])))) {
                const char c = ToLower(text[j]);
                const std::uint32_t digit = c >= 'a' ? static_cast<std::uint32_t>(c - 'a' + 10)
                                                     : static_cast<std::uint32_t>(c - '0');
                // The cap keeps a long row of digits from overflowing 32 bits. Once reached,
                // 0x110000 stays through further digits, and AppendUtf8 turns it into U+FFFD.
                code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + digit, 0x110000);
                ++j;
            }
            // Without a digit, as in "&#;", nothing is decoded and the '&' is copied as an
            // ordinary character below.
            if (j > digitsBegin) {
                AppendUtf8(out, code);
                i = (j < text.size() && text[j] == ';') ? j + 1 : j;
                continue;
            }
        } else {
            bool matched = false;
            for (const auto& [name, value] : kNamed) {
                // The names include their semicolon and are matched by case, so "&lt" and "&LT;"
                // stay as written.
                if (text.substr(i + 1, name.size()) == name) {
                    out += value;
                    i += 1 + name.size();
                    matched = true;
                    break;
                }
            }
            if (matched) {
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// Compares exactly, so the name must be in lower case, as ParseTag delivers it.
bool IsUrlAttribute(std::string_view name)
{
    static constexpr std::array<std::string_view, 18> kNames{
        "src",     "href",    "background", "action",  "cite",     "data",   "poster",  "longdesc", "lowsrc",
        "dynsrc",  "codebase", "usemap",    "formaction", "xlink:href", "srcset", "profile", "classid", "archive"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

/// CSS that loads nothing but http and https resources. Escapes and comments could hide a
/// url from this check, so CSS with either is refused as a whole.
bool IsSafeCss(std::string_view css)
{
    const std::string lower = ToLower(css);
    if (lower.find('\\') != std::string::npos || lower.find("/*") != std::string::npos ||
        lower.find("@import") != std::string::npos || lower.find("expression") != std::string::npos) {
        return false;
    }
    // Checks each "url(" in turn; one refused address refuses the whole CSS. A relative one such
    // as url('a.png') loses its quotes, has no scheme and so fails. A missing ')' fails too,
    // because the address has no known end.
    for (std::size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at + 4)) {
        const std::size_t close = lower.find(')', at + 4);
        if (close == std::string::npos) {
            return false;
        }
        std::string argument(css.substr(at + 4, close - at - 4));
        std::erase_if(argument, [](char c) { return c == '"' || c == '\''; });
        if (!IsSafeResourceUrl(argument)) {
            return false;
        }
    }
    return true;
}

// Elements dropped with everything inside them.
bool IsDroppedWithContent(std::string_view name)
{
    static constexpr std::array<std::string_view, 11> kNames{"script", "object", "embed",    "iframe", "applet", "frame",
                                                             "frameset", "noscript", "template", "svg",  "math"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// Elements dropped alone: they load resources or change how addresses resolve.
bool IsDroppedTag(std::string_view name)
{
    static constexpr std::array<std::string_view, 6> kNames{"link", "base", "meta", "form", "input", "button"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// Also decides where a name ends, so SkipElement does not take "</scripts>" for the end of a
// script. The cast is needed because isalnum is undefined for negative chars.
bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':' || c == '_';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

struct Attribute {
    std::string name;
    std::string value;  // decoded
    // Tells a bare attribute from one with an empty value, so that WriteTag can write "checked"
    // without adding ="".
    bool hasValue = false;
};

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    bool selfClosing = false;
    std::vector<Attribute> attributes;
    std::size_t end = 0;  // one past '>'
};

/// Parses the tag that starts at `begin` ('<'); nothing when it is no tag or never ends.
std::optional<Tag> ParseTag(std::string_view html, std::size_t begin)
{
    Tag tag;
    std::size_t i = begin + 1;
    if (i < html.size() && html[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const std::size_t nameBegin = i;
    while (i < html.size() && IsNameChar(html[i])) {
        ++i;
    }
    // A tag name must start with a letter, so the '<' in "a < b" or "<3" is reported as no tag.
    if (i == nameBegin || !std::isalpha(static_cast<unsigned char>(html[nameBegin]))) {
        return std::nullopt;
    }
    tag.name = ToLower(html.substr(nameBegin, i - nameBegin));
    // Each round consumes at least one character: spaces, slashes and '>' are dealt with first,
    // and a stray '=' gives an empty name but is still stepped over. Such a nameless attribute is
    // not stored.
    while (i < html.size()) {
        while (i < html.size() && (IsSpace(html[i]) || html[i] == '/')) {
            if (html[i] == '/') {
                tag.selfClosing = true;
            }
            ++i;
        }
        if (i >= html.size()) {
            return std::nullopt;
        }
        if (html[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        // A slash counts only when no attribute follows it: "<br / class=x>" is not self-closing,
        // "<br class=x />" is.
        tag.selfClosing = false;
        Attribute attribute;
        const std::size_t attributeBegin = i;
        while (i < html.size() && !IsSpace(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/') {
            ++i;
        }
        attribute.name = ToLower(html.substr(attributeBegin, i - attributeBegin));
        while (i < html.size() && IsSpace(html[i])) {
            ++i;
        }
        if (i < html.size() && html[i] == '=') {
            ++i;
            while (i < html.size() && IsSpace(html[i])) {
                ++i;
            }
            if (i >= html.size()) {
                return std::nullopt;
            }
            attribute.hasValue = true;
            if (html[i] == '"' || html[i] == '\'') {
                const char quote = html[i];
                // The value runs to the matching quote, so a '>' inside it does not end the tag.
                // With no matching quote the whole tag is rejected.
                const std::size_t close = html.find(quote, i + 1);
                if (close == std::string_view::npos) {
                    return std::nullopt;
                }
                attribute.value = DecodeEntities(html.substr(i + 1, close - i - 1));
                i = close + 1;
            } else {
                const std::size_t valueBegin = i;
                // A slash belongs to an unquoted value: "<a href=x/>" has the value "x/" and is
                // not self-closing.
                while (i < html.size() && !IsSpace(html[i]) && html[i] != '>') {
                    ++i;
                }
                attribute.value = DecodeEntities(html.substr(valueBegin, i - valueBegin));
            }
        }
        if (!attribute.name.empty()) {
            tag.attributes.push_back(std::move(attribute));
        }
    }
    return std::nullopt;
}

bool IsSafeAttribute(const Tag& tag, const Attribute& attribute)
{
    const std::string& name = attribute.name;
    // The prefix test covers every handler name without a list, at the price of dropping any other
    // attribute that begins with "on".
    if (name.starts_with("on")) {
        return false;  // event handlers
    }
    if (IsUrlAttribute(name)) {
        // A link to a place in the same text loads nothing.
        if (tag.name == "a" && name == "href" && attribute.value.starts_with('#')) {
            return true;
        }
        return IsSafeResourceUrl(attribute.value);
    }
    if (name == "style") {
        return IsSafeCss(attribute.value);
    }
    return true;
}

// Builds the tag from its parsed parts instead of copying the source, so spacing, quotes and
// letter case become uniform. Refused attributes are left out while the tag itself stays, and a
// closing tag loses all its attributes.
std::string WriteTag(const Tag& tag)
{
    std::string out = tag.closing ? "</" : "<";
    out += tag.name;
    if (!tag.closing) {
        for (const Attribute& attribute : tag.attributes) {
            if (!IsSafeAttribute(tag, attribute)) {
                continue;
            }
            out += ' ';
            out += attribute.name;
            if (attribute.hasValue) {
                out += "=\"";
                // Values were decoded by ParseTag and are always put in double quotes, so they
                // must be escaped again; a quote character in the value would otherwise end it
                // early.
                out += EscapeHtml(attribute.value);
                out += '"';
            }
        }
        if (tag.selfClosing) {
            out += " /";
        }
    }
    out += '>';
    return out;
}

/// The position after the closing tag of `name` from `from` on, or the end of the text.
std::size_t SkipElement(std::string_view html, std::size_t from, std::string_view name, std::size_t* contentEnd)
{
    // `name` must be in lower case for StartsWithNoCase. Nesting is not counted: the first
    // matching closing tag ends the element.
    const std::string closing = "</" + std::string(name);
    for (std::size_t at = html.find('<', from); at != std::string_view::npos; at = html.find('<', at + 1)) {
        if (StartsWithNoCase(html, at, closing) &&
            (at + closing.size() >= html.size() || !IsNameChar(html[at + closing.size()]))) {
            if (contentEnd != nullptr) {
                *contentEnd = at;
            }
            const std::size_t close = html.find('>', at);
            return close == std::string_view::npos ? html.size() : close + 1;
        }
    }
    // With no closing tag, the element takes in the rest of the text.
    if (contentEnd != nullptr) {
        *contentEnd = html.size();
    }
    return html.size();
}

/// Text content with its bracketed fields replaced by the resolver's escaped values.
void AppendText(std::string& out, std::string_view text, const TextFieldResolver& resolver)
{
    if (!resolver) {
        out += text;
        return;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('[', i);
        if (open == std::string_view::npos) {
            out += text.substr(i);
            return;
        }
        const std::size_t close = text.find_first_of("[]", open + 1);
        if (close == std::string_view::npos) {
            out += text.substr(i);
            return;
        }
        // A second '[' before any ']' restarts the search there: in "[a[b]" the "[a" is copied and
        // the field is "b".
        if (text[close] == '[') {
            out += text.substr(i, close - i);
            i = close;
            continue;
        }
        out += text.substr(i, open - i);
        // The resolver gets the plain name, so "[a&amp;b]" asks for "a&b". When it returns
        // nothing, the source is copied with its brackets, references still encoded.
        const std::optional<std::string> value = resolver(DecodeEntities(text.substr(open + 1, close - open - 1)));
        if (value) {
            out += EscapeHtml(*value);
        } else {
            out += text.substr(open, close - open + 1);
        }
        // The search goes on behind the field, so brackets in an inserted value are not expanded
        // again.
        i = close + 1;
    }
}

}  // namespace

// Each source character is replaced once, so the '&' of a new reference is not escaped in turn.
// DecodeEntities can read back all five forms.
std::string EscapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool IsSafeResourceUrl(std::string_view url)
{
    std::string cleaned = DecodeEntities(url);
    std::erase_if(cleaned, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
    const std::string lower = ToLower(cleaned);
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (lower.starts_with(scheme) && lower.size() > scheme.size() && lower[scheme.size()] != '/') {
            return true;
        }
    }
    return false;
}

std::string MakeSafeHtml(std::string_view html, const TextFieldResolver& resolver)
{
    std::string out;
    out.reserve(html.size());
    std::size_t i = 0;
    while (i < html.size()) {
        const std::size_t open = html.find('<', i);
        // The run is still HTML source, so its own references are left as they are and only field
        // values get escaped.
        AppendText(out, html.substr(i, (open == std::string_view::npos ? html.size() : open) - i), resolver);
        if (open == std::string_view::npos) {
            break;
        }
        // Comments are tested before other "<!" markup because they may contain '>' and end only
        // at "-->". An unclosed one removes the rest of the text.
        if (html.substr(open, 4) == "<!--") {
            const std::size_t close = html.find("-->", open + 4);
            i = close == std::string_view::npos ? html.size() : close + 3;
            continue;
        }
        if (open + 1 < html.size() && (html[open + 1] == '!' || html[open + 1] == '?')) {
            const std::size_t close = html.find('>', open);
            i = close == std::string_view::npos ? html.size() : close + 1;
            continue;
        }
        const std::optional<Tag> tag = ParseTag(html, open);
        if (!tag) {
            // A '<' that starts no tag is kept as visible text, and reading resumes one character
            // later: "a < b" becomes "a &lt; b".
            out += "&lt;";
            i = open + 1;
            continue;
        }
        i = tag->end;
        if (tag->closing) {
            // Closing tags of removed elements go too, or they would be left without a partner.
            // "style" is listed because its branch below writes its own closing tag.
            if (!IsDroppedWithContent(tag->name) && !IsDroppedTag(tag->name) && tag->name != "style") {
                out += WriteTag(*tag);
            }
            continue;
        }
        if (IsDroppedWithContent(tag->name)) {
            // A self-closing form has no content to skip, so what follows it is handled as
            // ordinary HTML.
            if (!tag->selfClosing) {
                i = SkipElement(html, i, tag->name, nullptr);
            }
            continue;
        }
        if (IsDroppedTag(tag->name)) {
            continue;
        }
        if (tag->name == "style") {
            std::size_t contentEnd = html.size();
            const std::size_t after = tag->selfClosing ? i : SkipElement(html, i, "style", &contentEnd);
            const std::string_view css = tag->selfClosing ? std::string_view() : html.substr(i, contentEnd - i);
            // A '<' in the CSS could end the style element early when the output is read, so such
            // a sheet is dropped. The CSS bypasses AppendText, which leaves selectors like [type]
            // alone. The new style tag carries no attributes.
            if (IsSafeCss(css) && css.find('<') == std::string_view::npos) {
                out += "<style>";
                out += css;
                out += "</style>";
            }
            i = after;
            continue;
        }
        out += WriteTag(*tag);
    }
    return out;
}

std::string HtmlToPlainText(std::string_view html)
{
    std::string text;
    std::size_t i = 0;
    while (i < html.size()) {
        const std::size_t open = html.find('<', i);
        text += html.substr(i, (open == std::string_view::npos ? html.size() : open) - i);
        if (open == std::string_view::npos) {
            break;
        }
        const std::optional<Tag> tag = ParseTag(html, open);
        // Comments and doctypes are no tags to ParseTag, so they land here and are skipped up to
        // the next '>'.
        if (!tag) {
            const std::size_t close = html.find('>', open);
            i = close == std::string_view::npos ? html.size() : close + 1;
            continue;
        }
        i = tag->end;
        if (!tag->closing && !tag->selfClosing && (tag->name == "style" || IsDroppedWithContent(tag->name) ||
                                                    tag->name == "head" || tag->name == "title")) {
            i = SkipElement(html, i, tag->name, nullptr);
            continue;
        }
        // Line ends keep neighbouring blocks apart: "<p>@1</p><p>50</p>" gives "@1" and "50" on
        // separate lines, so the marker reads 1 and not 150.
        if (tag->name == "br" || (tag->closing && (tag->name == "p" || tag->name == "div" || tag->name == "li" ||
                                                   tag->name == "tr"))) {
            text += '\n';
        }
    }
    // Decoding comes last, so an escaped "&lt;b&gt;" ends up as the text "<b>" and is not dropped
    // as a tag.
    return DecodeEntities(text);
}

std::optional<double> FindStationMarker(std::string_view plainText)
{
    // Static, so the pattern is compiled once, on the first call.
    static const std::regex marker(R"(@([+-]?(?:[0-9]*[.,])?[0-9]+))");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_search(plainText.begin(), plainText.end(), match, marker)) {
        return std::nullopt;
    }
    std::string number = match[1].str();
    // from_chars ignores the locale, reads only '.' as the decimal sign and rejects a leading '+',
    // so both are adjusted first: "@+2,5" is parsed as "2.5" and gives 2.5.
    std::replace(number.begin(), number.end(), ',', '.');
    if (!number.empty() && number.front() == '+') {
        number.erase(0, 1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole number must be used up; a value out of range for a double sets the error and gives
    // no station.
    if (error != std::errc() || end != number.data() + number.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace mw::presentation
