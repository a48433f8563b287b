/*
 * The comparison, rounding, mapping and angle helpers are pure functions of their arguments; the
 * random numbers alone keep state. The seed is one atomic shared by all threads, while each thread
 * draws from its own generator and seeds it at its first draw, so SetRandomSeed has to run before
 * that draw.
 */
#include "utils/Numeric.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>

namespace mw::utils {

bool AreEqual(double a, double b, double relTolerance, double absTolerance)
{
    if (std::isnan(a) || std::isnan(b)) {
        return false;
    }
    if (a == b) {
        return true;
    }
    // One of them is infinite, or both with opposite signs. The formula below would compare
    // infinity with an infinite tolerance and call infinity equal to 1.
    if (std::isinf(a) || std::isinf(b)) {
        return false;
    }
    const double scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= std::fmax(absTolerance, relTolerance * scale);
}

bool IsLessOrEqual(double a, double b)
{
    return a < b || AreEqual(a, b, 1e-9, 1e-9);
}

bool IsGreaterOrEqual(double a, double b)
{
    return a > b || AreEqual(a, b, 1e-9, 1e-9);
}

int RoundToInt(double x)
{
    return static_cast<int>(std::round(x));
}

int CeilToInt(double x)
{
    return static_cast<int>(std::ceil(x));
}

int FloorToInt(double x)
{
    return static_cast<int>(std::floor(x));
}

// With value 1.3 and step 0.5, the ratio 2.6 rounds to 3, the product is 1.5 and the result 1.
double RoundToMultiple(double value, double step)
{
    return static_cast<double>(static_cast<std::int32_t>(std::round(value / step) * step));
}

double CeilToMultiple(double value, double step)
{
    return static_cast<double>(static_cast<std::int32_t>(std::ceil(value / step) * step));
}

double FloorToMultiple(double value, double step)
{
    return static_cast<double>(static_cast<std::int32_t>(std::floor(value / step) * step));
}

double InverseLerp(double a, double b, double x)
{
    return (x - a) / (b - a);
}

double Lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

double MapRange(double x, double fromBegin, double fromEnd, double toBegin, double toEnd)
{
    return (x - fromBegin) / (fromEnd - fromBegin) * (toEnd - toBegin) + toBegin;
}

double DegreesToRadians(double x)
{
    return x / 180.0 * kPi;
}

double RadiansToDegrees(double x)
{
    return x / kPi * 180.0;
}

// The floor also lifts x from below min: in 0 to 360, -90 gives floor(-0.25) = -1 and so 270.
double WrapToRange(double x, double min, double max)
{
    const double period = max - min;
    return min + (x - min) - std::floor((x - min) / period) * period;
}

namespace {

std::atomic<unsigned> g_randomSeed{0};

struct ThreadEngine {
    std::mt19937 engine;
    bool seeded = false;
};

thread_local ThreadEngine t_engine;

}  // namespace

void SetRandomSeed(unsigned seed)
{
    g_randomSeed.store(seed, std::memory_order_relaxed);
}

double GetRandomNumber()
{
    if (!t_engine.seeded) {
        t_engine.engine.seed(g_randomSeed.load(std::memory_order_relaxed));
        t_engine.seeded = true;
    }
    // Two 32-bit draws fill 53 bits: r2 gives the upper 32, the top 21 bits of r1 the rest. The
    // largest value, 2^53 - 1, still scales to below 1.
    const std::uint64_t r1 = t_engine.engine();
    const std::uint64_t r2 = t_engine.engine();
    const std::uint64_t bits = (r2 << 21) | (r1 >> 11);
    return static_cast<double>(bits) * 0x1p-53;
}

}  // namespace mw::utils
