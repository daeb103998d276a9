/*
 * Computes eased time from linear time. apply() picks the curve by its enum value and passes the
 * parameter on to the curves that take one; parameterOf() tells callers what that parameter means.
 * The functions keep no state, and the composed curves are built from halves or mirror images of
 * the simple ones.
 */
#include "engine/actions/EaseCurves.h"

#include <cmath>

namespace engine {
namespace ease {
namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;
}

// A new curve with a parameter has to be listed here, or it is reported as having none.
Parameter parameterOf(EaseCurve curve)
{
    switch (curve) {
    case EaseCurve::In:
    case EaseCurve::Out:
    case EaseCurve::InOut:
        return Parameter::Rate;
    case EaseCurve::ElasticIn:
    case EaseCurve::ElasticOut:
    case EaseCurve::ElasticInOut:
        return Parameter::Period;
    default:
        return Parameter::None;
    }
}

double apply(EaseCurve curve, double t, double p)
{
    switch (curve) {
    case EaseCurve::In: return in(t, p);
    case EaseCurve::Out: return out(t, p);
    case EaseCurve::InOut: return inOut(t, p);
    case EaseCurve::SineIn: return sineIn(t);
    case EaseCurve::SineOut: return sineOut(t);
    case EaseCurve::SineInOut: return sineInOut(t);
    case EaseCurve::BackIn: return backIn(t);
    case EaseCurve::BackOut: return backOut(t);
    case EaseCurve::BackInOut: return backInOut(t);
    case EaseCurve::ElasticIn: return elasticIn(t, p);
    case EaseCurve::ElasticOut: return elasticOut(t, p);
    case EaseCurve::ElasticInOut: return elasticInOut(t, p);
    case EaseCurve::BounceIn: return bounceIn(t);
    case EaseCurve::BounceOut: return bounceOut(t);
    case EaseCurve::BounceInOut: return bounceInOut(t);
    case EaseCurve::ExponentialIn: return exponentialIn(t);
    case EaseCurve::ExponentialOut: return exponentialOut(t);
    case EaseCurve::ExponentialInOut: return exponentialInOut(t);
    }
    // Reached only by a value outside the enum, which then runs linearly.
    return t;
}

double in(double t, double rate)
{
    return std::pow(t, rate);
}

// The inverse of in() for a positive rate: with rate 2, in() takes 0.5 to 0.25 and out() takes
// 0.25 back to 0.5.
double out(double t, double rate)
{
    return std::pow(t, 1.0 / rate);
}

// Two mirrored halves that meet at 0.5. With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
double inOut(double t, double rate)
{
    t *= 2;
    if (t < 1) {
        return 0.5 * std::pow(t, rate);
    }
    return 1.0 - 0.5 * std::pow(2 - t, rate);
}

double sineIn(double t)
{
    return 1 - std::cos(t * kPi / 2);
}

double sineOut(double t)
{
    return std::sin(t * kPi / 2);
}

double sineInOut(double t)
{
    return -0.5 * (std::cos(kPi * t) - 1);
}

// Dips to about -0.1 near t = 0.42 before it rises to 1.
double backIn(double t)
{
    return t * t * ((kBack + 1) * t - kBack);
}

// backIn() turned round, 1 - backIn(1 - t), so it overshoots to about 1.1 and comes back.
double backOut(double t)
{
    t -= 1;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}

double backInOut(double t)
{
    // Each half is scaled by 0.5; the larger factor keeps the dip at about 0.1 all the same.
    const double s = kBack * 1.525;
    t *= 2;
    if (t < 1) {
        return (t * t * ((s + 1) * t - s)) / 2;
    }
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}

// The ends are returned as they are, because the formula gives only a value near 0 at t = 0. The
// period must not be 0, as it is a divisor.
double elasticIn(double t, double period)
{
    if (t <= 0 || t >= 1) {
        return t;
    }
    // A quarter period of shift puts the sine at its peak when t reaches 1, so the curve arrives
    // at exactly that value.
    double s = period / 4;
    t -= 1;
    return -std::pow(2, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}

double elasticOut(double t, double period)
{
    if (t <= 0 || t >= 1) {
        return t;
    }
    double s = period / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

double elasticInOut(double t, double period)
{
    if (t <= 0 || t >= 1) {
        return t;
    }
    double s = period / 4;
    t = t * 2 - 1;
    if (t < 0) {
        return -0.5 * std::pow(2, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    }
    return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5 + 1;
}

// Four parabolas that join at 1, with low points of 0, 0.75, 0.9375 and 0.984375. The limits must
// be tested in rising order.
double bounceOut(double t)
{
    if (t < 1 / 2.75) {
        return 7.5625 * t * t;
    }
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

double bounceIn(double t)
{
    return 1 - bounceOut(1 - t);
}

double bounceInOut(double t)
{
    if (t < 0.5) {
        return (1 - bounceOut(1 - t * 2)) * 0.5;
    }
    return bounceOut(t * 2 - 1) * 0.5 + 0.5;
}

double exponentialIn(double t)
{
    // The power alone would give about 0.001 at t = 0, a small jump at the start.
    return t <= 0 ? 0 : std::pow(2, 10 * (t - 1));
}

double exponentialOut(double t)
{
    return t >= 1 ? 1 : 1 - std::pow(2, -10 * t);
}

double exponentialInOut(double t)
{
    if (t <= 0 || t >= 1) {
        return t <= 0 ? 0 : 1;
    }
    t *= 2;
    if (t < 1) {
        return 0.5 * std::pow(2, 10 * (t - 1));
    }
    return 0.5 * (2 - std::pow(2, -10 * (t - 1)));
}

} // namespace ease
} // namespace engine
