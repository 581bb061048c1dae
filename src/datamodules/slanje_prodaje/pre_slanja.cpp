// The marking before a day's batch: the day's paid receipts not sent yet get the state
// 'P' and the batch's new GUID.
#include "datamodules/direktna_naredba.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "datamodules/slanje_prodaje/slanje_prodaje_sql.h"
#include "datamodules/zapis.h"
#include "platform/exception.h"

// Returns 1 once the header statement has run, and 0 when a platform::Exception is caught and
// logged; an exception of any other type leaves the method.
int Tdm_slanje_prodajeAPI::AzurirajStatusPreSlanja(int sifraMagacina, platform::DateTime dan) {
    try {
        Loguj("Tdm_slanje_prodaje   NeSalje", Debug);
        cdsNeSalje.Close();
        cdsNeSalje.ParamByName("DATUM").SetAsDate(dan);
        cdsNeSalje.ParamByName("SM").SetAsInteger(sifraMagacina);
        cdsNeSalje.Open();

        // The new GUID_SLANJA is what the two-argument AzurirajStatusPosleSlanja later marks by,
        // and the prefix of each receipt group's name in the day's request. It must be set before
        // the header statement binds it.
        GUID_SLANJA = Osnovni->NoviGuid();
        GUID_PROIZVODNJA = Osnovni->NoviGuid();

        DirektnaNaredba fdPreSlanjaZaglavlje(*Helper, slanje_prodaje_sql::kPreSlanjaZaglavlje);
        Loguj("Tdm_slanje_prodaje   PreSlanjaZaglavlje vreme: " + DatumZaLog(dan) +
                   "  - magacin: " + std::to_string(sifraMagacina) + " - guid: " + GUID_SLANJA,
               Debug);
        db::Statement& oznaka = fdPreSlanjaZaglavlje.Naredba();
        oznaka.ParamByName("DATUM").SetAsDate(dan);
        oznaka.ParamByName("SM").SetAsInteger(sifraMagacina);
        // The receipts set to 'P' carry this GUID, and the after-sending statements bind the same
        // GUID to find them.
        oznaka.ParamByName("GUID").SetAsString(GUID_SLANJA);
        oznaka.Execute();
        return 1;
    } catch (const platform::Exception& e) {
        Loguj("Tdm_slanje_prodaje   Ne mogu da azuriram status dokumenta !! " + e.Message(), Critical);
        return 0;
    }
}
