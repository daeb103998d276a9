#pragma once
// The ease curves: t in [0, 1] to eased time, the usual Penner ones. in(rate)
// is t^rate and out(rate) is t^(1/rate). Back, elastic and the "In" half of
// bounce may leave [0, 1].
namespace engine {

enum class EaseCurve {
    In,
    Out,
    InOut,
    SineIn,
    SineOut,
    SineInOut,
    BackIn,
    BackOut,
    BackInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
    ExponentialIn,
    ExponentialOut,
    ExponentialInOut,
};

namespace ease {

// What the curve's parameter is: the power of In, Out and InOut, the period of
// the elastic curves; the others have none.
enum class Parameter { None, Rate, Period };
Parameter parameterOf(EaseCurve curve);
constexpr double kDefaultPeriod = 0.3;

// The curve at t.
double apply(EaseCurve curve, double t, double parameter);

double in(double t, double rate);
double out(double t, double rate);
double inOut(double t, double rate);
double sineIn(double t);
double sineOut(double t);
double sineInOut(double t);
double backIn(double t);
double backOut(double t);
double backInOut(double t);
double elasticIn(double t, double period = kDefaultPeriod);
double elasticOut(double t, double period = kDefaultPeriod);
double elasticInOut(double t, double period = kDefaultPeriod);
double bounceIn(double t);
double bounceOut(double t);
double bounceInOut(double t);
double exponentialIn(double t);
double exponentialOut(double t);
double exponentialInOut(double t);

} // namespace ease
} // namespace engine
