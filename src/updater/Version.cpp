#include "updater/Version.h"

#include <algorithm>
#include <charconv>
#include <regex>
#include <string_view>

#include <QString>

#include "updater/Exception.h"

namespace mw::updater {

namespace {

const std::regex& GetVersionExpression()
{
    static const std::regex expression(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
        R"((?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?)"
        R"((?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$)",
        std::regex::ECMAScript);
    return expression;
}

std::int32_t ToNumber(const std::ssub_match& match)
{
    std::int32_t value = 0;
    const char* first = &*match.first;
    const char* last = first + match.length();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) {
        MW_THROW(Exception(ExceptionCode::BAD_CAST));
    }
    return value;
}

bool IsNumeric(std::string_view identifier)
{
    return std::all_of(identifier.begin(), identifier.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// Orders two identifiers of a pre-release: -1, 0 or 1.
int CompareIdentifiers(std::string_view left, std::string_view right)
{
    const bool leftNumeric = IsNumeric(left);
    const bool rightNumeric = IsNumeric(right);
    if (leftNumeric && rightNumeric) {
        // Without leading zeros (the expression refuses them) the longer number is larger.
        if (left.size() != right.size()) {
            return left.size() < right.size() ? -1 : 1;
        }
        return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
    }
    if (leftNumeric != rightNumeric) {
        return leftNumeric ? -1 : 1;
    }
    const int order = left.compare(right);
    return order < 0 ? -1 : (order == 0 ? 0 : 1);
}

/// The next identifier of `text` from `position`, which is moved past its ".".
std::string_view NextIdentifier(std::string_view text, std::size_t& position)
{
    const std::size_t end = std::min(text.find('.', position), text.size());
    const std::string_view identifier = text.substr(position, end - position);
    position = end + 1;
    return identifier;
}

int ComparePreReleases(std::string_view left, std::string_view right)
{
    std::size_t leftPosition = 0;
    std::size_t rightPosition = 0;
    while (leftPosition <= left.size() && rightPosition <= right.size()) {
        const int order = CompareIdentifiers(NextIdentifier(left, leftPosition), NextIdentifier(right, rightPosition));
        if (order != 0) {
            return order;
        }
    }
    const bool leftDone = leftPosition > left.size();
    const bool rightDone = rightPosition > right.size();
    if (leftDone == rightDone) {
        return 0;
    }
    return leftDone ? -1 : 1;
}

}  // namespace

bool SemanticVersion::operator<(const SemanticVersion& other) const
{
    if (major != other.major) {
        return major < other.major;
    }
    if (minor != other.minor) {
        return minor < other.minor;
    }
    if (patch != other.patch) {
        return patch < other.patch;
    }
    if (preRelease.empty() || other.preRelease.empty()) {
        return !preRelease.empty() && other.preRelease.empty();
    }
    return ComparePreReleases(preRelease, other.preRelease) < 0;
}

SemanticVersion ParseSemanticVersion(const std::string& text)
{
    std::smatch match;
    if (!std::regex_match(text, match, GetVersionExpression())) {
        return {};
    }
    SemanticVersion version;
    version.major = ToNumber(match[1]);
    version.minor = ToNumber(match[2]);
    version.patch = ToNumber(match[3]);
    version.preRelease = match[4].str();
    version.build = match[5].str();
    return version;
}

std::string FormatCoreVersion(const SemanticVersion& version)
{
    return std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' + std::to_string(version.patch);
}

bool IsNewerVersion(const QString& available, const QString& current)
{
    const SemanticVersion currentVersion = ParseSemanticVersion(current.toStdString());
    const SemanticVersion availableVersion = ParseSemanticVersion(available.toStdString());
    if (!currentVersion.IsValid() || !availableVersion.IsValid()) {
        MW_THROW(Exception(ExceptionCode::INVALID_APPLICATION_VERSION));
    }
    return currentVersion < availableVersion;
}

}  // namespace mw::updater
