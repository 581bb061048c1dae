#include "datamodules/provera_baze/dm_provera_baze_sinhro_grupa.h"

#include "datamodules/provera_baze/dm_provera_baze_sql.h"
#include "platform/exception.h"

ReplayGrupa::ReplayGrupa(db::Statement& iskaz)
    : iskaz_(iskaz),
      lokalna_(iskaz.GetConnection()),
      polozaj_(lokalna_, provera_sql::kPolozajGrupe) {}

ReplayGrupa::~ReplayGrupa() { Ponisti(); }

bool ReplayGrupa::Izvrsi(const std::string& sql) {
    iskaz_.SetVerbatimSql(sql);
    const bool izvrsava = !iskaz_.ControlsTransaction();
    if (izvrsava) iskaz_.Run();
    return izvrsava;
}

void ReplayGrupa::UpisiPolozaj(std::int64_t id) {
    polozaj_.ParamByName("ID").SetAsInt64(id);
    polozaj_.Run();
}

void ReplayGrupa::Ponisti() noexcept {
    if (!brava_.owns_lock()) return;
    try {
        lokalna_.Rollback();
    } catch (const platform::Exception&) {
        // The attachment is gone, and the server rolls the transaction back itself.
    }
    grupa_.clear();
    brava_.unlock();
}

bool ReplayGrupa::VezaPrekinuta() noexcept {
    if (lokalna_.Ping()) return false;
    lokalna_.Close();
    Ponisti();
    return true;
}

ReplayGrupa::Ishod ReplayGrupa::Primeni(std::int64_t id, const std::string& sql) {
    if (!brava_.owns_lock()) {
        // The shop's other modules share the connection; they wait for the open group.
        brava_ = lokalna_.Lock();
        try {
            lokalna_.StartTransaction(db::Connection::LockConflict::Fail);
        } catch (const platform::Exception& e) {
            // No statement has run yet.
            VezaPrekinuta();
            if (brava_.owns_lock()) brava_.unlock();
            return {0, e.Message(), true};
        }
    }
    bool izvrsen = true;
    try {
        izvrsen = Izvrsi(sql);
    } catch (const platform::Exception& e) {
        // The server has undone the failed statement alone; the group before it stands
        // and is committed, so that none of its rows stays locked while the statement is
        // tried again alone, waiting for a row another transaction holds.
        if (VezaPrekinuta()) return {id, e.Message(), true};
        if (grupa_.empty()) {
            Ponisti();
        } else if (Ishod n = Zavrsi(); n.Neuspeh()) {
            return n;
        }
        return PojedinacnoPonovo({{id, sql}});
    }
    grupa_.push_back({id, sql});
    Ishod ishod = grupa_.size() >= kVelicina ? Zavrsi() : Ishod{};
    ishod.kontrolaTransakcije = !izvrsen && !ishod.Neuspeh();
    return ishod;
}

ReplayGrupa::Ishod ReplayGrupa::Zavrsi() {
    if (!brava_.owns_lock()) return {};
    try {
        if (!grupa_.empty()) UpisiPolozaj(grupa_.back().id);
        lokalna_.Commit();
    } catch (const platform::Exception& e) {
        if (VezaPrekinuta()) return {0, e.Message(), true};
        auto redovi = std::move(grupa_);
        Ponisti();
        return PojedinacnoPonovo(std::move(redovi));
    }
    grupa_.clear();
    brava_.unlock();
    return {};
}

ReplayGrupa::Ishod ReplayGrupa::PojedinacnoPonovo(std::vector<Red> redovi) {
    for (const Red& red : redovi) {
        auto brava = lokalna_.Lock();
        try {
            lokalna_.StartTransaction();
            Izvrsi(red.sql);
            UpisiPolozaj(red.id);
            lokalna_.Commit();
        } catch (const platform::Exception& e) {
            if (VezaPrekinuta()) return {red.id, e.Message(), true};
            try {
                lokalna_.Rollback();
            } catch (const platform::Exception&) {
                // As in Ponisti.
            }
            return {red.id, e.Message()};
        }
    }
    return {};
}
