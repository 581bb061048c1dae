#pragma once
// A shop for the shell's tests: its local, central and replication databases on the
// loopback Firebird server, the fake central service, confQV.json in the current
// folder, dbxconnections.ini in the shared folder, the base folder on the command
// line with the installation's GUID, and the central log in a folder of its own.
#include <memory>
#include <string>
#include <vector>

#include "fakes/central_service.h"
#include "support/fixture_db.h"

namespace glavna_test {

struct PodesavanjaProdavnice {
    std::string pauza = "1";  // sinhroPauzaMinute
    std::string sati = "1";   // sinhroWatchdogSati; "" leaves a key out
    bool centralnaJeLokalna = false;
};

// Section "zec" of confQV.json: the broker on loopback and the allowed senders.
struct ZecProdavnice {
    std::string port, korisnik, lozinka, posiljaoci;
};

class Prodavnica {
public:
    explicit Prodavnica(const PodesavanjaProdavnice& podesavanja = {});
    ~Prodavnica();
    Prodavnica(const Prodavnica&) = delete;
    Prodavnica& operator=(const Prodavnica&) = delete;

    // This computer's row in TBLRACUNARI with SINHRO_DOZVOLJEN 1.
    void DozvoliSinhro() const;
    // The broker switch and the three send flags in the local settings tables.
    void PostaviPrekidace(int rabbit, bool pojedinacni, bool pazar, bool veresija) const;
    void PisiKonfig(const PodesavanjaProdavnice& podesavanja, const ZecProdavnice* zec = nullptr) const;
    // dbxconnections.ini with only the entries given ("" for none at all).
    void PisiDbx(const std::string& sadrzaj) const;
    std::string DbxUnos(const std::string& naziv, const std::string& baza) const;

    // Copies the program into the shop's bin folder under a name of its own (the
    // start-up refuses a second copy of one name, and other programs may run pkolvira
    // meanwhile); the central log then bears that name. Returns the copy's path.
    std::string KopirajProgram(const std::string& program);
    const std::string& ImePrograma() const { return imePrograma_; }

    // Lines of today's log file of that name (empty: the program's own; "log": the
    // shared daily file).
    std::vector<std::string> LogLinije(const std::string& fajl = "") const;
    bool ImaLiniju(const std::string& tekst, const std::string& fajl = "") const;  // a line ending with it
    int BrojLinija(const std::string& tekst, const std::string& fajl = "") const;

    const std::string& Koren() const { return koren_; }
    std::string Bazni() const { return koren_ + "/bazni"; }
    std::string ProgramskaPutanja() const { return koren_ + "/bin/pkolvira"; }

    test_support::FixtureDatabase lokalna{{"baza2006"}};
    test_support::FixtureDatabase centralna{{"bat_2006"}};
    test_support::FixtureDatabase sinhro{{"sinhro"}};
    fakes::CentralService servis;

private:
    std::string koren_;
    std::string staraFascikla_;
    std::string imePrograma_ = "pkolvira";
};

}  // namespace glavna_test
