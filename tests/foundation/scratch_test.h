// Fixture of this folder's file tests: a fresh scratch folder under /tmp,
// removed with everything in it at the end, and the working folder put back.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class ScratchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/foundation_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = std::string(tmpl) + "/";
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
    }
    void TearDown() override {
        if (chdir(oldCwd_.c_str()) != 0) ADD_FAILURE() << "cannot restore the folder";
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A path in the scratch folder.
    std::string P(const std::string& rel) const { return dir_ + rel; }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Whether anything, a dangling link too, has this name.
    static bool Exists(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }

    std::string dir_;     // ends with '/'
    std::string oldCwd_;  // the working folder at set-up
};
