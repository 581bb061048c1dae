#pragma once
// A shop installation for the maintenance tests, all in temporary folders: the base
// folder (the current folder and the program's first argument) with confQV.json,
// podesavanje/settings.ini, the point-of-sale program's file, a log folder and log
// files; dbxconnections.ini naming a fresh local database on the loopback server with
// the server's account; the temporary folder of the work folders; the user's state
// folder (of a scheduled update's copy); the log folder; a
// folder of the shop's own below the root of the loopback FTP server; and the built
// script library. The process's log worker starts afresh and is dropped afterwards.
#include <string>
#include <vector>

#include "support/current_folder.h"
#include "support/env_setting.h"
#include "support/fixture_db.h"
#include "support/temp_folder.h"

namespace remote_test {

class Radnja {
public:
    Radnja();
    ~Radnja();
    Radnja(const Radnja&) = delete;
    Radnja& operator=(const Radnja&) = delete;

    std::string Bazni() const { return koren_.File("bazni"); }
    std::string Radni() const;  // the executor's work folder
    std::string Privremeni() const { return koren_.File("tmp"); }
    std::string Fajl(const std::string& relativno) const { return Bazni() + "/" + relativno; }
    void Pisi(const std::string& relativno, const std::string& sadrzaj) const;

    // confQV.json of the base folder: the shop's settings with one section or key
    // replaced or, with an empty value, left out ("udaljeno.port" = "").
    std::string Konfig(const std::vector<std::pair<std::string, std::string>>& izmene = {}) const;
    void PisiKonfig(const std::vector<std::pair<std::string, std::string>>& izmene = {}) const;

    // The shop's folder below the FTP server's root, by the name the settings give it,
    // and where the server keeps it on this computer.
    const std::string& FtpKoren() const { return ftpKoren_; }
    std::string FtpNaDisku() const;

    std::vector<std::string> LogLinije() const;
    std::string Log() const;
    // Whether a log line ends with the text.
    bool ImaLiniju(const std::string& tekst) const;

    test_support::FixtureDatabase lokalna{{"baza2006"}};

private:
    test_support::TempFolder koren_;
    std::string ftpKoren_;
    test_support::EnvSetting temp_;
    test_support::EnvSetting stanje_;
    test_support::EnvSetting dbx_;
    test_support::EnvSetting logovi_;
    test_support::EnvSetting rezervni_;
    test_support::EnvSetting biblioteka_;
    test_support::EnvSetting racunar_;
    std::unique_ptr<test_support::CurrentFolder> tekuci_;
};

// The uploaded archive, by its path on the server as the download notice names it,
// unpacked into folder.
void Raspakuj(const Radnja& radnja, const std::string& udaljeno, const std::string& folder);
// The one database backup in the uploaded archive, restored beside the shop's database:
// the non-empty lines, trimmed, that the query prints from it.
std::vector<std::string> VratiBekap(const Radnja& radnja, const std::string& udaljeno, const std::string& upit);

// The folders of the scheduled updates below the update folder, by name; with
// zakazani, only those accepted whose job has not started (their token in place).
std::vector<std::string> PosloviUpdejta(bool zakazani = false);

// The file's content, polled until it is there or seconds pass ("" then).
std::string SacekajFajl(const std::string& putanja, int sekundi = 20);

}  // namespace remote_test
