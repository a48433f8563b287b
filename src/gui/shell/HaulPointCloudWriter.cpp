/*
 * Turns a project's hauls into text lines of coloured points along parabolic arcs and saves them.
 * Write walks the tasks, has MakeHaulLines format each outgoing haul, gathers the text in a buffer
 * and passes it on in pieces of about a mebibyte to a QSaveFile, whose commit puts the file in
 * place. The spacing of the points is solved once and kept in a static table; each haul merely
 * scales that table by its own distance.
 */
#include "gui/shell/HaulPointCloudWriter.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <QCoreApplication>
#include <QSaveFile>
#include <QString>

#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "geometry/Point.h"
#include "gui/foundation/Exception.h"
#include "serialization/Color.h"
#include "serialization/StringConversion.h"
#include "utils/Numeric.h"
#include "utils/Progress.h"

namespace mw::gui {
namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::HaulPointCloudWriter", text);
}

const domain::Location* GetGeometryLocation(const domain::Task* task)
{
    // Null is accepted because either end of a haul may lack a task; callers then test the one
    // result for a missing task, location and geometry alike.
    if (task == nullptr) {
        return nullptr;
    }
    const domain::Location* location = task->location();
    return location != nullptr && location->HasGeometry() ? location : nullptr;
}

/// The colour of the task's material, or the task's own when it has the project's null
/// material; white when there is none.
std::uint32_t GetTaskColor(const domain::Task& task)
{
    const domain::Material* material = task.GetMaterial();
    const domain::Object* owner = material != nullptr && !material->IsInvisible()
                                      ? static_cast<const domain::Object*>(material)
                                      : static_cast<const domain::Object*>(&task);
    const std::any value = owner->GetPropertyValue("color");
    // The pointer form of any_cast gives null instead of throwing when the property is absent or
    // holds another type, which leads to white below.
    if (const auto* color = std::any_cast<serialization::Color>(&value)) {
        return color->GetValue() & 0xFFFFFFu;
    }
    return 0xFFFFFFu;
}

/// The parameters t along the chord of the points at equal arc length on the parabola
/// h(t) = 2 d t (1 - t), from t = 0 to t = 1. They do not depend on the distance.
const std::vector<double>& GetArcParameters()
{
    // With slope v = 2(1 - 2t), which falls from 2 to -2, arc(v) is twice the arc length between
    // the top and v, so equal steps of arc(v) are equal steps along the curve. The total arc(2) is
    // about 5.916; c runs from 1 to -1 and picks each point's share of it.
    static const std::vector<double> parameters = [] {
        constexpr double g = 2.0;  // the parabola's slope at its start
        const auto arc = [](double v) { return v * std::sqrt(v * v + 1.0) + std::asinh(v); };
        const double length = arc(g);
        std::vector<double> values;
        values.reserve(HaulPointCloudWriter::kPointsPerHaul);
        constexpr int last = HaulPointCloudWriter::kPointsPerHaul - 1;
        for (int i = 0; i <= last; ++i) {
            const double c = 1.0 - 2.0 * i / last;
            double v = 0.0;
            double residual = 0.0;
            do {
                // A Newton step: the derivative of arc(v) is 2 sqrt(v² + 1), which is at least 2,
                // so the division is sound. A residual of 0.01 leaves v wrong by at most 0.005 and
                // t by at most 0.00125.
                v -= (arc(v) - c * length) / (2.0 * std::sqrt(v * v + 1.0));
                residual = arc(v) - c * length;
            } while (std::abs(residual) > 0.01);
            // Inverts v = g(1 - 2t): v = 2 gives t = 0, v = 0 gives the middle 0.5 and v = -2
            // gives 1.
            values.push_back((1.0 - v / g) / 2.0);
        }
        return values;
    }();
    return parameters;
}

double GetChannel(std::uint32_t color, int shift)
{
    return static_cast<double>((color >> shift) & 0xFFu);
}

}  // namespace

