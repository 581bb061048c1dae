// Creating the row-buffer module and the handlers of its buffers.
#include "datamodules/daljinska/daljinska.h"

#include <string>

#include "datamodules/daljinska/daljinska_polja.h"
#include "datamodules/daljinska/daljinska_sql.h"
#include "datamodules/data_module1/data_module1.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/skupovi_modula.h"
#include "datamodules/zapis.h"
#include "platform/exception.h"
#include "services/logovanje_gresaka.h"

// Destroying the module held here runs the destructor below, which deregisters its sets.
std::unique_ptr<TDMDaljinska> DMDaljinska;

namespace {

// Returns the connection of the global Konekcije's SC, on which the header and item generators
// run. It throws when Konekcije is null, so the constructor fails before its body runs.
db::Connection& CentralnaKonekcija() {
    if (!Konekcije) throw platform::Exception("TDMDaljinska: modul konekcija ne postoji");
    return Konekcije->SC.Connection();
}

}  // namespace

// Members are built in declaration order, and SQLConnection1 is declared first, so its
// Connection() exists when the seven datasets and the two local generators bind to it. If
// CentralnaKonekcija throws, the members already built are destroyed.
TDMDaljinska::TDMDaljinska(VlasnikModula vlasnik)
    : SQLConnection1("baza2006"),
      cdsNovcano(SQLConnection1.Connection(), "cdsNovcano"),
      cdsPromene(SQLConnection1.Connection(), "cdsPromene"),
      cdsPlacanje(SQLConnection1.Connection(), "cdsPlacanje"),
      cdsNovNap(SQLConnection1.Connection(), "cdsNovNap"),
      cdsPromenaSarza(SQLConnection1.Connection(), "cdsPromenaSarza"),
      cdsKomitent(SQLConnection1.Connection(), "cdsKomitent"),
      cdsLokacijaSarza(SQLConnection1.Connection(), "cdsLokacijaSarza"),
      spNovcano(CentralnaKonekcija(), daljinska_sql::kNovcanoId),
      spPromene(CentralnaKonekcija(), daljinska_sql::kPromeneId),
      spPlacanje(SQLConnection1.Connection(), daljinska_sql::kPlacanjeId),
      spPromenaSarza(SQLConnection1.Connection(), daljinska_sql::kPromenaSarzaId),
      vlasnik_(vlasnik) {
    try {
        // Connected when a buffer first needs it, with the entry as it stands then.
        SQLConnection1.LoadParams();
    } catch (const platform::Exception&) {
        // Without the entry the parameters stay empty, and connecting reports why.
    }
    // These two buffers get no statement below (nullptr), so their columns come only from these
    // declarations.
    cdsNovcano.SetFieldDefs(PoljaZaglavlja());
    cdsPlacanje.SetFieldDefs(PoljaPlacanja());
    // Registers the seven sets under "DMDaljinska" for vlasnik_. The destructor undoes this with
    // OdjaviSkupove for the same owner.
    PripremiSkupove(this, "DMDaljinska", vlasnik_, {&SQLConnection1.Connection()},
                    {{cdsNovcano, nullptr},
                     {cdsPromene, daljinska_sql::kPromene},
                     {cdsPlacanje, nullptr},
                     {cdsNovNap, daljinska_sql::kNovNap},
                     {cdsPromenaSarza, daljinska_sql::kPromenaSarza},
                     {cdsKomitent, daljinska_sql::kKomitent},
                     {cdsLokacijaSarza, daljinska_sql::kLokacijaSarza}});
    // Read for every receipt and item of a day: read-only transactions, which end
    // without a write to the database file.
    cdsKomitent.SetReadOnly(true);
    cdsLokacijaSarza.SetReadOnly(true);
    PoveziDogadjaje();
}

// After this body the members go in reverse declaration order. Kljucevi goes first and ends its
// group while the generator statements and SQLConnection1 still exist.
TDMDaljinska::~TDMDaljinska() { OdjaviSkupove(this, vlasnik_); }

// cdsKomitent and cdsLokacijaSarza keep their rows, and an inactive buffer is skipped.
void TDMDaljinska::IsprazniBafere() {
    for (db::DataSet* bafer : {&cdsNovcano, &cdsPromene, &cdsPlacanje, &cdsNovNap, &cdsPromenaSarza})
        if (bafer->Active()) bafer->EmptyDataSet();
}

