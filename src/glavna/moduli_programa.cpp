/*
 * Implements the window's module interface over the program's global data modules and free
 * functions. Most methods forward one call. CitajPodesavanja, PazarStart and the counts have logic
 * of their own: they open or reopen parameterised datasets and read fields. Methods that use
 * dmKopi or dm_slanje_prodajeAPI keep the object returned by Zakljucaj alive in a local, so it
 * stays held until the method returns.
 */
#include "glavna/moduli_programa.h"

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/kopi/dm_kopi.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "datamodules/slanje_veresije/dm_slanje_veresije.h"
#include "db/dataset.h"
#include "glavna/odrzavanje_zeca.h"
#include "paketi/zec/drelmo_zec.h"
#include "platform/exception.h"
#include "services/helper.h"
#include "services/logging.h"
#include "services/logging_level.h"
#include "sinhro/kopiranje_novcano.h"

namespace {

// "* " 44 times, the lead of the daily sales step's lines.
std::string Zvezdice() {
    std::string zvezdice;
    for (int i = 0; i < 44; ++i) zvezdice += "* ";
    return zvezdice;
}

}  // namespace

PodesavanjaProdavnice ModuliPrograma::CitajPodesavanja() {
    TDataModule1& dm = *DataModule1;
    // Datasets already active are not reopened, so their current row is the one read below.
    for (db::DataSet* skup : {&dm.cdsSystem, &dm.cdsfis, &dm.cdsHost, &dm.cdsSYSTEM_MP})
        if (!skup->Active()) skup->Open();
    PodesavanjaProdavnice p;
    // These two calls run only after the four datasets are open.
    p.staraSinhronizacija = dm.ProveraStareSinhronizacije();
    p.sifraMagacina = dm.DefaultniMagacin();
    p.idBaze = dm.cdsSYSTEM_MP.FieldByName("IDBAZE").AsInteger();
    p.godina = dm.cdsSystem.FieldByName("GODINA").AsInteger();
    p.autoSinhro = dm.cdsfis.FieldByName("auto_sinhro").AsInteger();
    p.defMpMg = dm.cdsfis.FieldByName("def_mp_mg").AsInteger();
    p.nazivFirme = dm.cdsHost.FieldByName("naziv_firme").AsString();
    p.periodSlanja = dm.cdsfis.FieldByName("PERIOD_SLANJA_PODATAKA").AsString();
    p.autoSinhroTekst = dm.cdsfis.FieldByName("auto_sinhro").AsString();
    // The two database names come from the connections' parameters, not from any dataset.
    p.sinhroBaza = Konekcije->sqlSinhro.Param("Database");
    p.lokalnaBaza = Konekcije->SCL.Param("Database");
    return p;
}

bool ModuliPrograma::NovaSinhro(ProgressBar* cxPB) { return DM_PROVERA_BAZE->NovaSinhro(cxPB); }

bool ModuliPrograma::KopiranjeNovcanoMPfiskAPI(ProgressBar* cxPB, bool obrisani) {
    // The global qualifier is needed: the unqualified name would resolve to this member and
    // recurse.
    return ::KopiranjeNovcanoMPfiskAPI(true, 10, cxPB, obrisani);
}
// The batches sent before are settled first; then the next unsent day of one warehouse
// goes (the day list offers at most one). A day refused before its batch opened holds
// back no other: the run goes on to the next day in the list's order. An error that the
// upload lets out ends the step with the step's own line (TGlavnaForma::PazarStart),
// except the abort of a shop without a warehouse, which has written its line already.
void ModuliPrograma::PazarStart() {
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    // The guard covers the check, every reopen of the day list and each PosaljiDan.
    const auto modul = m.Zakljucaj();
    // When the earlier batches are not settled, no day is sent.
    if (!m.ProveriProdaju()) return;
    db::DataSet& dani = m.cdsRazuniZaSlanje;
    // Read once, so every pass below queries with the same day parameter.
    const int danZaSlanje = m.DanZaSlanje();
    // The count of days refused so far is passed as preskoci. For example, after two refusals the
    // third pass opens the list with preskoci 2.
    for (int odbijenih = 0;; ++odbijenih) {
        dani.Close();
        dani.ParamByName("dan").SetAsInteger(danZaSlanje);
        dani.ParamByName("preskoci").SetAsInteger(odbijenih);
        dani.Open();
        dani.First();
        // Only the first pass logs the total, so the line is not repeated after each refusal.
        if (odbijenih == 0)
            Loguj(" " + Zvezdice() + "Ukupno neposlato dana: " + std::to_string(dani.RecordCount()), Info);
        // An empty list ends the run, on the first pass or after the last refused day.
        if (dani.Eof()) return;
        Loguj(Zvezdice() + "Pocetak slanja za dan: " + dani.FieldByName("datumdpo").AsString(), Info);
        try {
            // Any outcome other than Odbijen ends the run, so each call sends at most one accepted
            // day.
            if (m.PosaljiDan(dani.FieldByName("sifra_magacina").AsInteger(), dani.FieldByName("DATUMDPO").AsDateTime()) !=
                Tdm_slanje_prodajeAPI::IshodDana::Odbijen)
                return;
        } catch (const platform::Abort&) {
            // Only Abort is caught. Every other exception leaves to the caller.
            return;
        }
    }
}
void ModuliPrograma::ProlazVeresije(int poslato) { DMslanjeVeresije->ProlazVeresije(poslato); }
bool ModuliPrograma::ZecPokrenut() { return ::ZecPokrenut(); }
void ModuliPrograma::PokreniDrelmo() {
    // Registered before the client starts, so the executor factory is in place before any
    // maintenance request can arrive.
    PostaviOdrzavanjeZeca();
    ::PokreniDrelmo();
}
void ModuliPrograma::ZaustaviPrijemZahteva() { ::ZaustaviPrijemDrelmo(); }

