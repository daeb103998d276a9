#include "platform/FrameQueue.h"

namespace platform {

FrameQueue& FrameQueue::instance()
{
    static FrameQueue* q = new FrameQueue();
    return *q;
}

void FrameQueue::post(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_work.push_back(std::move(work));
}

void FrameQueue::drain()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        work.swap(m_work);
    }
    for (auto& w : work) {
        w();
    }
}

size_t FrameQueue::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_work.size();
}

} // namespace platform
