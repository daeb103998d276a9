#pragma once
// Work handed to the frame thread. Any thread posts; the director drains the
// queue at the start of every frame, on the frame thread, in posting order.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class FrameQueue {
public:
    FrameQueue() = default;
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // The app's queue, the one the director drains.
    static FrameQueue& shared();

    void post(std::function<void()> task);

    // Runs everything posted before this call, in order. Tasks posted while
    // draining wait for the next drain. A task that throws is logged and skipped.
    // The first drain marks its thread as the frame thread if none was set.
    size_t drain();

    // Marks the calling thread as the frame thread.
    void setFrameThread();
    // True on the frame thread (false while none is set).
    bool isFrameThread() const;

    size_t pending() const;
    // Drops everything waiting (tests, shutdown).
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
    std::thread::id m_frameThread;
};

} // namespace platform
