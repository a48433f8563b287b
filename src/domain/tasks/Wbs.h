#pragma once

#include <cstddef>
#include <string>

namespace mw::domain {

/// The number in bijective base 26 with the least significant letter first, as WBS codes
/// write it: 1 A, 26 Z, 27 AA, 28 BA, 52 ZA, 53 AB, 703 AAA. Empty below 1.
/// (utils::MakeLetterNumber writes the most significant letter first.)
std::string MakeWbsLetterNumber(int number, bool upperCase);

/// What a WBS format says about one outline level.
struct WbsLevelFormat {
    /// The separator in front of the level's number: the one before the level's segment,
    /// the format's last one when it has fewer segments, '.' when it has none.
    char separator = '.';
    /// The last letter or digit of the level's segment, 0 when there is none.
    char numbering = 0;
    /// The length of the prefix of top-level codes: everything before the last letter or
    /// digit of the first segment.
    std::size_t prefixLength = 0;
};

/// Parses a WBS format (such as "A.1.a" or "Phase 1-1/a") for outline level `level` >= 1.
/// Each byte that is neither white space nor an ASCII letter or digit separates segments.
WbsLevelFormat ParseWbsFormat(const std::string& format, int level);

/// The number `number` written as the numbering character asks: upper-case or lower-case
/// letters for a letter, decimal digits otherwise.
std::string FormatWbsNumber(int number, char numbering);

}  // namespace mw::domain
