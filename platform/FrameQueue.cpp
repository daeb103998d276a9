/*
 * Collects closures from several threads and runs them in order on the thread that calls drain.
 * m_mutex guards both the list and the frame thread's id, and is free while tasks run. A drain on
 * another thread than the marked one is logged but still runs its tasks.
 */
#include "platform/FrameQueue.h"

#include "platform/Log.h"

#include <exception>

namespace platform {

FrameQueue& FrameQueue::shared()
{
    static FrameQueue* q = new FrameQueue; // never destroyed: late posts from other threads stay safe
    return *q;
}

void FrameQueue::post(std::function<void()> task)
{
    if (!task) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

size_t FrameQueue::drain()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_frameThread == std::thread::id()) {
            m_frameThread = std::this_thread::get_id();
        } else if (m_frameThread != std::this_thread::get_id()) {
            platform::log("FrameQueue: drain called off the frame thread");
        }
        // The swap empties the queue in one step, so the lock can go before the first task runs. A
        // task that posts would otherwise deadlock on m_mutex; now its post lands in m_tasks for
        // the next drain.
        batch.swap(m_tasks);
    }
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& e) {
            platform::log("FrameQueue: task threw: %s", e.what());
        } catch (...) {
            platform::log("FrameQueue: task threw an unknown exception");
        }
    }
    return batch.size();
}

void FrameQueue::setFrameThread()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frameThread = std::this_thread::get_id();
}

bool FrameQueue::isFrameThread() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frameThread != std::thread::id() && m_frameThread == std::this_thread::get_id();
}

size_t FrameQueue::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.size();
}

void FrameQueue::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.clear();
}

} // namespace platform
