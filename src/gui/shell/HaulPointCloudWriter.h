#pragma once

#include <atomic>
#include <string>

namespace mw::domain {
class Haul;
class Project;
class Task;
}  // namespace mw::domain

namespace mw::gui {

/// Writes every haul of a project as an arc of 3-D points with colours into a plain "xyz"
/// point file: one line "x y z red green blue" per point, 100 points per haul, from the
/// source's centre station to the destination's, rising to half the distance midway. The
/// project is only read.
class HaulPointCloudWriter {
public:
    static constexpr int kPointsPerHaul = 100;

    explicit HaulPointCloudWriter(domain::Project& project);

    /// Writes the file at `path` (UTF-8) through a temporary file that replaces it only
    /// when complete. Throws `gui::Exception` when it cannot be opened, written or put in
    /// place. A set `cancelled` flag, read between tasks, ends the export and leaves no file
    /// (nor changes an existing one); the function then returns false.
    bool Write(const std::string& path, const std::atomic<bool>* cancelled = nullptr);

    /// The lines of one haul, each ended by a line feed; empty when the haul is skipped
    /// (an end without a located task or geometry, or both ends at one point).
    static std::string MakeHaulLines(const domain::Haul& haul);

private:
    domain::Project* m_project;
};

}  // namespace mw::gui
