// Creating the sales upload module: its datasets, the values its creation handler reads
// once, and the handlers of its datasets.
#include "datamodules/slanje_prodaje/slanje_prodaje.h"

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/skupovi_modula.h"
#include "datamodules/slanje_prodaje/slanje_prodaje_sql.h"
#include "datamodules/zapis.h"
#include "platform/exception.h"
#include "services/globalne_vrednosti.h"
#include "services/logovanje_gresaka.h"

// Empty until the program entry creates the instance.
std::unique_ptr<Tdm_slanje_prodajeAPI> dm_slanje_prodajeAPI;

namespace {

// DataModule1 is checked as well because the creation handler reads its datasets. A throw here
// happens inside the member initialisers, so the already built helper and modules are destroyed
// and no dataset has been registered yet.
TKonekcije& GlobalneKonekcije() {
    if (!Konekcije || !DataModule1) throw platform::Exception("Tdm_slanje_prodajeAPI: moduli baza ne postoje");
    return *Konekcije;
}

// The local database's connection. Every dataset but cdsDrugaProvera is built on it.
db::Connection& Lokalna() { return GlobalneKonekcije().LC.Connection(); }

}  // namespace

Tdm_slanje_prodajeAPI::Tdm_slanje_prodajeAPI(VlasnikModula vlasnik)
    : Helper(std::make_unique<THelper>()),
      Osnovni(std::make_unique<TDM_osnovni>(VlasnikModula::Kreator)),
      Daljinska(std::make_unique<TDMDaljinska>(VlasnikModula::Kreator)),
      cdsNeSalje(Lokalna(), "cdsNeSalje"),
      cdsMg(Lokalna(), "cdsMg"),
      cdsZaPrenos(Lokalna(), "cdsZaPrenos"),
      cdsProizvedi(Lokalna(), "cdsProizvedi"),
      cdsNovcano(Lokalna(), "cdsNovcano"),
      cdsPromene(Lokalna(), "cdsPromene"),
      cdsRazuniZaSlanje(Lokalna(), "cdsRazuniZaSlanje"),
      cdsSifreZaTLokaciju(Lokalna(), "cdsSifreZaTLokaciju"),
      cdsPotvrde(Lokalna(), "cdsPotvrde"),
      cdsRazuniZaSlanjeTotal(Lokalna(), "cdsRazuniZaSlanjeTotal"),
      cdsGreske(Lokalna(), "cdsGreske"),
      cdsPokusaji(Lokalna(), "cdsPokusaji"),
      cdsPoslatiRacuni(Lokalna(), "cdsPoslatiRacuni"),
      cdsVraceniDani(Lokalna(), "cdsVraceniDani"),
      cdsRacuniPaketa(Lokalna(), "cdsRacuniPaketa"),
      cdsRanijiPaketi(Lokalna(), "cdsRanijiPaketi"),
      sqlPoslatoStavke(Lokalna(), slanje_prodaje_sql::kPoslatoStavke),
      sqlPoslatoZaglavlje(Lokalna(), slanje_prodaje_sql::kPoslatoZaglavlje),
      cdsDrugaProvera(GlobalneKonekcije().SC.Connection(), "cdsDrugaProvera"),
      vlasnik_(vlasnik) {
    namespace sql = slanje_prodaje_sql;
    // Each dataset is registered with its SQL text. The std::string texts are namespace-scope
    // inline constants, so their c_str() pointers stay valid for the whole program.
    PripremiSkupove(this, "dm_slanje_prodajeAPI", vlasnik_, {},
                    {{cdsNeSalje, sql::kNeSalje},
                     {cdsMg, sql::kMg},
                     {cdsZaPrenos, sql::kZaPrenos},
                     {cdsProizvedi, sql::kProizvedi},
                     {cdsNovcano, sql::kNovcano},
                     {cdsPromene, sql::kPromene},
                     {cdsRazuniZaSlanje, sql::kRazuniZaSlanje.c_str()},
                     {cdsSifreZaTLokaciju, sql::kSifreZaTLokaciju},
                     {cdsPotvrde, sql::kPotvrde},
                     {cdsRazuniZaSlanjeTotal, sql::kRazuniZaSlanjeTotal.c_str()},
                     {cdsGreske, sql::kGreske},
                     {cdsPokusaji, sql::kPokusaji},
                     {cdsPoslatiRacuni, sql::kPoslatiRacuni},
                     {cdsVraceniDani, sql::kVraceniDani.c_str()},
                     {cdsRacuniPaketa, sql::kRacuniPaketa},
                     {cdsRanijiPaketi, sql::kRanijiPaketi.c_str()},
                     {cdsDrugaProvera, sql::kDrugaProvera}});
    // The confirmation writes its outcome back by the batch's GUID alone.
    cdsPotvrde.SetTableName("FISKALNA_DNEVNIK_SLANJA");
    // Keyed by GUID alone, the confirmation's apply finds its row whatever GRESKA the row now
    // holds.
    cdsPotvrde.SetKeyFields({"GUID_SLANJA"});
    cdsGreske.SetTableName("FISKALNA_DNEVNIK_SLANJA");
    // With GRESKA in the key, the failed-batch apply matches a row only while GRESKA still has the
    // value read. A row whose state changed meanwhile raises the reconcile error handled below.
    cdsGreske.SetKeyFields({"GUID_SLANJA", "GRESKA"});
    // The day choice skips no day unless a run says otherwise.
    cdsRazuniZaSlanje.ParamByName("preskoci").SetAsInteger(0);
    // The handlers are bound before the creation handler opens any of this module's datasets.
    PoveziDogadjaje();
    try {
        DataModuleCreate();
    } catch (...) {
        // A throwing constructor runs no destructor, so the registration is undone here before the
        // error goes on.
        OdjaviSkupove(this, vlasnik_);
        throw;
    }
}

