#pragma once

#include <cstdint>

namespace mw::serialization {

/// A 32-bit colour AARRGGBB: alpha in the most significant byte, then red, green and
/// blue. A colour from the GUI is its RGBA value (QColor::rgba()); an invalid colour is 0.
class Color {
public:
    using ValueType = std::uint32_t;

    constexpr Color() noexcept = default;
    constexpr explicit Color(ValueType value) noexcept : m_value(value) {}

    static constexpr Color FromArgb(std::uint8_t alpha, std::uint8_t red, std::uint8_t green,
                                    std::uint8_t blue) noexcept
    {
        return Color((ValueType(alpha) << 24) | (ValueType(red) << 16) | (ValueType(green) << 8) | ValueType(blue));
    }

    constexpr ValueType GetValue() const noexcept { return m_value; }
    constexpr std::uint8_t GetAlpha() const noexcept { return std::uint8_t(m_value >> 24); }
    constexpr std::uint8_t GetRed() const noexcept { return std::uint8_t(m_value >> 16); }
    constexpr std::uint8_t GetGreen() const noexcept { return std::uint8_t(m_value >> 8); }
    constexpr std::uint8_t GetBlue() const noexcept { return std::uint8_t(m_value); }

    friend constexpr bool operator==(const Color&, const Color&) noexcept = default;

private:
    ValueType m_value = 0;
};

static_assert(sizeof(Color) == 4, "a colour field holds exactly the 32-bit value");

}  // namespace mw::serialization
