/*
 * Sets up a shop of test databases with the chosen log level written into its configuration, and
 * holds two attachments, one to the local and one to the replication database. Small statement and
 * query helpers work over either attachment. DodajULog stages server log rows, and PostaviPozicije
 * and IdRead set and read the local SIN_LOG positions in sin_tbl.
 */
#include "support/datamodules/sinhro_okruzenje.h"

#include "db/statement.h"
#include "platform/date_time.h"
#include "support/datamodules/moduli.h"

namespace sinhro_test {

SinhroOkruzenje::SinhroOkruzenje(const std::string& logNivo, bool centralniServis)
    : shop({.centralService = centralniServis}),
      vezaLokalna_(test_support::Shop::Connect(shop.Local())),
      vezaSinhro_(test_support::Shop::Connect(shop.Replication())) {
    // The level reaches the program only through the written configuration file, so WriteConfig
    // must follow Set.
    shop.Config().Set("konfiguracija", "logNivo", logNivo);
    shop.WriteConfig();
}

SinhroOkruzenje::~SinhroOkruzenje() {
    UkloniModule();
    vezaLokalna_->Close();
    vezaSinhro_->Close();
}

void SinhroOkruzenje::NapraviModule() { test_moduli::NapraviGlobalneModule(VlasnikModula::Aplikacija); }

void SinhroOkruzenje::UkloniModule() { test_moduli::UkloniGlobalneModule(); }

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
    // No rows and a first value that is itself empty both give "".
    return kolona.empty() ? std::string() : kolona.front();
}

void SinhroOkruzenje::DodajULog(const std::vector<Iskaz>& iskazi) {
    db::Statement unos(*vezaSinhro_,
                       "INSERT INTO SIN_LOG (ID, SQL, \"USER\", TS, URADJENO, DATUM, TABELA, IDBAZE) "
                       "VALUES (:ID, :SQL, 'SYSDBA', CURRENT_TIMESTAMP, 0, :DATUM, :TABELA, 12)");
    std::vector<db::Params> redovi;
    // Every staged row gets this same DATUM, one day back from now.
    const platform::DateTime juce(platform::DateTime::Now().Days() - 1);
    for (const Iskaz& iskaz : iskazi) {
        db::Params red;
        red.Set("ID", db::Value::Integer(iskaz.id));
        red.Set("SQL", db::Value::Text(iskaz.sql));
        red.Set("DATUM", db::Value::Timestamp(juce));
        red.Set("TABELA", iskaz.tabela.empty() ? db::Value() : db::Value::Text(iskaz.tabela));
        redovi.push_back(std::move(red));
    }
    // All rows go through one array execution on the replication attachment.
    unos.ExecuteArray(redovi);
}

void SinhroOkruzenje::PostaviPozicije(const std::string& idRead, const std::string& idWrite) {
    // The arguments are pasted in as SQL text, e.g. "0" and "5" give "set id_read = 0, id_write =
    // 5".
    Izvrsi(*vezaLokalna_, "update sin_tbl set id_read = " + idRead + ", id_write = " + idWrite +
                              " where tabela = 'SIN_LOG'");
}

std::int64_t SinhroOkruzenje::IdRead() {
    // stoll throws when no SIN_LOG row exists, since Vrednost then returns "".
    return std::stoll(Vrednost(*vezaLokalna_, "select id_read from sin_tbl where tabela = 'SIN_LOG'"));
}

}  // namespace sinhro_test
