// Opening and closing the sending-log row of a day's batch.
#include <memory>

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/dnevni_pazar/dnevni_pazar.h"
#include "datamodules/dnevni_pazar/dnevni_pazar_sql.h"
#include "datamodules/osnovni/osnovni.h"
#include "datamodules/primeni_izmene.h"
#include "datamodules/zapis.h"
#include "db/statement.h"
#include "platform/exception.h"

namespace {

// Gives the query a new direct connection to the local database and opens the row of id.
db::DataSet& OtvoriRed(THelper& helper, DirectQuery& upit, int id) {
    upit.Attach(std::unique_ptr<db::Connection>(helper.DajKonekciju(false)->DajVrednost()));
    db::DataSet& red = upit.Query();
    red.Close();
    red.ParamByName("ID").SetAsInteger(id);
    red.Open();
    return red;
}

// A change the database refuses is a failure: no key of a row that does not exist.
void Primeni(db::DataSet& red) {
    if (const auto razlog = PrimeniBezGreske(red)) throw platform::DatabaseError(*razlog);
}

// The server's clock: the age of a batch is judged against it, whatever the shop's
// own clock says.
platform::DateTime VremeServera(db::Connection& veza) {
    db::Statement sada(veza, dnevni_pazar_sql::kVremeServera);
    sada.Open();
    const platform::DateTime vreme = sada.Field(0).AsDateTime();
    sada.Close();
    return vreme;
}

void Oslobodi(DirectQuery& upit) {
    if (!upit.HasConnection()) return;
    try {
        upit.Release();
    } catch (...) {
        // The connection is gone either way; the caller reports the failure that mattered.
    }
}

}  // namespace

int TDM_dnevni_pazarAPI::OtvoriDnevnikSlanja(int sifraMagacina, platform::DateTime dan,
                                             const std::string& guidSlanja, const std::string& guidProizvodnja) {
    try {
        const TCompInfo info = Helper->DajInfoRacunara()->DajVrednost();
        insDnevniSlanja.Execute();
        const int id = insDnevniSlanja.FieldByName("ID").AsInteger();
        if (!DM_osnovni) throw platform::Exception("Osnovni modul ne postoji");
        db::DataSet& red = OtvoriRed(*Helper, fdDnevnikSlanja, id);
        const platform::DateTime pocetak = VremeServera(fdDnevnikSlanja.Connection());
        red.Append();
        red.FieldByName("ID").SetAsInteger(id);
        red.FieldByName("SIFRA_RADNIKA").SetAsInteger(TekuciRadnik());
        red.FieldByName("VREME_POCETKA").SetAsDateTime(pocetak);
        red.FieldByName("GRESKA").SetAsInteger(2);
        red.FieldByName("SIFRA_MAGACINA").SetAsInteger(sifraMagacina);
        red.FieldByName("DATUM").SetAsDateTime(dan);
        red.FieldByName("GUID_SLANJA").SetAsString(guidSlanja);
        red.FieldByName("GUID_PROIZVODNJA").SetAsString(guidProizvodnja);
        red.FieldByName("IZNOS").SetAsDecimal(DM_osnovni->IznosGuidSlanja(guidSlanja).Decimal());
        red.FieldByName("PSLANJE_GUID").SetAsString(info.Guid);
        red.Post();
        Primeni(red);
        fdDnevnikSlanja.Release();
        return id;
    } catch (...) {
        Oslobodi(fdDnevnikSlanja);
        ZapisiUhvacenu("Neuspeh pri slanju KolviraF: ", "Neuspeh pri slanju KolviraF: nedefinisana greska");
        return -1;
    }
}

void TDM_dnevni_pazarAPI::ZatvoriDnevnikSlanja(int id) {
    try {
        db::DataSet& red = OtvoriRed(*Helper, fdDnevnikSlanja, id);
        if (!red.IsEmpty()) {
            red.Edit();
            red.FieldByName("VREME_ZAVRSETKA").SetAsDateTime(platform::DateTime::Now());
            red.FieldByName("GRESKA").SetAsInteger(2);
            red.Post();
            Primeni(red);
        }
        fdDnevnikSlanja.Release();
    } catch (...) {
        Oslobodi(fdDnevnikSlanja);
        ZapisiUhvacenu("TDM_dnevni_pazarAPI::ZatvoriDnevnikSlanja greska: ",
                       "TDM_dnevni_pazarAPI::ZatvoriDnevnikSlanja nedefinisana greska");
    }
}
