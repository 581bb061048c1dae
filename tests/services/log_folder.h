#pragma once
// A test's own installation in a temporary folder: the program "pKolvira" in bin/ with
// its log folder bin/Log/Pelorin, the current folder at its root (where confQV.json
// and debug.txt are looked for) and no log worker yet. Everything is removed afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

class LogFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes confQV.json with "logNivo" set to the raw JSON value, or without the key.
    void PisiKonfig(const std::string& jsonVrednost) const;
    void PisiFajl(const std::string& putanja, const std::string& sadrzaj) const;

    std::string LogFolder() const { return root_ + "/bin/Log/Pelorin"; }
    std::string Danas() const;  // "dd-mm-yyyy"
    // The daily file of a base name, e.g. "log" -> ".../log 14-12-2024.log".
    std::string DnevniFajl(const std::string& osnovno) const;
    static std::string Procitaj(const std::string& putanja);  // "" when missing
    static std::vector<std::string> Linije(const std::string& putanja);
    static bool Postoji(const std::string& putanja);

    std::string root_;

private:
    std::string staraFascikla_;
};
