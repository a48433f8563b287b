#pragma once

namespace mw::utils {

constexpr double kPi = 3.141592653589793;

/// Tolerant equality: false for NaN, true for exactly equal values (also infinities),
/// else |a - b| <= max(abs, rel * max(|a|, |b|)).
bool AreEqual(double a, double b, double relTolerance = 1e-9, double absTolerance = 1e-9);
bool IsLessOrEqual(double a, double b);
bool IsGreaterOrEqual(double a, double b);

int RoundToInt(double x);
int CeilToInt(double x);
int FloorToInt(double x);

/// The multiple functions return whole numbers: the product is truncated to int.
double RoundToMultiple(double value, double step);
double CeilToMultiple(double value, double step);
double FloorToMultiple(double value, double step);

double InverseLerp(double a, double b, double x);
double Lerp(double a, double b, double t);
double MapRange(double x, double fromBegin, double fromEnd, double toBegin, double toEnd);
double DegreesToRadians(double x);
double RadiansToDegrees(double x);
/// Moves x by whole periods into [min, max).
double WrapToRange(double x, double min, double max);

/// Stores the seed for every thread that has not drawn a number yet.
void SetRandomSeed(unsigned seed);
/// The next number in [0, 1) of the calling thread's generator.
double GetRandomNumber();

}  // namespace mw::utils