bool ModuliPrograma::SacekajZahteve(std::chrono::steady_clock::time_point rok) { return ::SacekajObraduDrelmo(rok); }

void ModuliPrograma::ZaustaviDrelmo() { ::ZaustaviDrelmo(); }

std::pair<platform::DateTime, bool> ModuliPrograma::ZadnjiUpisStanja() {
    // The time and the flag are two separate atomic loads.
    return {DM_PROVERA_BAZE->VremeUpisa.load(), DM_PROVERA_BAZE->UpisUspesan.load()};
}

std::map<std::string, std::string> ModuliPrograma::Stanje() { return DM_PROVERA_BAZE->Stanje(); }

std::optional<int> ModuliPrograma::BrojDanaZaSlanje() {
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    const auto modul = m.Zakljucaj();
    // This uses the Total dataset, not the one PazarStart walks. It is closed after counting, so
    // it is not left open between refreshes.
    db::DataSet& dani = m.cdsRazuniZaSlanjeTotal;
    dani.Close();
    dani.ParamByName("dan").SetAsInteger(m.DanZaSlanje());
    dani.Open();
    const int broj = dani.RecordCount();
    dani.Close();
    // Always has a value in this build.
    return broj;
}

std::optional<std::pair<int, int>> ModuliPrograma::BrojVeresije() {
    // Two separate queries: 0 selects the unsent rows, -1 the failed ones.
    const int neposlate = DMslanjeVeresije->BrojNaCekanju(0);
    return std::make_pair(neposlate, DMslanjeVeresije->BrojNaCekanju(-1));
}

std::optional<std::pair<int, platform::DateTime>> ModuliPrograma::BrojNeprenetih() {
    const auto modul = dmKopi->Zakljucaj();
    const int broj = dmKopi->BrojNeprenetih(false);
    // The date is read after the count and under the same guard.
    return std::make_pair(broj, dmKopi->DatumNajstarijeg.load());
}

PrekidaciPoslova ModuliPrograma::CitajPrekidace() { return TDataModule1::CitajPrekidace(); }

int ModuliPrograma::BrojProblematicnihRacuna() { return TDataModule1::BrojProblematicnihRacuna(); }

void ModuliPrograma::CitajStatistikuBaze(int& razlika, int& velicina, int& attachmenti) {
    DM_PROVERA_BAZE->CitajStatistikuBaze(razlika, velicina, attachmenti);
}

int ModuliPrograma::IzbrojAttachmente(const std::string& program) {
    db::Statement& upit = Konekcije->sdsIzbrojAttachmente;
    // Closed first, so a statement left open by an earlier call is reopened with the new
    // parameter.
    upit.Close();
    upit.ParamByName("prog").SetAsString(program);
    upit.Open();
    // The count is the first column of the result.
    const int broj = upit.Field(0).AsInteger();
    upit.Close();
    return broj;
}

void ModuliPrograma::ObrisiAttachmente(const std::string& program) { Konekcije->ObrisiNeaktivneAttachmente(program); }
