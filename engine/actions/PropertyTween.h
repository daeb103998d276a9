#pragma once
// A property tween: one timed change of one property of the node. The
// property is a tiny struct,
//
//     struct Opacity : NodeProperty<uint8_t> {      // value type; held by the Node
//         static Value get(const Node& n);
//         static void set(Node& n, Value v);
//         static Value interpolate(Value from, Value to, float t);
//     };
//
// (a property held by something else than the node supplies `Holder` and
// `bind`, which logs and returns null for a target without it), and a way
// says where the tween starts and ends from the value the node has when it
// starts (To, By, FromTo, or a hook of its own like the shortest turn). The
// end value is set exactly at t == 1; under an ease t may leave [0, 1] and
// interpolate follows it.
#include "engine/actions/ActionInterval.h"

namespace engine {

// The defaults of a property that the node itself has.
template <class V>
struct NodeProperty {
    using Value = V;
    using Holder = Node;
    static Node* bind(Node* target) { return target; }
    // The value from the arguments of create().
    template <class... A>
    static V make(A... parts)
    {
        return V(parts...);
    }
};

// Where a tween runs: interpolate from `from` to `to`, and set `end` at t == 1.
template <class V>
struct TweenSpan {
    V from;
    V to;
    V end;
};

namespace tween {

// From the value at start to the given one.
struct To {
    static constexpr int kValues = 1;
    template <class P, class V>
    static TweenSpan<V> begin(V now, V target, V)
    {
        return {now, target, target};
    }
};

// From the value at start by the given change (the property's `by`).
struct By {
    static constexpr int kValues = 1;
    template <class P, class V>
    static TweenSpan<V> begin(V now, V change, V)
    {
        V end = P::by(now, change);
        return {now, end, end};
    }
};

// Between two given values, whatever the node has at start.
struct FromTo {
    static constexpr int kValues = 2;
    template <class P, class V>
    static TweenSpan<V> begin(V, V from, V to)
    {
        return {from, to, to};
    }
};

} // namespace tween

template <class P, class Way>
class PropertyTween : public ActionInterval {
public:
    using Value = typename P::Value;

    template <class... A>
        requires(Way::kValues == 1)
    static PropertyTween* create(float duration, A... parts)
    {
        return createWithInit<PropertyTween>(duration, P::make(parts...), Value());
    }
    static PropertyTween* create(float duration, Value first, Value second)
        requires(Way::kValues == 2)
    {
        return createWithInit<PropertyTween>(duration, first, second);
    }
    bool init(float duration, Value first, Value second)
    {
        m_first = first;
        m_second = second;
        return initWithDuration(duration);
    }

    void startWithTarget(Node* target) override
    {
        ActionInterval::startWithTarget(target);
        m_holder = P::bind(target);
        if (m_holder) {
            m_span = Way::template begin<P>(P::get(*m_holder), m_first, m_second);
        }
    }
    void update(float t) override
    {
        if (m_holder && m_target) {
            P::set(*m_holder, t == 1 ? m_span.end : P::interpolate(m_span.from, m_span.to, t));
        }
    }

private:
    typename P::Holder* m_holder = nullptr;
    Value m_first{};
    Value m_second{};
    TweenSpan<Value> m_span{};
};

} // namespace engine
