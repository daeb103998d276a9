#pragma once
// The debug log: printf-style lines to stderr and, when set, a file.
// Tests capture lines with LogCapture instead of scraping stderr.
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace platform {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void vlog(const char* fmt, va_list ap);

// Android log stand-in: priority and tag as the phone's log takes them.
enum LogPriority { LOG_VERBOSE = 2, LOG_DEBUG = 3, LOG_INFO = 4, LOG_WARN = 5, LOG_ERROR = 6 };
void androidLog(int priority, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Also write every line to this file (empty path: stop). Returns false if it cannot be opened.
bool setLogFile(const std::string& path);
// Stop echoing to stderr (captures and the file still get the lines).
void setLogQuiet(bool quiet);

// While alive, records every line logged (from any thread).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& fragment) const;
    size_t count(const std::string& fragment) const;
    void clear();
private:
    size_t m_id;
};

} // namespace platform
