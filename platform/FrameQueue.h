#pragma once
// Work handed to the frame thread from other threads; drained at the start of every frame.
#include <functional>
#include <mutex>
#include <vector>

namespace platform {

class FrameQueue {
public:
    static FrameQueue& instance();
    void post(std::function<void()> work);
    // Runs what was posted before the call, in order; work posted meanwhile waits for the next drain.
    void drain();
    size_t pending() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_work;
};

} // namespace platform
