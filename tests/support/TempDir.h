#pragma once
// A fresh directory per test process: ctest runs test cases in parallel processes,
// so fixtures must never share a fixed path.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

inline std::filesystem::path makeTempDir(const std::string& prefix)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) {
        ADD_FAILURE() << "cannot make a temporary directory for " << prefix;
        return std::filesystem::temp_directory_path();
    }
    return tmpl;
}