// Undoes the registration; the members are destroyed afterwards.
Tdm_slanje_prodajeAPI::~Tdm_slanje_prodajeAPI() { OdjaviSkupove(this, vlasnik_); }

int Tdm_slanje_prodajeAPI::DanZaSlanje() {
    db::DataSet& fiskal = DataModule1->cdsfis;
    if (!fiskal.Active()) fiskal.Open();
    // The comparison is strict: a sending hour of 20.5 gives 1, and exactly 20 gives 0.
    return Iznos::Iz(fiskal.FieldByName("VREME_SLANJA").GetValue()) > Iznos::Celih(20) ? 1 : 0;
}

// Its errors end the creation: without the document codes and payment types no
// receipt could be sent right.
void Tdm_slanje_prodajeAPI::DataModuleCreate() {
    db::DataSet& fiskal = DataModule1->cdsfis;
    if (!fiskal.Active()) fiskal.Open();
    db::DataSet& radnik = DataModule1->cdsR;
    // The worker dataset gets SR -1 only when this module opens it. An already open one keeps its
    // own parameter and row.
    if (!radnik.Active()) {
        radnik.ParamByName("SR").SetAsInteger(-1);
        radnik.Open();
    }
    // These three document codes come from the fiscal settings row the dataset stands on.
    SifraDokPrijemPr = fiskal.FieldByName("SIFRA_DOK_PRIJEM_PR").AsInteger();
    SifraDokPrijemMp = fiskal.FieldByName("SIFRA_DOK_PRIJEM_MP").AsInteger();
    SifraDokPrijemSir = fiskal.FieldByName("SIFRA_DOK_PRIJEM_SIR").AsInteger();
    cdsMg.Close();
    // cdsMg is read for the start-up warehouse SIFRA_MAGACINA. A run reads it again for the day's
    // warehouse.
    cdsMg.ParamByName("SM").SetAsInteger(SIFRA_MAGACINA);
    cdsMg.Open();

    db::DataSet& tipovi = Osnovni->cdsTipPlacanja;
    if (!tipovi.Active()) tipovi.Open();
    // Each filter is paired with the member it fills. With filtering on, each pass reads
    // IDPLACANJA of the row that filter leaves. Only the BENEFIT and VAUCER names match in any
    // letter case.
    const struct {
        const char* filter;
        int Tdm_slanje_prodajeAPI::*id;
    } placanja[] = {
        {"naziv='Cekovi'", &Tdm_slanje_prodajeAPI::IdCekovi},
        {"naziv='Kartica'", &Tdm_slanje_prodajeAPI::IdKartica},
        {"naziv='Virmanski'", &Tdm_slanje_prodajeAPI::IdVirmanski},
        {"UPPER(naziv)='BENEFIT'", &Tdm_slanje_prodajeAPI::IdBenefit},
        {"UPPER(naziv)='VAUCER'", &Tdm_slanje_prodajeAPI::IdVaucer},
        {"naziv='Gotovina'", &Tdm_slanje_prodajeAPI::IdGotovina},
        {"naziv='Virman participacija'", &Tdm_slanje_prodajeAPI::IdVirmanParticipacija},
    };
    tipovi.SetFiltered(true);
    for (const auto& p : placanja) {
        tipovi.SetFilter(p.filter);
        // Writes through the pointer to member, so one loop fills all seven ids.
        this->*p.id = tipovi.FieldByName("IDPLACANJA").AsInteger();
    }
}

