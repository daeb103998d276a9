#pragma once
// The latest entries of a stream without end (a journal of calls): at least
// `Keep` of them (all since the last clear when there were fewer), at most
// twice that, and a count of every entry added. Dropping the older half at
// once keeps the trimming cheap per entry.
#include <cstddef>
#include <utility>
#include <vector>

namespace platform {

template <typename T, size_t Keep>
class LatestList {
public:
    void add(T entry)
    {
        if (m_items.size() >= 2 * Keep) {
            m_items.erase(m_items.begin(), m_items.end() - static_cast<std::ptrdiff_t>(Keep));
        }
        m_items.push_back(std::move(entry));
        ++m_total;
    }
    void clear()
    {
        m_items.clear();
        m_total = 0;
    }
    const std::vector<T>& items() const { return m_items; }
    // Entries added since the last clear.
    size_t total() const { return m_total; }

private:
    std::vector<T> m_items;
    size_t m_total = 0;
};

} // namespace platform
