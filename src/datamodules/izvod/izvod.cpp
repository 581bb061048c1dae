// Creating the payment posting module, its two modes and its move onto the row-buffer
// connection.
#include "datamodules/izvod/izvod.h"

#include "datamodules/daljinska/daljinska.h"
#include "datamodules/izvod/izvod_sql.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/prazan_skup.h"
#include "datamodules/skupovi_modula.h"
#include "datamodules/zapis.h"
#include "platform/exception.h"
#include "services/logovanje_gresaka.h"

std::unique_ptr<TdmIzvod> dmIzvod;

namespace {

// Konekcije is checked on each call, and the constructor calls this once per component, so without
// Konekcije it throws at the first one and nothing of the module is built.
db::Connection& LokalnaKonekcija() {
    if (!Konekcije) throw platform::Exception("TdmIzvod: modul konekcija ne postoji");
    return Konekcije->LC.Connection();
}

// This is the prefix of both log lines of SnimiIzvod; the exception's message is appended to it.
const char* const kGreska = " void __fastcall TdmIzvod::SnimiIzvod(Currency iznos, int idnovcano) - greska";

}  // namespace

TdmIzvod::TdmIzvod(VlasnikModula vlasnik)
    : cdsN(LokalnaKonekcija(), "cdsN"),
      procNovcano(LokalnaKonekcija(), izvod_sql::kNovcanoId),
      cdsNI(LokalnaKonekcija(), "cdsNI"),
      spGenIzvodi(LokalnaKonekcija(), izvod_sql::kIzvodiId),
      cdsIzvod(LokalnaKonekcija(), "cdsIzvod"),
      spIzvodR(LokalnaKonekcija(), izvod_sql::kIzvodRaspId),
      cdsIzvodRasp(LokalnaKonekcija(), "cdsIzvodRasp"),
      vlasnik_(vlasnik) {
    // Pairs the four datasets with their query texts; the empty braces pass no connections, where
    // the connections module passes its four.
    PripremiSkupove(this, "dmIzvod", vlasnik_, {},
                    {{cdsN, izvod_sql::kN},
                     {cdsNI, izvod_sql::kNI},
                     {cdsIzvod, izvod_sql::kIzvod},
                     {cdsIzvodRasp, izvod_sql::kIzvodRasp}});
    const auto greskaUpisa = [](db::DataSet& skup, const platform::Exception& greska) {
        LogujGreskuObjekta(skup, greska, " TdmIzvod:: - LogPostError ");
    };
    const auto greskaPrimene = [](db::DataSet& skup, const platform::DatabaseError& greska, db::UpdateKind vrsta) {
        LogujGreskuDataSeta(skup, greska, vrsta, " TdmIzvod:: ");
    };
    // The same two handlers go on all four datasets: a failed Post, or a row that fails to apply,
    // is logged with the module's text, and the apply's kind of change is included.
    for (db::DataSet* skup : {&cdsN, &cdsNI, &cdsIzvod, &cdsIzvodRasp}) {
        skup->onPostError = greskaUpisa;
        skup->onReconcileError = greskaPrimene;
    }
    // The posting's rows are only read through their queries (the upload opens them
    // empty for every receipt); their changes are written by the apply, in the
    // connection's transaction.
    for (db::DataSet* skup : {&cdsNI, &cdsIzvod, &cdsIzvodRasp}) skup->SetReadOnly(true);
}

TdmIzvod::~TdmIzvod() { OdjaviSkupove(this, vlasnik_); }

bool TdmIzvod::SnimiIzvod(Iznos iznos, int idnovcano, db::DataSet* racun, int veza) {
    // Buffer mode writes nothing to the database, so it returns false even when all four rows were
    // appended. An error of the Exception kind is logged and then rethrown.
    if (racun != nullptr) {
        try {
            PostaviRedove(iznos, *racun, veza);
        } catch (const platform::Exception& e) {
            Loguj(kGreska + e.Message(), Critical);
            throw;
        }
        return false;
    }

    db::Connection& lc = LokalnaKonekcija();
    // LC is shared: the lock keeps every other thread's statement out of the posting's
    // transaction until it is committed or rolled back.
    const auto zakljucano = lc.Lock();
    // A transaction already open on LC is committed first, so that a rollback below undoes only
    // this posting's rows.
    if (lc.InTransaction()) lc.Commit();
    lc.StartTransaction();
    try {
        // Closed before the parameter is set, so that Open reads the document idnovcano rather
        // than returning the rows of the last one.
        cdsN.Close();
        cdsN.ParamByName("IDN").SetAsInteger(idnovcano);
        cdsN.Open();
        PostaviRedove(iznos, cdsN, veza);
        for (db::DataSet* skup : {&cdsNI, &cdsIzvod, &cdsIzvodRasp}) {
            // The document rows are applied first, then the statement rows, then the distribution
            // rows. A positive result from any of them rolls everything back, and the later
            // datasets are left unapplied.
            if (skup->ApplyUpdates(0) > 0) {
                lc.Rollback();
                return false;
            }
        }
        if (!lc.InTransaction()) return false;
        lc.Commit();
        return true;
    } catch (const platform::Exception& e) {
        Loguj(kGreska + e.Message(), Critical);
        lc.Rollback();
        return false;
    } catch (...) {
        lc.Rollback();
        throw;
    }
}

void TdmIzvod::SnimiIzvodDaljinski(int idnovcano, db::DataSet* racun, Iznos iznos, int veza) {
    if (!DMDaljinska) throw platform::Exception("TdmIzvod: modul DMDaljinska ne postoji");
    db::Connection& baferi = DMDaljinska->SQLConnection1.Connection();
    for (db::DataSet* skup : {&cdsNI, &cdsIzvod, &cdsIzvodRasp}) {
        // A dataset already on the buffer connection is left as it is and keeps the rows it holds;
        // the generators are moved on every call.
        if (&skup->GetConnection() == &baferi) continue;
        skup->SetConnection(baferi);
        OtvoriPrazan(*skup);
    }
    for (db::Statement* generator : {&procNovcano, &spGenIzvodi, &spIzvodR}) generator->SetConnection(baferi);
    // A zero amount still moves the components, but nothing is posted.
    if (iznos != Iznos()) SnimiIzvod(iznos, idnovcano, racun, veza);
}

void TdmIzvod::IsprazniRedove() {
    for (db::DataSet* skup : {&cdsNI, &cdsIzvod, &cdsIzvodRasp})
        if (skup->Active()) skup->EmptyDataSet();
}
