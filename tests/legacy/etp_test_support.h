// Helpers of the elapsed-time prediction tests: the lines of a text and the
// rows of the default reference curve that are fixed, the names in a folder,
// and what may already stand at the default curve's name.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace etp_test {

// The lines of a text; a final line feed adds none.
inline std::vector<std::string> Righe(const std::string& text) {
    std::vector<std::string> out;
    std::string riga;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(riga);
            riga.clear();
        } else {
            riga.push_back(c);
        }
    }
    if (!riga.empty()) out.push_back(riga);
    return out;
}

// Names in a folder (hidden ones too), sorted.
inline std::vector<std::string> Nomi(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// The nine fixed rows of "Default.etp" (of 213), by row number.
struct RigaFissa {
    unsigned n;
    const char* riga;
};
constexpr RigaFissa kRigheFisse[] = {
    {0, "0\t58.750\t23.604\t0.000"},      {1, "1\t60.536\t24.025\t0.017"},
    {2, "2\t62.293\t24.272\t0.027"},      {50, "50\t164.885\t33.841\t0.407"},
    {100, "100\t299.925\t40.245\t0.661"}, {150, "150\t453.217\t44.786\t0.842"},
    {210, "210\t654.976\t48.575\t0.992"}, {211, "211\t658.475\t48.669\t0.996"},
    {212, "212\t661.963\t48.768\t1.000"},
};

// What stands at "user/et_prediction/Default.etp" before it is written.
enum class AlNome { FILE_, LINK_A_FILE, LINK_ROTTO };
struct CasoAlNome {
    const char* name;
    AlNome tipo;
};
constexpr CasoAlNome kCasiAlNome[] = {{"a file", AlNome::FILE_},
                                      {"a link to a file", AlNome::LINK_A_FILE},
                                      {"a dangling link", AlNome::LINK_ROTTO}};
constexpr const char* kNomeDefault = "user/et_prediction/Default.etp";

// Makes the folder and puts the case's entry at the name; links lead to
// 'altro', which a link to a file gets.
inline void MettiAlNome(AlNome tipo, const std::string& altro) {
    ASSERT_EQ(mkdir("user/et_prediction", 0755), 0);
    if (tipo == AlNome::FILE_) WriteFile(kNomeDefault, "mine\n");
    if (tipo == AlNome::LINK_A_FILE) WriteFile(altro, "mine\n");
    if (tipo != AlNome::FILE_) {
        ASSERT_EQ(symlink(altro.c_str(), kNomeDefault), 0);
    }
}

// The entry, and only it, stands as it was put.
inline void VerificaIntatto(AlNome tipo, const std::string& altro) {
    EXPECT_EQ(Nomi("user/et_prediction"), std::vector<std::string>{"Default.etp"});
    EXPECT_EQ(IsSymlink(kNomeDefault), tipo != AlNome::FILE_);
    EXPECT_EQ(Exists(altro), tipo == AlNome::LINK_A_FILE);
    if (tipo != AlNome::LINK_ROTTO) {
        EXPECT_EQ(ReadFile(tipo == AlNome::FILE_ ? kNomeDefault : altro), "mine\n");
    }
}

}  // namespace etp_test
