/*
 * Creates background map layers and handles the addresses of their map services. A new layer is
 * moved under others in its view settings and then locked. IsFetchableUrl judges whether an
 * address may be fetched, while RedactUrl rewrites one for the log and hands its query part to
 * RedactQuery. The address functions keep no state and do not use the Map class.
 */
#include "presentation/graphics/Map.h"
#include "presentation/views/ViewSettings.h"

#include <string_view>

#include <QString>
#include <QUrl>

namespace mw::presentation {

Map::Map(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : GraphicsObject(manager, objectId)
{
}

Map::Map(ViewSettings& parent) : GraphicsObject(parent)
{
    parent.MoveUnder(*this, true, true);
    // `locked` is inherited, so it cannot stand in the initialiser list and is set here, once the
    // base part exists.
    locked.Set(true);
}

Map::Map(const Map& other) : GraphicsObject(other) {}

Map::~Map() = default;

bool IsFetchableUrl(const std::string& url)
{
    // The bytes are read as unsigned, so UTF-8 bytes from 0x80 up pass; as negative chars they
    // would fall under the 0x20 limit.
    for (const unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        return false;
    }
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

namespace {

constexpr std::string_view kRedacted = "***";

// Keeps keys and separators and hides the rest: "key=abc&flag;x=" becomes "key=***&***;x=***".
// Empty items add nothing, so "&&" stays "&&".
std::string RedactQuery(std::string_view query)
{
    std::string result;
    std::size_t begin = 0;
    while (begin <= query.size()) {
        const std::size_t end = std::min(query.find_first_of("&;", begin), query.size());
        const std::string_view item = query.substr(begin, end - begin);
        if (!item.empty()) {
            const std::size_t equals = item.find('=');
            // A bare item may itself be a key.
            result += equals == std::string_view::npos ? std::string(kRedacted)
                                                       : std::string(item.substr(0, equals + 1)) + std::string(kRedacted);
        }
        if (end < query.size()) {
            result += query[end];
        }
        begin = end + 1;
    }
    return result;
}

}  // namespace

std::string RedactUrl(const std::string& url)
{
    const std::string_view text(url);
    const std::size_t hash = text.find('#');
    // The fragment is cut off first, so a question mark behind the '#' does not start a query.
    const std::string_view beforeFragment = text.substr(0, hash);
    const std::size_t question = beforeFragment.find('?');
    std::string_view address = beforeFragment.substr(0, question);

    std::string result;
    const std::size_t schemeEnd = address.find("://");
    if (schemeEnd != std::string_view::npos) {
        const std::size_t authorityBegin = schemeEnd + 3;
        const std::size_t authorityEnd = std::min(address.find('/', authorityBegin), address.size());
        const std::string_view authority = address.substr(authorityBegin, authorityEnd - authorityBegin);
        // The last '@' ends the user part, so a password that contains an '@' is hidden whole. One
        // behind the first slash belongs to the path and is not looked at.
        const std::size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            // The user part may be a name and password or a key.
            result += address.substr(0, authorityBegin);
            result += kRedacted;
            // The remaining address starts at the '@' itself: "user:pw@host/a" leaves "@host/a" to
            // follow the stars.
            address = address.substr(authorityBegin + at);
        }
    }
    result += address;
    if (question != std::string_view::npos) {
        result += '?';
        result += RedactQuery(beforeFragment.substr(question + 1));
    }
    if (hash != std::string_view::npos) {
        result += '#';
        if (hash + 1 < text.size()) {
            result += kRedacted;
        }
    }
    return result;
}

}  // namespace mw::presentation
