#pragma once

#include <cstdint>
#include <unordered_map>

#include <QString>

namespace mw::domain {
enum class HaulStatus : std::int32_t;
}

namespace mw::gui {

/// User texts of the haul statuses, translated once when the instance is first used.
class HaulStatusTranslator {
public:
    static const HaulStatusTranslator& GetInstance();

    /// The status's text; a shared empty text for a value without a row.
    const QString& GetString(domain::HaulStatus status) const;

private:
    HaulStatusTranslator();

    std::unordered_map<domain::HaulStatus, QString> m_strings;
};

}  // namespace mw::gui
