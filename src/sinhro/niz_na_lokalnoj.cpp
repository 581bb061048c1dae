#include "sinhro/niz_na_lokalnoj.h"

#include "datamodules/zapis.h"
#include "db/statement.h"

bool IzvrsiNizNaLokalnoj(THelper& helper, std::unique_ptr<db::Connection>& zadrzana, const char* sql,
                         const std::vector<db::Params>& redovi, const std::string& greska) {
    // The configuration is read every time, as for a new connection; a new one that is
    // not needed has not attached yet.
    auto nova = Preuzmi(helper.DajKonekciju(false));
    if (!zadrzana || !(zadrzana->Parameters() == nova->Parameters()) || !zadrzana->Ping()) zadrzana = std::move(nova);
    bool uspeh = true;
    {
        db::Statement upit(*zadrzana, sql);
        try {
            zadrzana->StartTransaction();
            upit.ExecuteArray(redovi);
            zadrzana->Commit();
        } catch (...) {
            ZapisiUhvacenu(greska, greska);
            uspeh = false;
        }
    }
    // Going, the connection rolls back what it still holds.
    if (!uspeh) zadrzana.reset();
    return uspeh;
}
