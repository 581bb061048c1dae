#include "sinhro/niz_na_lokalnoj.h"

#include <memory>

#include "datamodules/zapis.h"
#include "db/connection.h"
#include "db/statement.h"

bool IzvrsiNizNaLokalnoj(THelper& helper, const char* sql, const std::vector<db::Params>& redovi,
                         const std::string& greska) {
    // Declared before the statement, so the statement goes first.
    const auto konekcija = Preuzmi(helper.DajKonekciju(false));
    db::Statement upit(*konekcija, sql);
    try {
        // The connection rolls back what it still holds when it goes.
        konekcija->StartTransaction();
        upit.ExecuteArray(redovi);
        konekcija->Commit();
        return true;
    } catch (...) {
        ZapisiUhvacenu(greska, greska);
        return false;
    }
}