void Tdm_slanje_prodajeAPI::PoveziDogadjaje() {
    cdsNovcano.afterScroll = [this](db::DataSet& skup) { cdsNovcanoAfterScroll(skup); };
    cdsProizvedi.afterScroll = [this](db::DataSet& skup) {
        // Keeps SifraRobeProizvedi in step with whichever production row the cursor stands on.
        SifraRobeProizvedi = skup.FieldByName("SIFRA_ROBE").AsInteger();
    };
    cdsNovcano.onPostError = [](db::DataSet& skup, const platform::Exception& greska) {
        LogujGreskuObjekta(skup, greska, "Tdm_slanje_prodaje::cdsNovcanoPostError(");
    };
    cdsPromene.onPostError = [](db::DataSet& skup, const platform::Exception& greska) {
        LogujGreskuObjekta(skup, greska, "Tdm_slanje_prodaje   Greska Tdm_slanje_prodaje::cdsPromenePostError(");
    };
    const struct {
        db::DataSet* skup;
        const char* naslov;
    } usaglasavanja[] = {
        {&cdsNovcano, "Tdm_slanje_prodaje DRELMO_Preuzimanje_JQ "},
        {&cdsPromene, "Tdm_slanje_prodaje DRELMO_Preuzimanje_JQ "},
        {&cdsProizvedi, " DRELMO_Preuzimanje_JQ "},
    };
    for (const auto& u : usaglasavanja) {
        // The title is copied into a string captured by value, so each handler keeps its own after
        // the loop ends.
        const std::string naslov = u.naslov;
        u.skup->onReconcileError = [naslov](db::DataSet& skup, const platform::DatabaseError& greska,
                                            db::UpdateKind vrsta) { LogujGreskuDataSeta(skup, greska, vrsta, naslov); };
    }
    // A batch's row in the sending log that the apply did not find (its state changed
    // meanwhile) is named; the apply then writes nothing of that pass.
    for (db::DataSet* dnevnik : {&cdsPotvrde, &cdsGreske}) {
        // The kind of update is ignored. The line names the dataset and the GUID of the row that
        // failed.
        dnevnik->onReconcileError = [](db::DataSet& skup, const platform::DatabaseError& greska, db::UpdateKind) {
            Loguj("Tdm_slanje_prodaje " + skup.Name() + ": nije upisano stanje za GUID: " +
                       skup.FieldByName("GUID_SLANJA").AsString() + " " + greska.Message(),
                   Critical);
        };
    }
}

// Loads the items of the receipt the list stands on. A shop without a warehouse code
// cannot send: the warning goes to the log (this runs on a worker, where no window may
// open) and the silent abort ends the upload.
void Tdm_slanje_prodajeAPI::cdsNovcanoAfterScroll(db::DataSet& skup) {
    // An inactive or empty receipt list loads no items, so an empty day's list passes quietly.
    if (!skup.Active() || skup.IsEmpty()) return;
    // The shop's start-up warehouse is checked here, not the receipt's; the receipt's own
    // warehouse goes in as SM below.
    TekuciMagacin = SIFRA_MAGACINA;
    if (TekuciMagacin == 0) {
        Loguj("Proverite da li je definisan magacin!", Critical);
        // The abort leaves the handler, so the call that moved the cursor, such as Open or Next,
        // throws it.
        throw platform::Abort();
    }
    // Closed first so that the parameters set below take effect on the next Open.
    cdsPromene.Close();
    const auto ceo = [&](const char* parametar, const char* polje) {
        cdsPromene.ParamByName(parametar).SetAsInteger(skup.FieldByName(polje).AsInteger());
    };
    // A NULL field clears the parameter, so the procedure receives NULL rather than 0. NAP below
    // follows the same rule.
    const auto ceoIliNull = [&](const char* parametar, const char* polje) {
        const db::Field f = skup.FieldByName(polje);
        if (f.IsNull()) cdsPromene.ParamByName(parametar).Clear();
        else cdsPromene.ParamByName(parametar).SetAsInteger(f.AsInteger());
    };
    ceo("BROJ", "BROJ_RACUNA");
    ceo("SK", "SIFRA_KOMITENTA");
    ceo("SM", "SIFRA_MAGACINA");
    // Both dates are passed as dates only, so any time part of the receipt's fields is dropped.
    cdsPromene.ParamByName("DATUMDPO").SetAsDate(skup.FieldByName("DATUM").AsDateTime());
    cdsPromene.ParamByName("DATUM_VALUTE").SetAsDate(skup.FieldByName("DATUM_VALUTE").AsDateTime());
    ceo("SD", "SIFRA_DOKUMENTA");
    ceo("LAGER", "VODI_SE_LAGER");
    ceo("BID", "BID");
    ceoIliNull("SK2", "SIFRA_KOMITENTA2");
    const db::Field napomena = skup.FieldByName("NAPOMENA");
    if (napomena.IsNull()) cdsPromene.ParamByName("NAP").Clear();
    else cdsPromene.ParamByName("NAP").SetAsString(napomena.AsString());
    ceoIliNull("IDMI", "ID_MESTO_ISP");
    ceoIliNull("BR_RATA", "BROJ_RATA");
    // Any exception from this call is caught, not only a missing IDZ field, and the parameter is
    // then left NULL.
    try {
        ceo("IDZ", "IDZ");
    } catch (...) {
        // A receipt list without IDZ loads its items by the other values.
        cdsPromene.ParamByName("IDZ").Clear();
    }
    // All thirteen parameters of JQ_RACUNI_STAVKEN are set by now, each from the current receipt
    // or cleared.
    cdsPromene.Open();
}
