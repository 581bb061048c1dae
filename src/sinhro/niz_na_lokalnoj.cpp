#include "sinhro/niz_na_lokalnoj.h"

#include <memory>

#include "datamodules/zapis.h"
#include "db/connection.h"
#include "db/statement.h"
#include "sinhro/lista_kljuceva.h"

bool IzvrsiNizNaLokalnoj(THelper& helper, const char* sql, const std::vector<db::Params>& redovi,
                         const std::string& greska) {
    // Declared before the statement, so the statement goes first.
    const auto konekcija = Preuzmi(helper.DajKonekciju(false));
    db::Statement upit(*konekcija, sql);
    try {
        // The array runs in a transaction of its own, committed when every row went in.
        upit.RunArray(redovi);
        return true;
    } catch (...) {
        ZapisiUhvacenu(greska, greska);
        return false;
    }
}

bool IzvrsiZaKljuceveNaLokalnoj(THelper& helper, const std::string& sql, const std::vector<int>& kljucevi,
                                const std::string& greska) {
    const auto konekcija = Preuzmi(helper.DajKonekciju(false));
    try {
        // The connection rolls back what it still holds when it goes.
        konekcija->StartTransaction();
        lista_kljuceva::PoDelovima(kljucevi, [&](const std::vector<int>& deo) {
            db::Statement upit(*konekcija, sql + lista_kljuceva::Uslov(deo.size()));
            lista_kljuceva::Vezi(upit, deo);
            upit.Run();
        });
        konekcija->Commit();
        return true;
    } catch (...) {
        ZapisiUhvacenu(greska, greska);
        return false;
    }
}
