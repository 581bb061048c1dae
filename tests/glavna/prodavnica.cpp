/*
 * Builds a throwaway shop for the shell's tests and tears it down again. The constructor makes a
 * unique folder under /tmp, moves the process into it, points the program's environment variables
 * at folders inside it, writes the base folder's settings, starts the fake central service, and
 * then writes confQV.json and dbxconnections.ini. The other methods change the local database's
 * settings tables, rewrite those two files, copy the program binary in, and read today's log
 * files. The destructor undoes the environment and the current folder before deleting the folder.
 */
#include "prodavnica.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/date_time.h"
#include "platform/places.h"
#include "services/log_worker.h"
#include "services/procesne_vrednosti.h"
#include "support/services.h"

namespace glavna_test {
namespace {

// Written as the GUID in settings.ini and reused by DozvoliSinhro, so the TBLRACUNARI row matches
// this installation.
constexpr const char* kGuid = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

// Creates any missing parent folders first, so callers can write into folders nobody has made yet.
void Pisi(const std::string& putanja, const std::string& sadrzaj) {
    std::filesystem::create_directories(std::filesystem::path(putanja).parent_path());
    std::ofstream(putanja, std::ios::binary) << sadrzaj;
}

std::string Zec(const ZecProdavnice* z) {
    // A null broker leaves the "zec" section out of confQV.json entirely; otherwise the text
    // starts with a comma so it can follow the "konfiguracija" object.
    if (z == nullptr) return "";
    return ", \"zec\": {\"server\": \"127.0.0.1\", \"port\": \"" + z->port + "\", \"user\": \"" + z->korisnik +
           "\", \"pass\": \"" + z->lozinka + "\", \"posiljaoci\": \"" + z->posiljaoci + "\", \"heartbeat\": \"5\"}";
}

}  // namespace

Prodavnica::Prodavnica(const PodesavanjaProdavnice& podesavanja) {
    char sablon[] = "/tmp/kolvira-glavna-XXXXXX";
    koren_ = mkdtemp(sablon);
    std::filesystem::create_directories(koren_ + "/bin");
    staraFascikla_ = std::filesystem::current_path().string();
    // The config file is written to the shop's root, which is found as the current folder.
    std::filesystem::current_path(koren_);
    setenv("KOLVIRA_CONFIG_FALLBACK", (koren_ + "/nema/confQV.json").c_str(), 1);
    setenv("KOLVIRA_LOG_FOLDER", (koren_ + "/log").c_str(), 1);
    setenv("KOLVIRA_DBX_FOLDER", (koren_ + "/dbx").c_str(), 1);
    setenv("KOLVIRA_RESTART_SCRIPT", "Sinhro.sh", 1);
    PostaviProcesneVrednosti(ProgramskaPutanja(), koren_);
    platform::SetProgramArguments({"--" + Bazni()});
    Pisi(Bazni() + "/podesavanje/settings.ini", std::string("[Generalno]\nGUID=") + kGuid + "\n");
    // The point-of-sale program, whose date the identity reads as its version.
    Pisi(Bazni() + "/" + platform::Where(platform::Place::PosExecutable), "program");
    // Clears any log worker left from an earlier shop now that KOLVIRA_LOG_FOLDER points here.
    TLogWorker::UnistiInstancu();
    servis.Start();
    // Must follow servis.Start(), because the config embeds the port the service got.
    PisiKonfig(podesavanja);
    PisiDbx(DbxUnos("baza2006", lokalna.Path()) +
            DbxUnos("bat_2006", podesavanja.centralnaJeLokalna ? lokalna.Path() : centralna.Path()) +
            DbxUnos("sinhro", sinhro.Path()));
}

Prodavnica::~Prodavnica() {
    servis.Stop();
    TLogWorker::UnistiInstancu();
    platform::SetProgramArguments({});
    for (const char* ime : {"KOLVIRA_CONFIG_FALLBACK", "KOLVIRA_LOG_FOLDER", "KOLVIRA_DBX_FOLDER", "KOLVIRA_RESTART_SCRIPT"})
        unsetenv(ime);
    // Leaves the folder before deleting it; the error_code overload keeps a failed removal from
    // throwing out of the destructor.
    std::filesystem::current_path(staraFascikla_);
    std::error_code greska;
    std::filesystem::remove_all(koren_, greska);
}

void Prodavnica::DozvoliSinhro() const {
    lokalna.RunSql(std::string("INSERT INTO TBLRACUNARI (GUID, NAZIV_RACUNARA, SINHRO_DOZVOLJEN) VALUES ('") + kGuid +
                   "', 'KASA', 1);");
}

void Prodavnica::PostaviPrekidace(int rabbit, bool pojedinacni, bool pazar, bool veresija) const {
    // A bool passes through std::to_string as an int, so true, false, false becomes
    // PSL_POJEDINACNI = 1, PSL_PAZAR = 0, PSL_VERESIJA = 0.
    lokalna.RunSql(
        "UPDATE TBLHOST SET RABBIT = " + std::to_string(rabbit) + ";\n" +
        "UPDATE JQ_FISKAL SET PSL_POJEDINACNI = " + std::to_string(pojedinacni) +
        ", PSL_PAZAR = " + std::to_string(pazar) + ", PSL_VERESIJA = " + std::to_string(veresija) + ";");
}

void Prodavnica::PisiKonfig(const PodesavanjaProdavnice& podesavanja, const ZecProdavnice* zec) const {
    std::string udaljeno = "\"sinhroApi\": \"127.0.0.1\", \"sinhroApiPort\": \"" + std::to_string(servis.Port()) + "\"";
    // An empty value leaves the key out; the default pauza "1" gives "sinhroPauzaMinute": "1".
    if (!podesavanja.pauza.empty()) udaljeno += ", \"sinhroPauzaMinute\": \"" + podesavanja.pauza + "\"";
    if (!podesavanja.sati.empty()) udaljeno += ", \"sinhroWatchdogSati\": \"" + podesavanja.sati + "\"";
    Pisi(koren_ + "/confQV.json", "{\"udaljeno\": {" + udaljeno +
                                      "}, \"FB\": {\"dbKonekcija\": \"baza2006\", \"dbKonekcijaUdaljena\": \"sinhro\"},"
                                      " \"konfiguracija\": {\"logNivo\": \"Debug\"}" + Zec(zec) + "}");
}

void Prodavnica::PisiDbx(const std::string& sadrzaj) const { Pisi(koren_ + "/dbx/dbxconnections.ini", sadrzaj); }

std::string Prodavnica::DbxUnos(const std::string& naziv, const std::string& baza) const {
    const auto& servisi = test_support::Services();
    return "[" + naziv + "]\nDriverName=Firebird\nDatabase=localhost/3050:" + baza +
           "\nUser_Name=" + servisi.fbUser + "\nPassword=" + servisi.fbPassword + "\n\n";
}

std::string Prodavnica::KopirajProgram(const std::string& program) {
    // The process id keeps the name apart from other test processes; overwrite_existing lets a
    // second call in one process replace the earlier copy.
    imePrograma_ = "pkolvira-" + std::to_string(getpid());
    const std::string kopija = koren_ + "/bin/" + imePrograma_;
    std::filesystem::copy_file(program, kopija, std::filesystem::copy_options::overwrite_existing);
    return kopija;
}

std::vector<std::string> Prodavnica::LogLinije(const std::string& fajl) const {
    const std::string danas = platform::FormatDateTime("dd-mm-yyyy", platform::DateTime::Now());
    // The name is "<fajl> dd-mm-yyyy.log", for example "log 05-03-2024.log"; if the file is
    // missing, the stream fails and the result is empty.
    std::ifstream ulaz(koren_ + "/log/" + (fajl.empty() ? imePrograma_ : fajl) + " " + danas + ".log", std::ios::binary);
    std::vector<std::string> linije;
    for (std::string linija; std::getline(ulaz, linija);) {
        // Strips the CR of CRLF lines, so that matching on endings still works.
        if (!linija.empty() && linija.back() == '\r') linija.pop_back();
        linije.push_back(linija);
    }
    return linije;
}

int Prodavnica::BrojLinija(const std::string& tekst, const std::string& fajl) const {
    int broj = 0;
    for (const auto& linija : LogLinije(fajl))
        if (linija.size() >= tekst.size() && linija.compare(linija.size() - tekst.size(), tekst.size(), tekst) == 0)
            ++broj;
    return broj;
}

bool Prodavnica::ImaLiniju(const std::string& tekst, const std::string& fajl) const {
    return BrojLinija(tekst, fajl) > 0;
}

}  // namespace glavna_test
