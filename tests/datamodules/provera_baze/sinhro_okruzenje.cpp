#include "datamodules/provera_baze/sinhro_okruzenje.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "datamodules/konekcije/konekcije.h"
#include "db/statement.h"
#include "platform/date_time.h"
#include "services/globalne_vrednosti.h"
#include "services/log_worker.h"
#include "services/procesne_vrednosti.h"
#include "support/fixture_connection.h"
#include "support/services.h"

namespace sinhro_test {
namespace {

std::unique_ptr<db::Connection> Veza(const test_support::FixtureDatabase& baza) {
    return std::make_unique<db::Connection>(test_support::ConnectionParamsFor(baza));
}

void CekajArhiviranje() {
    // An archiving that a new daily file started still reads the log folder.
    const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (TLogWorker::ArhiviranjeUToku() && std::chrono::steady_clock::now() < rok)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

SinhroOkruzenje::SinhroOkruzenje(const std::string& logNivo)
    : logNivo_(logNivo),
      logFolder_("KOLVIRA_LOG_FOLDER", instalacija_.Tekuci().File("Log")),
      lokalna_({"baza2006"}),
      sinhro_({"sinhro"}),
      centralna_({"bat_2006"}),
      vezaLokalna_(Veza(lokalna_)),
      vezaSinhro_(Veza(sinhro_)) {
    PostaviDirektne("baza2006", "sinhro");
    dbx_ = {{"baza2006", DatabaseZa(lokalna_)}, {"sinhro", DatabaseZa(sinhro_)}, {"bat_2006", DatabaseZa(centralna_)}};
    PisiDbx();
    PostaviProcesneVrednosti(Folder() + "/pKolvira", Folder());
    START_DIR.Postavi(Folder());
    TLogWorker::UnistiInstancu();
}

SinhroOkruzenje::~SinhroOkruzenje() {
    UkloniModule();
    CekajArhiviranje();
    TLogWorker::UnistiInstancu();
    vezaLokalna_->Close();
    vezaSinhro_->Close();
}

std::string SinhroOkruzenje::DatabaseZa(const test_support::FixtureDatabase& baza) const {
    return "localhost/" + test_support::Services().fbPort + ":" + baza.Path();
}

void SinhroOkruzenje::PostaviDbx(const std::string& naziv, const std::string& database) {
    dbx_[naziv] = database;
    PisiDbx();
}

void SinhroOkruzenje::PisiDbx() const {
    const auto& servisi = test_support::Services();
    std::string ini;
    for (const auto& [naziv, database] : dbx_) ini += test_services::DbxUnos(naziv, database, servisi.fbUser, servisi.fbPassword);
    instalacija_.UpisiDbx(ini);
}

void SinhroOkruzenje::PostaviDirektne(const std::string& dbKonekcija, const std::string& dbKonekcijaUdaljena) {
    dbKonekcija_ = dbKonekcija;
    dbKonekcijaUdaljena_ = dbKonekcijaUdaljena;
    PisiKonfig();
}

void SinhroOkruzenje::PostaviUdaljeno(const std::string& host, const std::string& port) {
    udaljeno_ = R"("sinhroApi": ")" + host + R"(", "sinhroApiPort": ")" + port + R"(")";
    PisiKonfig();
}

void SinhroOkruzenje::PisiKonfig() const {
    instalacija_.UpisiKonfig("{" + (udaljeno_.empty() ? std::string() : R"("udaljeno": {)" + udaljeno_ + "}, ") +
                             R"("FB": {"dbKonekcija": ")" + dbKonekcija_ + R"(", "dbKonekcijaUdaljena": ")" +
                             dbKonekcijaUdaljena_ + R"("}, "konfiguracija": {"logNivo": ")" + logNivo_ + R"("}})");
}

void SinhroOkruzenje::NapraviModule() {
    DataModule1 = std::make_unique<TDataModule1>(VlasnikModula::Aplikacija);
    Konekcije = std::make_unique<TKonekcije>(VlasnikModula::Aplikacija);
    DM_PROVERA_BAZE = std::make_unique<TDM_PROVERA_BAZE>(VlasnikModula::Aplikacija);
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
    return kolona.empty() ? std::string() : kolona.front();
}

void SinhroOkruzenje::DodajULog(const std::vector<Iskaz>& iskazi) {
    db::Statement unos(*vezaSinhro_,
                       "INSERT INTO SIN_LOG (ID, SQL, \"USER\", TS, URADJENO, DATUM, TABELA, IDBAZE) "
                       "VALUES (:ID, :SQL, 'SYSDBA', CURRENT_TIMESTAMP, 0, :DATUM, :TABELA, 12)");
    std::vector<db::Params> redovi;
    const platform::DateTime juce(platform::DateTime::Now().Days() - 1);
    for (const Iskaz& iskaz : iskazi) {
        db::Params red;
        red.Set("ID", db::Value::Integer(iskaz.id));
        red.Set("SQL", db::Value::Text(iskaz.sql));
        red.Set("DATUM", db::Value::Timestamp(juce));
        red.Set("TABELA", iskaz.tabela.empty() ? db::Value() : db::Value::Text(iskaz.tabela));
        redovi.push_back(std::move(red));
    }
    unos.ExecuteArray(redovi);
}

void SinhroOkruzenje::PostaviPozicije(const std::string& idRead, const std::string& idWrite) {
    Izvrsi(*vezaLokalna_, "update sin_tbl set id_read = " + idRead + ", id_write = " + idWrite +
                              " where tabela = 'SIN_LOG'");
}

std::int64_t SinhroOkruzenje::IdRead() {
    return std::stoll(Vrednost(*vezaLokalna_, "select id_read from sin_tbl where tabela = 'SIN_LOG'"));
}

void SinhroOkruzenje::UkljuciDebug() const { instalacija_.Tekuci().Write("debug.txt", ""); }

std::vector<std::string> SinhroOkruzenje::LinijeLoga() const {
    const std::string fajl = instalacija_.Tekuci().File(
        "Log/pKolvira " + platform::FormatDateTime("dd-mm-yyyy", platform::DateTime::Now()) + ".log");
    std::ifstream ulaz(fajl, std::ios::binary);
    std::vector<std::string> linije;
    for (std::string linija; std::getline(ulaz, linija);) linije.push_back(linija);
    return linije;
}

std::vector<std::string> SinhroOkruzenje::LinijeSa(const std::string& tekst) const {
    std::vector<std::string> nadjene;
    for (const std::string& linija : LinijeLoga())
        if (linija.find(tekst) != std::string::npos) nadjene.push_back(linija);
    return nadjene;
}

}  // namespace sinhro_test
