#include "engine/actions/ActionEase.h"

#include "platform/Log.h"

#include <cmath>

namespace engine {
namespace ease {
namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;
}

double in(double t, double rate)
{
    return std::pow(t, rate);
}

double out(double t, double rate)
{
    return std::pow(t, 1.0 / rate);
}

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

double backIn(double t)
{
    return t * t * ((kBack + 1) * t - kBack);
}

double backOut(double t)
{
    t -= 1;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}

double backInOut(double t)
{
    const double s = kBack * 1.525;
    t *= 2;
    if (t < 1) {
        return (t * t * ((s + 1) * t - s)) / 2;
    }
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}

double elasticIn(double t, double period)
{
    if (t <= 0 || t >= 1) {
        return t;
    }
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

bool ActionEase::initWithAction(ActionInterval* action)
{
    if (!action) {
        platform::log("ease: no action to ease");
        return false;
    }
    action->retain();
    m_inner = action;
    return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase()
{
    if (m_inner) {
        m_inner->release();
    }
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop()
{
    m_inner->stop();
    ActionInterval::stop();
}

void ActionEase::updateAt(double t)
{
    m_inner->updateAt(ease(t));
}

bool EaseRateAction::init(ActionInterval* action, float rate)
{
    if (!(rate > 0)) {
        platform::log("ease: rate %g is not positive, using 1", static_cast<double>(rate));
        rate = 1;
    }
    m_rate = rate;
    return initWithAction(action);
}

bool EaseElastic::init(ActionInterval* action, float period)
{
    if (!(period > 0)) {
        platform::log("ease: elastic period %g is not positive, using 0.3", static_cast<double>(period));
        period = 0.3f;
    }
    m_period = period;
    return initWithAction(action);
}

} // namespace engine
