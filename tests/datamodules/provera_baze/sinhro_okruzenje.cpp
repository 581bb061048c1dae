/*
 * Builds the replication test environment: the constructor sets up the shop with its
 * centralService and config options off, opens one attachment each to the local and the
 * replication database and writes the log level into the configuration. Staging goes through those
 * attachments (Izvrsi, DodajULog, PostaviPozicije), the Postavi* setters rewrite configuration
 * files, and NapraviModule creates the three global modules the code under test reads. The
 * destructor removes the modules before closing the attachments.
 */
#include "datamodules/provera_baze/sinhro_okruzenje.h"

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "datamodules/konekcije/konekcije.h"
#include "db/statement.h"
#include "services/globalne_vrednosti.h"

namespace sinhro_test {

// Members initialise in declaration order, so shop_ exists before Connect reaches its databases.
SinhroOkruzenje::SinhroOkruzenje(const std::string& logNivo)
    : shop_({.centralService = false, .config = false}),
      vezaLokalna_(test_support::Shop::Connect(shop_.Local())),
      vezaSinhro_(test_support::Shop::Connect(shop_.Replication())) {
    shop_.Config().Set("konfiguracija", "logNivo", logNivo);
    shop_.WriteConfig();
}

// The modules go first, while the attachments and the shop still exist; shop_ itself is destroyed
// last, after this body.
SinhroOkruzenje::~SinhroOkruzenje() {
    UkloniModule();
    vezaLokalna_->Close();
    vezaSinhro_->Close();
}

std::string SinhroOkruzenje::DatabaseZa(const test_support::FixtureDatabase& baza) const {
    return test_support::Shop::Reachable(baza);
}

void SinhroOkruzenje::PostaviDbx(const std::string& naziv, const std::string& database) { shop_.SetDbx(naziv, database); }

void SinhroOkruzenje::PostaviDirektne(const std::string& dbKonekcija, const std::string& dbKonekcijaUdaljena) {
    shop_.Config().Set("FB", "dbKonekcija", dbKonekcija).Set("FB", "dbKonekcijaUdaljena", dbKonekcijaUdaljena);
    shop_.WriteConfig();
}

void SinhroOkruzenje::PostaviUdaljeno(const std::string& host, const std::string& port) {
    shop_.Config().Set("udaljeno", "sinhroApi", host).Set("udaljeno", "sinhroApiPort", port);
    shop_.WriteConfig();
}

void SinhroOkruzenje::NapraviModule() {
    // Assigning a new unique_ptr destroys any module left from an earlier call; UkloniModule
    // releases them in the reverse order.
    DataModule1 = std::make_unique<TDataModule1>(VlasnikModula::Aplikacija);
    Konekcije = std::make_unique<TKonekcije>(VlasnikModula::Aplikacija);
    DM_PROVERA_BAZE = std::make_unique<TDM_PROVERA_BAZE>(VlasnikModula::Aplikacija);
    // The same 12 that DodajULog writes as IDBAZE and the tests use for SIN_MAG.
    SIFRA_MAGACINA = 12;
    IDBAZE = 12;
}

void SinhroOkruzenje::UkloniModule() {
    DM_PROVERA_BAZE.reset();
    Konekcije.reset();
    DataModule1.reset();
}

void SinhroOkruzenje::Izvrsi(db::Connection& veza, const std::string& sql) {
    db::Statement iskaz(veza, sql);
    iskaz.Execute();
}

std::vector<std::string> SinhroOkruzenje::Kolona(db::Connection& veza, const std::string& select) {
    db::Statement upit(veza, select);
    std::vector<std::string> vrednosti;
    for (upit.Open(); !upit.Eof(); upit.Next())
        vrednosti.push_back(upit.Field(0).IsNull() ? "<null>" : upit.Field(0).AsString());
    upit.Close();
    return vrednosti;
}

std::string SinhroOkruzenje::Vrednost(db::Connection& veza, const std::string& select) {
    const auto kolona = Kolona(veza, select);
    // "" stands both for no row and for an empty text; a NULL comes back as "<null>".
    return kolona.empty() ? std::string() : kolona.front();
}

void SinhroOkruzenje::DodajULog(const std::vector<Iskaz>& iskazi) {
    db::Statement unos(*vezaSinhro_,
                       "INSERT INTO SIN_LOG (ID, SQL, \"USER\", TS, URADJENO, DATUM, TABELA, IDBAZE) "
                       "VALUES (:ID, :SQL, 'SYSDBA', CURRENT_TIMESTAMP, 0, :DATUM, :TABELA, 12)");
    std::vector<db::Params> redovi;
    // DATUM is set to one day before today for every staged row.
    const platform::DateTime juce(platform::DateTime::Now().Days() - 1);
    for (const Iskaz& iskaz : iskazi) {
        db::Params red;
        red.Set("ID", db::Value::Integer(iskaz.id));
        red.Set("SQL", db::Value::Text(iskaz.sql));
        red.Set("DATUM", db::Value::Timestamp(juce));
        // An empty tabela is bound as a NULL value, not as an empty string.
        red.Set("TABELA", iskaz.tabela.empty() ? db::Value() : db::Value::Text(iskaz.tabela));
        redovi.push_back(std::move(red));
    }
    // All rows go to the server in one ExecuteArray call.
    unos.ExecuteArray(redovi);
}

void SinhroOkruzenje::PostaviPozicije(const std::string& idRead, const std::string& idWrite) {
    // The values are pasted as SQL literals, so "NULL" or "-5" work, and any other row of sin_tbl
    // is left alone.
    Izvrsi(*vezaLokalna_, "update sin_tbl set id_read = " + idRead + ", id_write = " + idWrite +
                              " where tabela = 'SIN_LOG'");
}

std::int64_t SinhroOkruzenje::IdRead() {
    // stoll throws when there is no 'SIN_LOG' row ("") or its id_read is NULL ("<null>").
    return std::stoll(Vrednost(*vezaLokalna_, "select id_read from sin_tbl where tabela = 'SIN_LOG'"));
}

void SinhroOkruzenje::UkljuciDebug() const { shop_.DebugMarker(true); }

std::vector<std::string> SinhroOkruzenje::LinijeSa(const std::string& tekst) const { return shop_.Log().Containing(tekst); }

}  // namespace sinhro_test
