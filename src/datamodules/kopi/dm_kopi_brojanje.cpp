// The count of receipts the central service has not yet accepted, and the shop's row
// of unsent receipts in the central database.
#include <string>

#include "datamodules/kopi/dm_kopi.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/zapis.h"
#include "db/read_transaction.h"
#include "services/globalne_vrednosti.h"

int TdmKopi::BrojNeprenetih(bool obrisani) {
    const auto lock = Zakljucaj();
    db::DataSet& brojac = obrisani ? sqlBrojNeprenetihObrisano : sqlBrojNeprenetih;
    db::DataSet& cekaju = obrisani ? cdsPotvrdeObrisano : cdsPotvrde;
    int broj = -1;
    brojanjeUspelo_ = false;
    bezGuida_ = 0;
    try {
        // Both reads in one transaction: one each would cost the server a commit each.
        const db::ReadTransaction citanje(brojac.GetConnection());
        brojac.Close();
        brojac.Open();
        broj = brojac.FieldByName("BROJ").AsInteger();
        DatumNajstarijeg = brojac.FieldByName("DATUM_POSL_NEPOSLATI").AsDateTime();
        const int bezGuida = brojac.FieldByName("BEZ_GUIDA").AsInteger();
        brojac.Close();
        // Read afresh: a list that a caller left open may be stale.
        cekaju.Close();
        cekaju.Open();
        broj += cekaju.RecordCount();
        cekaju.Close();
        bezGuida_ = bezGuida;
        brojanjeUspelo_ = true;
    } catch (...) {
        DatumNajstarijeg = platform::DateTime();
    }
    return broj;
}

int TdmKopi::SetInfoSlanja(int sm) {
    const auto lock = Zakljucaj();
    const int broj = BrojNeprenetih(false);
    try {
        Konekcije->ProveriKonekcijuSC();
        sqlSetInfoPrenos.ParamByName("SM").SetAsInteger(sm);
        sqlSetInfoPrenos.ParamByName("BR_NEPOSLATIH").SetAsInteger(broj);
        sqlSetInfoPrenos.ParamByName("VREME_PRENOSA").SetAsDateTime(platform::DateTime::Now());
        sqlSetInfoPrenos.ParamByName("DAT_RACUNA").SetAsDateTime(DatumNajstarijeg.load());
        sqlSetInfoPrenos.ParamByName("IDBAZE").SetAsInteger(IDBAZE.load());
        sqlSetInfoPrenos.Run();
        sqlSetInfoPrenos.Close();
    } catch (const platform::Exception& e) {
        Loguj("Greska SetInfoSlanja1 : br_neposlatih " + std::to_string(broj) + " greksa:" + e.Message(), Critical);
    } catch (...) {
        Loguj("Greska SetInfoSlanja2 : br_neposlatih" + std::to_string(broj), Critical);
    }
    return broj;
}
