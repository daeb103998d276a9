/*
 * Runs an interval action on reshaped time. The ease takes over the inner action's duration and
 * keeps the clock itself: its step leads to updateAt, which hands the eased time to the inner
 * action, whose own step is not called. Starting and stopping reach both.
 */
#include "engine/actions/ActionEase.h"

#include "platform/Log.h"

namespace engine {

ActionEase* ActionEase::create(ActionInterval* action, EaseCurve curve, float parameter)
{
    return createWithInit<ActionEase>(action, curve, parameter);
}

bool ActionEase::init(ActionInterval* action, EaseCurve curve, float parameter)
{
    switch (ease::parameterOf(curve)) {
    case ease::Parameter::Rate:
        // Negated so that NaN, which fails every comparison, is replaced too.
        if (!(parameter > 0)) {
            platform::log("ease: rate %g is not positive, using 1", static_cast<double>(parameter));
            parameter = 1;
        }
        break;
    case ease::Parameter::Period:
        if (!(parameter > 0)) {
            platform::log("ease: elastic period %g is not positive, using 0.3", static_cast<double>(parameter));
            parameter = static_cast<float>(ease::kDefaultPeriod);
        }
        break;
    case ease::Parameter::None:
        break;
    }
    m_curve = curve;
    m_parameter = parameter;
    if (!action) {
        platform::log("ease: no action to ease");
        return false;
    }
    action->retain();
    m_inner = action;
    // The duration is copied here, so a later setDuration on the inner action does not change the
    // length of the ease.
    return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase()
{
    // Null when init was given no action.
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

} // namespace engine