void TDMDaljinska::PoveziDogadjaje() {
    // The header key comes from the central generator and is kept in IdNovcano, which each later
    // item row copies. IdNovcano changes only when the draw succeeds; a failure goes only to the
    // debug log, and the row stays without IDNOVCANO.
    cdsNovcano.onNewRecord = [this](db::DataSet& red) {
        try {
            IdNovcano = Kljucevi.Izvuci(spNovcano, "ID");
            red.FieldByName("IDNOVCANO").SetAsInteger(IdNovcano);
        } catch (const platform::Exception& e) {
            UpisiDebugLog("Greska prilikom kreiranja stavke: " + e.Message());
        }
    };
    // Fields are set in order until one fails, so a failed key draw leaves all three empty. The
    // error is logged as Critical and does not reach the caller.
    cdsPromene.onNewRecord = [this](db::DataSet& red) {
        try {
            red.FieldByName("idpromene").SetAsInteger(Kljucevi.Izvuci(spPromene, "IDP"));
            red.FieldByName("magacin1").SetAsInteger(cdsNovcano.FieldByName("sifra_magacina").AsInteger());
            red.FieldByName("idnovcano").SetAsInteger(IdNovcano);
        } catch (const platform::Exception& e) {
            Loguj("Greska prilikom kreiranja zaglavlja: " + e.Message(), Critical);
        }
    };
    // There is no catch here: a failed draw propagates to whoever appended the row, after
    // idnovcano has already been copied from the current header.
    cdsPlacanje.onNewRecord = [this](db::DataSet& red) {
        red.FieldByName("idnovcano").SetAsInteger(cdsNovcano.FieldByName("idnovcano").AsInteger());
        red.FieldByName("id").SetAsInteger(Kljucevi.Izvuci(spPlacanje, "id"));
    };
    // Links the movement to the current item and header rows and zeroes both quantities. A missing
    // DataModule1 throws only after the key has been drawn.
    cdsPromenaSarza.onNewRecord = [this](db::DataSet& red) {
        red.FieldByName("id").SetAsInteger(Kljucevi.Izvuci(spPromenaSarza, "id"));
        red.FieldByName("idpromene").SetAsInteger(cdsPromene.FieldByName("idpromene").AsInteger());
        red.FieldByName("idnovcano").SetAsInteger(cdsPromene.FieldByName("idnovcano").AsInteger());
        red.FieldByName("sifra_magacina").SetAsInteger(cdsNovcano.FieldByName("sifra_magacina").AsInteger());
        red.FieldByName("sifra_robe").SetAsInteger(cdsPromene.FieldByName("sifra_robe").AsInteger());
        red.FieldByName("ulaz_kol").SetAsInteger(0);
        red.FieldByName("izlaz_kol").SetAsInteger(0);
        red.FieldByName("broj_uf").SetAsString(cdsNovcano.FieldByName("bud").AsString());
        red.FieldByName("sifra_komitenta").SetAsInteger(cdsNovcano.FieldByName("sifra_komitenta").AsInteger());
        if (!DataModule1) throw platform::Exception("TDMDaljinska: lokalni modul ne postoji");
        red.FieldByName("promena").SetAsDateTime(DataModule1->DohvatiVremeBaze());
        red.FieldByName("datum_change").SetAsDateTime(DataModule1->DohvatiVremeBaze());
        red.FieldByName("radnik_change").SetAsInteger(TekuciRadnik());
        red.FieldByName("nab_cena").SetAsDecimal(Iznos::Iz(cdsPromene.FieldByName("ULAZ_CENA").GetValue()).Decimal());
    };
    // Checks all three codes and logs each missing one separately, so a header lacking two codes
    // gives two entries.
    cdsNovcano.beforePost = [](db::DataSet& red) {
        const struct {
            const char* kolona;
            const char* tekst;
        } sifre[] = {
            {"SIFRA_KOMITENTA", "TDMDaljinska::cdsNovcanoBeforePost : Nedostaje sifra komitenta. "},
            {"sifra_dokumenta", "TDMDaljinska::cdsNovcanoBeforePost : Nedostaje sifra dokumenta. "},
            {"sifra_magacina", "TDMDaljinska::cdsNovcanoBeforePost : Nedostaje sifra magacina. "},
        };
        for (const auto& s : sifre)
            if (red.FieldByName(s.kolona).IsNull()) Loguj(s.tekst, Critical);
    };
    // Shared by four buffers, so the same cdsNovcanoPostError label marks a post error from any of
    // them.
    const auto greskaUpisa = [](db::DataSet& skup, const platform::Exception& greska) {
        LogujGreskuObjekta(skup, greska, "TDMDaljinska::cdsNovcanoPostError(");
    };
    const auto greskaPrimene = [](db::DataSet& skup, const platform::DatabaseError& greska, db::UpdateKind vrsta) {
        LogujGreskuDataSeta(skup, greska, vrsta, "DM_daljinska");
    };
    // cdsNovNap and the two read-only lookups get no error handlers.
    for (db::DataSet* bafer : {&cdsNovcano, &cdsPromene, &cdsPlacanje, &cdsPromenaSarza}) {
        bafer->onPostError = greskaUpisa;
        bafer->onReconcileError = greskaPrimene;
    }
}
