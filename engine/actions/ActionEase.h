#pragma once
// Eases: reshape the time of any interval action (a whole Sequence too) with
// one of the curves of engine/actions/EaseCurves.h. Moves and scales follow a
// curve's overshoot; composites clamp it.
//
// One class, ActionEase; the named eases are factories of it.
#include "engine/actions/ActionInterval.h"
#include "engine/actions/EaseCurves.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    // parameter: the rate or period the curve takes (ease::parameterOf); a
    // value that is not positive is logged and replaced by 1 (rate) or 0.3 (period).
    static ActionEase* create(ActionInterval* action, EaseCurve curve, float parameter = 0);
    bool init(ActionInterval* action, EaseCurve curve, float parameter);
    ~ActionEase() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { updateAt(t); }
    void updateAt(double t) override;
    ActionInterval* getInnerAction() const { return m_inner; }
    EaseCurve getCurve() const { return m_curve; }
    // The rate or the period.
    float getParameter() const { return m_parameter; }
    // The eased time for t in [0, 1].
    double ease(double t) const { return ease::apply(m_curve, t, m_parameter); }

private:
    ActionInterval* m_inner = nullptr; // retained
    EaseCurve m_curve = EaseCurve::In;
    float m_parameter = 0;
};

template <EaseCurve C>
struct EaseWithRate {
    static ActionEase* create(ActionInterval* action, float rate) { return ActionEase::create(action, C, rate); }
};
template <EaseCurve C>
struct EaseWithPeriod {
    static ActionEase* create(ActionInterval* action, float period = static_cast<float>(ease::kDefaultPeriod))
    {
        return ActionEase::create(action, C, period);
    }
};
template <EaseCurve C>
struct EasePlain {
    static ActionEase* create(ActionInterval* action) { return ActionEase::create(action, C); }
};

using EaseIn = EaseWithRate<EaseCurve::In>;
using EaseOut = EaseWithRate<EaseCurve::Out>;
using EaseInOut = EaseWithRate<EaseCurve::InOut>;
using EaseSineIn = EasePlain<EaseCurve::SineIn>;
using EaseSineOut = EasePlain<EaseCurve::SineOut>;
using EaseSineInOut = EasePlain<EaseCurve::SineInOut>;
using EaseBackIn = EasePlain<EaseCurve::BackIn>;
using EaseBackOut = EasePlain<EaseCurve::BackOut>;
using EaseBackInOut = EasePlain<EaseCurve::BackInOut>;
using EaseElasticIn = EaseWithPeriod<EaseCurve::ElasticIn>;
using EaseElasticOut = EaseWithPeriod<EaseCurve::ElasticOut>;
using EaseElasticInOut = EaseWithPeriod<EaseCurve::ElasticInOut>;
using EaseBounceIn = EasePlain<EaseCurve::BounceIn>;
using EaseBounceOut = EasePlain<EaseCurve::BounceOut>;
using EaseBounceInOut = EasePlain<EaseCurve::BounceInOut>;
using EaseExponentialIn = EasePlain<EaseCurve::ExponentialIn>;
using EaseExponentialOut = EasePlain<EaseCurve::ExponentialOut>;
using EaseExponentialInOut = EasePlain<EaseCurve::ExponentialInOut>;

} // namespace engine
