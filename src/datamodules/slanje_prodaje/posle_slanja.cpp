// The marking after a sent day, or after the confirmation of a batch whose reply was
// lost: that batch's paid lines and receipts from 'P' to 'D', both in one transaction
// so that a day is never half marked.
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "datamodules/zapis.h"
#include "platform/exception.h"

int Tdm_slanje_prodajeAPI::AzurirajStatusPosleSlanja(int sifraMagacina, platform::DateTime dan) {
    return AzurirajStatusPosleSlanja(sifraMagacina, dan, GUID_SLANJA);
}

int Tdm_slanje_prodajeAPI::AzurirajStatusPosleSlanja(int sifraMagacina, platform::DateTime dan,
                                                     const std::string& guid) {
    db::Connection& lc = Konekcije->LC.Connection();
    // The lock keeps every other thread's statement out of this transaction.
    const auto zakljucano = lc.Lock();
    bool zapoceta = false;
    try {
        lc.StartTransaction();
        zapoceta = true;
        for (db::Statement* naredba : {&sqlPoslatoStavke, &sqlPoslatoZaglavlje}) {
            naredba->ParamByName("DATUM").SetAsDate(dan);
            naredba->ParamByName("SM").SetAsInteger(sifraMagacina);
            naredba->ParamByName("GUID").SetAsString(guid);
            naredba->Execute();
        }
        lc.Commit();
        return 1;
    } catch (...) {
        if (zapoceta) lc.Rollback();
        try {
            throw;
        } catch (const platform::Exception& e) {
            Loguj("Tdm_slanje_prodaje   Ne mogu da azuriram status dokumenta !! " + e.Message(), Critical);
            return 0;
        }
    }
}
