#pragma once
// Eases: reshape the time of any interval action (a whole Sequence too).
// The curves are the usual Penner ones; EaseIn(rate) is t^rate and
// EaseOut(rate) is t^(1/rate). Back, elastic and the "In" half of bounce may
// leave [0, 1]; moves and scales follow the overshoot, composites clamp it.
#include "engine/actions/ActionInterval.h"

namespace engine {

namespace ease {
double in(double t, double rate);
double out(double t, double rate);
double inOut(double t, double rate);
double sineIn(double t);
double sineOut(double t);
double sineInOut(double t);
double backIn(double t);
double backOut(double t);
double backInOut(double t);
double elasticIn(double t, double period = 0.3);
double elasticOut(double t, double period = 0.3);
double elasticInOut(double t, double period = 0.3);
double bounceIn(double t);
double bounceOut(double t);
double bounceInOut(double t);
double exponentialIn(double t);
double exponentialOut(double t);
double exponentialInOut(double t);
} // namespace ease

class ActionEase : public ActionInterval {
public:
    bool initWithAction(ActionInterval* action);
    ~ActionEase() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { updateAt(t); }
    void updateAt(double t) override;
    ActionInterval* getInnerAction() const { return m_inner; }
    // The eased time for t in [0, 1].
    virtual double ease(double t) const = 0;

protected:
    ActionInterval* m_inner = nullptr; // retained
};

// Eases with a rate (a power).
class EaseRateAction : public ActionEase {
public:
    bool init(ActionInterval* action, float rate);
    float getRate() const { return m_rate; }

protected:
    float m_rate = 2;
};

// Eases with an elastic period.
class EaseElastic : public ActionEase {
public:
    bool init(ActionInterval* action, float period);
    float getPeriod() const { return m_period; }

protected:
    float m_period = 0.3f;
};

#define PRALINOR_EASE_RATE(Name, fn)                                                          \
    class Name : public EaseRateAction {                                                      \
    public:                                                                                   \
        static Name* create(ActionInterval* action, float rate)                               \
        {                                                                                     \
            return ::engine::createWithInit<Name>(action, rate);                              \
        }                                                                                     \
        double ease(double t) const override { return ::engine::ease::fn(t, m_rate); }       \
    };

#define PRALINOR_EASE_ELASTIC(Name, fn)                                                       \
    class Name : public EaseElastic {                                                         \
    public:                                                                                   \
        static Name* create(ActionInterval* action, float period = 0.3f)                      \
        {                                                                                     \
            return ::engine::createWithInit<Name>(action, period);                            \
        }                                                                                     \
        double ease(double t) const override { return ::engine::ease::fn(t, m_period); }     \
    };

#define PRALINOR_EASE(Name, fn)                                                               \
    class Name : public ActionEase {                                                          \
    public:                                                                                   \
        static Name* create(ActionInterval* action) { return ::engine::createWithInit<Name>(action); } \
        bool init(ActionInterval* action) { return initWithAction(action); }                 \
        double ease(double t) const override { return ::engine::ease::fn(t); }               \
    };

PRALINOR_EASE_RATE(EaseIn, in)
PRALINOR_EASE_RATE(EaseOut, out)
PRALINOR_EASE_RATE(EaseInOut, inOut)
PRALINOR_EASE(EaseSineIn, sineIn)
PRALINOR_EASE(EaseSineOut, sineOut)
PRALINOR_EASE(EaseSineInOut, sineInOut)
PRALINOR_EASE(EaseBackIn, backIn)
PRALINOR_EASE(EaseBackOut, backOut)
PRALINOR_EASE(EaseBackInOut, backInOut)
PRALINOR_EASE_ELASTIC(EaseElasticIn, elasticIn)
PRALINOR_EASE_ELASTIC(EaseElasticOut, elasticOut)
PRALINOR_EASE_ELASTIC(EaseElasticInOut, elasticInOut)
PRALINOR_EASE(EaseBounceIn, bounceIn)
PRALINOR_EASE(EaseBounceOut, bounceOut)
PRALINOR_EASE(EaseBounceInOut, bounceInOut)
PRALINOR_EASE(EaseExponentialIn, exponentialIn)
PRALINOR_EASE(EaseExponentialOut, exponentialOut)
PRALINOR_EASE(EaseExponentialInOut, exponentialInOut)

#undef PRALINOR_EASE_RATE
#undef PRALINOR_EASE_ELASTIC
#undef PRALINOR_EASE

} // namespace engine