HaulPointCloudWriter::HaulPointCloudWriter(domain::Project& project) : m_project(&project) {}

std::string HaulPointCloudWriter::MakeHaulLines(const domain::Haul& haul)
{
    const domain::Task* source = haul.GetSource();
    const domain::Task* destination = haul.destination();
    const domain::Location* from = GetGeometryLocation(source);
    const domain::Location* to = GetGeometryLocation(destination);
    if (from == nullptr || to == nullptr) {
        return {};
    }
    const geometry::Point p0 = from->GetCoordinateAtStation(haul.sourceCenterStation());
    const geometry::Point p1 = to->GetCoordinateAtStation(haul.destinationCenterStation());
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double distance = std::hypot(dx, dy);
    // The unit vector below divides by the distance, so ends that coincide must leave here.
    if (utils::AreEqual(distance, 0.0, 1e-9, 1e-9)) {
        return {};
    }
    const double ux = dx / distance;
    const double uy = dy / distance;
    const std::uint32_t sourceColor = GetTaskColor(*source);
    const std::uint32_t destinationColor = GetTaskColor(*destination);

    std::string lines;
    lines.reserve(kPointsPerHaul * 96);
    const std::vector<double>& parameters = GetArcParameters();
    constexpr int last = kPointsPerHaul - 1;
    for (int i = 0; i <= last; ++i) {
        const double t = parameters[static_cast<std::size_t>(i)];
        const double x = distance * t;
        serialization::AppendDouble(lines, p0.x + ux * x);
        lines += ' ';
        serialization::AppendDouble(lines, p0.y + uy * x);
        lines += ' ';
        // The height starts from zero, not from an elevation of the ends: at distance 200 and t =
        // 0.5 it is 100.
        serialization::AppendDouble(lines, 2.0 * distance * t * (1.0 - t));
        for (const int shift : {16, 8, 0}) {
            const double start = GetChannel(sourceColor, shift);
            const double end = GetChannel(destinationColor, shift);
            lines += ' ';
            // Colours blend by point index, hence evenly along the curve: from 0 to 255, point 33
            // of 0 to 99 gets 85. The channels are doubles, so no integer division truncates.
            serialization::AppendDouble(lines, start + (end - start) * i / last);
        }
        lines += '\n';
    }
    return lines;
}

bool HaulPointCloudWriter::Write(const std::string& path, const std::atomic<bool>* cancelled)
{
    const QString name = QString::fromStdString(path);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Exception(Tr("Unable to open \"%1\" for writing: %2").arg(name, file.errorString()));
    }
    const std::vector<domain::Task*> tasks = m_project->GetTasks(true);
    utils::ProgressScope progress(tasks.size());
    std::string buffer;
    constexpr std::size_t kFlushSize = 1 << 20;
    const auto flush = [&] {
        if (!buffer.empty() && file.write(buffer.data(), static_cast<qint64>(buffer.size())) < 0) {
            throw Exception(Tr("Unable to write \"%1\": %2").arg(name, file.errorString()));
        }
        buffer.clear();
    };
    for (const domain::Task* task : tasks) {
        if (cancelled != nullptr && cancelled->load()) {
            // Drops the temporary file, so an existing file at the path stays as it was.
            file.cancelWriting();
            return false;
        }
        if (GetGeometryLocation(task) != nullptr) {
            for (const domain::Haul* haul : task->GetOutgoingHauls()) {
                buffer += MakeHaulLines(*haul);
            }
            // Tested once per task, so the buffer can exceed the limit by one task's hauls.
            if (buffer.size() >= kFlushSize) {
                flush();
            }
        }
        progress.Advance();
    }
    // The remainder must go out before the commit, which closes the file.
    flush();
    if (!file.commit()) {
        throw Exception(Tr("Unable to write \"%1\": %2").arg(name, file.errorString()));
    }
    return true;
}

}  // namespace mw::gui
