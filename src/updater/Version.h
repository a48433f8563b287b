#pragma once

#include <cstdint>
#include <string>

class QString;

namespace mw::updater {

/// A Semantic Versioning 2.0.0 version. The three numbers are -1 when the text it was parsed
/// from is not a valid version.
struct SemanticVersion {
    std::int32_t major = -1;
    std::int32_t minor = -1;
    std::int32_t patch = -1;
    /// The pre-release identifiers joined by ".", without the leading "-".
    std::string preRelease;
    /// The build metadata without the leading "+"; it never takes part in precedence.
    std::string build;

    bool IsValid() const { return major != -1 && minor != -1 && patch != -1; }
    /// True when this version has lower precedence than `other`.
    bool operator<(const SemanticVersion& other) const;
};

/// Parses a whole UTF-8 text, nothing trimmed; a text that is no version gives the invalid
/// record. Throws BAD_CAST when a number does not fit 32 bits.
SemanticVersion ParseSemanticVersion(const std::string& text);

/// "major.minor.patch", without pre-release and build.
std::string FormatCoreVersion(const SemanticVersion& version);

/// True when `current` has lower precedence than `available`. Throws
/// INVALID_APPLICATION_VERSION when either is no valid version.
bool IsNewerVersion(const QString& available, const QString& current);

}  // namespace mw::updater
