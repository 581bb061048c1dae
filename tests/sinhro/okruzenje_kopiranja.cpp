/*
 * Builds the setting a copy test runs in: a fake service, the local, central and sinhro fixture
 * databases, and an installation folder holding config and dbx entries that point at them. It also
 * sets process values and the global Konekcije and dmKopi modules. The service starts first
 * because its port goes into the config, and the config, dbx entries and emptied tables are ready
 * before the modules are created. The destructor undoes this in reverse and waits for log
 * archiving before the log worker goes. The other methods add receipts, read POSLATO and other
 * columns, run SQL, switch debug files, read today's log and filter captured requests.
 */
#include "sinhro/okruzenje_kopiranja.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "datamodules/kopi/dm_kopi.h"
#include "datamodules/konekcije/konekcije.h"
#include "db/statement.h"
#include "platform/date_time.h"
#include "services/globalne_vrednosti.h"
#include "services/log_worker.h"
#include "services/procesne_vrednosti.h"
#include "support/fixture_connection.h"
#include "support/services.h"

namespace kopiranje_test {
namespace {

// Gives host/port:path, for example localhost/3050:/path/db.fdb when the services report port
// 3050.
std::string DatabaseZa(const test_support::FixtureDatabase& baza) {
    return "localhost/" + test_support::Services().fbPort + ":" + baza.Path();
}

// Polls every 20 ms for at most 30 seconds, then returns even if archiving is still running.
void CekajArhiviranje() {
    // An archiving that a new daily file started still reads the log folder.
    const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (TLogWorker::ArhiviranjeUToku() && std::chrono::steady_clock::now() < rok)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

OkruzenjeKopiranja::OkruzenjeKopiranja(const std::string& logNivo)
    : logFolder_("KOLVIRA_LOG_FOLDER", instalacija_.Tekuci().File("Log")),
      lokalna_({"baza2006"}),
      centralna_({"bat_2006"}),
      sinhro_({"sinhro"}),
      vezaLokalna_(std::make_unique<db::Connection>(test_support::ConnectionParamsFor(lokalna_))),
      vezaCentralna_(std::make_unique<db::Connection>(test_support::ConnectionParamsFor(centralna_))) {
    servis.Start();
    instalacija_.UpisiKonfig(R"({"udaljeno": {"sinhroApi": "127.0.0.1", "sinhroApiPort": ")" +
                             std::to_string(servis.Port()) +
                             R"("}, "FB": {"dbKonekcija": "baza2006", "dbKonekcijaUdaljena": "sinhro"},)"
                             R"( "konfiguracija": {"logNivo": ")" + logNivo + R"("}})");
    // Writes dbx entries with every database reachable; tests can later call
    // CentralnaDostupna(false) to cut off the central one.
    CentralnaDostupna(true);
    const std::string folder = instalacija_.Tekuci().Path();
    PostaviProcesneVrednosti(folder + "/pKolvira", folder);
    START_DIR.Postavi(folder);
    // Any log worker left from an earlier environment is destroyed only after the process values
    // and START_DIR point at this installation.
    TLogWorker::UnistiInstancu();

    // Emptied so that a test sees only the receipts it adds itself.
    Izvrsi(Lokalna(), "DELETE FROM INVOICE");
    Izvrsi(Lokalna(), "DELETE FROM JQ_OBRACUN");
    Izvrsi(Lokalna(), "DELETE FROM MP_FISK_Z");

    Konekcije = std::make_unique<TKonekcije>(VlasnikModula::Aplikacija);
    dmKopi = std::make_unique<TdmKopi>(VlasnikModula::Aplikacija);
    // Matches the SIFRA_MAGACINA value 12 that Dodaj writes into every header row.
    SIFRA_MAGACINA = 12;
    IDBAZE = 12;
}

OkruzenjeKopiranja::~OkruzenjeKopiranja() {
    dmKopi.reset();
    Konekcije.reset();
    CekajArhiviranje();
    TLogWorker::UnistiInstancu();
    servis.Stop();
    vezaLokalna_->Close();
    vezaCentralna_->Close();
}

