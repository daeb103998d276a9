#include "engine/actions/Tweens.h"

#include "engine/scene/Node.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

uint8_t lerpByte(uint8_t a, uint8_t b, float t)
{
    float v = lerp(a, b, t);
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return createWithInit<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return createWithInit<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY)
{
    m_endX = scaleX;
    m_endY = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t)
{
    if (!m_target) {
        return;
    }
    if (t == 1) {
        m_target->setScale(m_endX, m_endY);
        return;
    }
    m_target->setScale(lerp(m_startX, m_endX, t), lerp(m_startY, m_endY, t));
}

ScaleBy* ScaleBy::create(float duration, float scale)
{
    return createWithInit<ScaleBy>(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY)
{
    return createWithInit<ScaleBy>(duration, scaleX, scaleY);
}

bool ScaleBy::init(float duration, float scaleX, float scaleY)
{
    m_factorX = scaleX;
    m_factorY = scaleY;
    return initWithDuration(duration);
}

void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    m_endX = m_startX * m_factorX;
    m_endY = m_startY * m_factorY;
}

RotateTo* RotateTo::create(float duration, float degrees)
{
    return createWithInit<RotateTo>(duration, degrees);
}

bool RotateTo::init(float duration, float degrees)
{
    m_end = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = std::fmod(target->getRotation(), 360.0f);
    float diff = std::fmod(m_end - m_start, 360.0f);
    if (diff > 180) {
        diff -= 360;
    } else if (diff < -180) {
        diff += 360;
    }
    m_delta = diff;
}

void RotateTo::update(float t)
{
    if (m_target) {
        m_target->setRotation(t == 1 ? m_end : m_start + m_delta * t);
    }
}

RotateBy* RotateBy::create(float duration, float degrees)
{
    return createWithInit<RotateBy>(duration, degrees);
}

bool RotateBy::init(float duration, float degrees)
{
    m_delta = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t)
{
    if (m_target) {
        m_target->setRotation(m_start + m_delta * t);
    }
}

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    return createWithInit<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity)
{
    m_to = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (m_target) {
        m_target->setOpacity(lerpByte(m_from, m_to, t));
    }
}

FadeIn* FadeIn::create(float duration)
{
    return createWithInit<FadeIn>(duration, static_cast<uint8_t>(255));
}

FadeOut* FadeOut::create(float duration)
{
    return createWithInit<FadeOut>(duration, static_cast<uint8_t>(0));
}

TintTo* TintTo::create(float duration, const Color3B& color)
{
    return createWithInit<TintTo>(duration, color);
}

bool TintTo::init(float duration, const Color3B& color)
{
    m_to = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintTo::update(float t)
{
    if (m_target) {
        m_target->setColor(
            Color3B(lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t), lerpByte(m_from.b, m_to.b, t)));
    }
}

ProgressTo* ProgressTo::create(float duration, float percent)
{
    return createWithInit<ProgressTo>(duration, percent);
}

bool ProgressTo::init(float duration, float percent)
{
    m_to = percent;
    return initWithDuration(duration);
}

void ProgressTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_progress = dynamic_cast<PercentageTarget*>(target);
    if (!m_progress) {
        platform::log("ProgressTo: a %s has no percentage, nothing to do", target->getKind());
        return;
    }
    m_from = m_progress->getPercentage();
}

void ProgressTo::update(float t)
{
    if (m_progress && m_target) {
        m_progress->setPercentage(t == 1 ? m_to : lerp(m_from, m_to, t));
    }
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent)
{
    return createWithInit<ProgressFromTo>(duration, fromPercent, toPercent);
}

bool ProgressFromTo::init(float duration, float fromPercent, float toPercent)
{
    m_start = fromPercent;
    return ProgressTo::init(duration, toPercent);
}

void ProgressFromTo::startWithTarget(Node* target)
{
    ProgressTo::startWithTarget(target);
    m_from = m_start;
}

} // namespace engine
