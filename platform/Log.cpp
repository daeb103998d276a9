/*
 * Turns printf-style calls into finished lines and hands each line to stderr, an optional file and
 * the captures alive at that moment. The log calls format their text before taking the lock, then
 * meet in emit, which writes under one mutex so that lines from several threads stay whole and
 * reach the outputs in the same order. A capture is an id into a map of line lists kept in the
 * same shared state, filled by emit and read back as a copy.
 */
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace platform {
namespace {

struct LogState {
    std::mutex mutex;
    FILE* file = nullptr;
    bool quiet = std::getenv("PRALINOR_LOG_QUIET") != nullptr;
    size_t nextCapture = 1;
    std::map<size_t, std::vector<std::string>> captures;
};

LogState& state()
{
    static LogState* s = new LogState; // never destroyed: logging from static destructors stays safe
    return *s;
}

void emit(const std::string& line)
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.quiet) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (s.file) {
        std::fprintf(s.file, "%s\n", line.c_str());
        std::fflush(s.file);
    }
    for (auto& [id, lines] : s.captures) {
        lines.push_back(line);
    }
}

std::string format(const char* fmt, va_list ap)
{
    va_list copy;
    va_copy(copy, ap);
    // The first pass only measures and uses up the copy, since a va_list cannot be walked twice;
    // ap stays fresh for the second pass.
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) {
        return fmt;
    }
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
    return out;
}

} // namespace

void vlog(const char* fmt, va_list ap)
{
    emit(format(fmt, ap));
}

void log(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vlog(fmt, ap);
    va_end(ap);
}

void androidLog(int priority, const char* tag, const char* fmt, ...)
{
    static const char letters[] = "??VDIWEF";
    char p = (priority >= 0 && priority < 8) ? letters[priority] : '?';
    va_list ap;
    va_start(ap, fmt);
    std::string body = format(fmt, ap);
    va_end(ap);
    emit(std::string(1, p) + "/" + (tag ? tag : "") + ": " + body);
}

bool setLogFile(const std::string& path)
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The old file is closed first, so a failed open leaves no log file at all.
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) {
        return true;
    }
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void setLogQuiet(bool quiet)
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.quiet = quiet;
}

LogCapture::LogCapture()
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    m_id = s.nextCapture++;
    s.captures[m_id];
}

LogCapture::~LogCapture()
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.captures.erase(m_id);
}

std::vector<std::string> LogCapture::lines() const
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.captures[m_id];
}

bool LogCapture::contains(const std::string& fragment) const
{
    return count(fragment) > 0;
}

size_t LogCapture::count(const std::string& fragment) const
{
    size_t n = 0;
    // lines() takes the lock itself and returns a copy, so the search must not hold the mutex.
    for (const auto& l : lines()) {
        if (l.find(fragment) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

void LogCapture::clear()
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.captures[m_id].clear();
}

} // namespace platform