// The deleted-receipts table has no ZAVRSENO column, so it is left out of both the column and
// value lists. DATUMDPO is today minus danaStar days. DATUMPRAVLJENJA is now minus minuta
// converted to days, so minuta 200 gives 200/1440, about 0.139 days earlier.
void OkruzenjeKopiranja::Dodaj(const Racun& racun, bool obrisan) {
    const platform::DateTime sada = platform::DateTime::Now();
    db::Statement zaglavlje(
        Lokalna(),
        std::string("INSERT INTO ") + (obrisan ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z") +
            " (IDZ, DATUMDPO, PLACENO, GUID, POSLATO, DATUMPRAVLJENJA, SIFRA_MAGACINA, IZNOS" +
            (obrisan ? ")" : ", ZAVRSENO)") + " VALUES (:IDZ, :DATUMDPO, :PLACENO, :GUID, :POSLATO, :DATUMPRAVLJENJA, 12, 100.5" +
            (obrisan ? ")" : ", :ZAVRSENO)"));
    zaglavlje.ParamByName("IDZ").SetAsInteger(racun.idz);
    zaglavlje.ParamByName("DATUMDPO").SetAsDate(platform::DateTime(sada.DatePart().Days() - racun.danaStar));
    zaglavlje.ParamByName("PLACENO").SetAsString(racun.placeno);
    // An empty guid is stored as NULL, not as an empty string.
    if (racun.guid.empty())
        zaglavlje.ParamByName("GUID").Clear();
    else
        zaglavlje.ParamByName("GUID").SetAsString(racun.guid);
    zaglavlje.ParamByName("POSLATO").SetAsInteger(racun.poslato);
    zaglavlje.ParamByName("DATUMPRAVLJENJA").SetAsDateTime(platform::DateTime(sada.Days() - racun.minuta / 1440.0));
    if (!obrisan) zaglavlje.ParamByName("ZAVRSENO").SetAsInteger(racun.zavrseno);
    zaglavlje.Execute();

    db::Statement faktura(Lokalna(), "INSERT INTO INVOICE (ID, IDZ, INVOICENUMBER, INVOICETYPE) VALUES (:ID, :IDZ, :BROJ, :TIP)");
    // Invoices go to INVOICE for both kinds of receipt. For idz 2003 and i 1 the ID is 20031 and
    // the number is F-2003-1.
    for (std::size_t i = 0; i < racun.fakture.size(); ++i) {
        faktura.ParamByName("ID").SetAsInteger(racun.idz * 10 + static_cast<int>(i));
        faktura.ParamByName("IDZ").SetAsInteger(racun.idz);
        faktura.ParamByName("BROJ").SetAsString("F-" + std::to_string(racun.idz) + "-" + std::to_string(i));
        faktura.ParamByName("TIP").SetAsString(racun.fakture[i]);
        faktura.Execute();
    }
    db::Statement stavka(Lokalna(), std::string("INSERT INTO ") + (obrisan ? "JQ_OBRACUN_OBRISAN" : "JQ_OBRACUN") +
                                        " (ID, IDZG, IZNOS) VALUES (:ID, :IDZG, :IZNOS)");
    // Item IDs follow the same idz*10+i pattern, in JQ_OBRACUN or JQ_OBRACUN_OBRISAN.
    for (int i = 0; i < racun.stavki; ++i) {
        stavka.ParamByName("ID").SetAsInteger(racun.idz * 10 + i);
        stavka.ParamByName("IDZG").SetAsInteger(racun.idz);
        stavka.ParamByName("IZNOS").SetAsString("10.5");
        stavka.Execute();
    }
}

std::string OkruzenjeKopiranja::Poslato(int idz, bool obrisan) {
    const auto kolona = Kolona(Lokalna(), std::string("SELECT POSLATO FROM ") +
                                              (obrisan ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z") +
                                              " WHERE IDZ = " + std::to_string(idz));
    // Returns an empty string when the receipt row is gone and "<null>" when POSLATO is NULL, so
    // tests can tell a deleted receipt from an unmarked one.
    return kolona.empty() ? std::string() : kolona.front();
}

void OkruzenjeKopiranja::Izvrsi(db::Connection& veza, const std::string& sql) {
    db::Statement iskaz(veza, sql);
    iskaz.Execute();
}

std::vector<std::string> OkruzenjeKopiranja::Kolona(db::Connection& veza, const std::string& select) {
    db::Statement upit(veza, select);
    std::vector<std::string> vrednosti;
    for (upit.Open(); !upit.Eof(); upit.Next())
        vrednosti.push_back(upit.Field(0).IsNull() ? "<null>" : upit.Field(0).AsString());
    upit.Close();
    return vrednosti;
}

void OkruzenjeKopiranja::CentralnaDostupna(bool dostupna) const {
    const auto& s = test_support::Services();
    // Unreachable means the same path on port 1 of localhost; the local and sinhro entries stay
    // correct either way.
    const std::string centralna = dostupna ? DatabaseZa(centralna_) : "localhost/1:" + centralna_.Path();
    instalacija_.UpisiDbx(test_services::DbxUnos("baza2006", DatabaseZa(lokalna_), s.fbUser, s.fbPassword) +
                          test_services::DbxUnos("bat_2006", centralna, s.fbUser, s.fbPassword) +
                          test_services::DbxUnos("sinhro", DatabaseZa(sinhro_), s.fbUser, s.fbPassword));
}

// Only the file's presence is set: it is written empty or removed, and a failed removal of a
// missing file is ignored.
void OkruzenjeKopiranja::Debug(bool postoji) const {
    if (postoji)
        instalacija_.Tekuci().Write("debug.txt", "");
    else
        std::remove(instalacija_.Tekuci().File("debug.txt").c_str());
}

void OkruzenjeKopiranja::DebugJson(bool postoji) const {
    if (postoji)
        instalacija_.Tekuci().Write("debug.txtjson", "");
    else
        std::remove(instalacija_.Tekuci().File("debug.txtjson").c_str());
}

// Reads today's log by the dd-mm-yyyy name. Binary mode leaves line endings untranslated, and a
// missing file yields no lines.
std::vector<std::string> OkruzenjeKopiranja::LinijeLoga() const {
    std::ifstream ulaz(instalacija_.Tekuci().File(
                           "Log/pKolvira " + platform::FormatDateTime("dd-mm-yyyy", platform::DateTime::Now()) + ".log"),
                       std::ios::binary);
    std::vector<std::string> linije;
    for (std::string linija; std::getline(ulaz, linija);) linije.push_back(linija);
    return linije;
}

// oznaka is the index of the first line to keep. Each kept line loses everything up to its second
// " - ", so "<date> - <time> - Critical - x" becomes "Critical - x". A line with fewer separators
// is kept whole.
std::vector<std::string> OkruzenjeKopiranja::LinijeOd(std::size_t oznaka) const {
    const std::vector<std::string> linije = LinijeLoga();
    std::vector<std::string> linijeOd;
    for (std::size_t i = oznaka; i < linije.size(); ++i) {
        // date - time - level - text
        std::size_t pocetak = 0;
        for (int crta = 0; crta < 2 && pocetak != std::string::npos; ++crta) {
            pocetak = linije[i].find(" - ", pocetak);
            if (pocetak != std::string::npos) pocetak += 3;
        }
        linijeOd.push_back(pocetak == std::string::npos ? linije[i] : linije[i].substr(pocetak));
    }
    return linijeOd;
}

// Returns the bodies of the captured requests whose path equals putanja exactly, in the order the
// service lists them.
std::vector<std::string> OkruzenjeKopiranja::Zahtevi(const std::string& putanja) const {
    std::vector<std::string> tela;
    for (const auto& zahtev : servis.Requests())
        if (zahtev.path == putanja) tela.push_back(zahtev.body);
    return tela;
}

}  // namespace kopiranje_test
