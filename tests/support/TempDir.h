#pragma once
// A fresh directory per test process: ctest runs test cases in parallel processes,
// so fixtures must never share a fixed path. Every directory made here is
// removed when the process that made it exits (a forked child leaves them).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

namespace tempdir_detail {

struct Made {
    pid_t owner;
    std::filesystem::path path;
};

inline std::vector<Made>& made()
{
    static std::vector<Made>* dirs = [] {
        std::atexit([] {
            for (const Made& m : made()) {
                if (m.owner == getpid()) {
                    std::error_code ignored;
                    std::filesystem::remove_all(m.path, ignored);
                }
            }
        });
        return new std::vector<Made>();
    }();
    return *dirs;
}

} // namespace tempdir_detail

inline std::filesystem::path makeTempDir(const std::string& prefix)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) {
        ADD_FAILURE() << "cannot make a temporary directory for " << prefix;
        return std::filesystem::temp_directory_path();
    }
    tempdir_detail::made().push_back({getpid(), tmpl});
    return tmpl;
}
