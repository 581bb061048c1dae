// The stock refresh before a day's upload: the service recalculates the stock of the
// day's warehouse (and of its linked warehouse) and returns the stock rows of the day's
// articles, which overwrite the local TLOKACIJA rows. Nothing of the reply becomes SQL
// text: only names of real TLOKACIJA columns are taken, written as quoted identifiers,
// and every value is bound.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datamodules/direktna_naredba.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "datamodules/slanje_prodaje/slanje_prodaje_sql.h"
#include "datamodules/zapis.h"
#include "json/value.h"
#include "platform/exception.h"
#include "platform/integer_text.h"
#include "platform/text.h"
#include "restapi/krajnje_tacke.h"
#include "restapi/zahtev_dohvati.h"

namespace {

const char* const kKljucevi[] = {"SIFRA_MAGACINA", "SIFRA_ROBE", "GODINA"};

// One returned stock row: its key and the columns to set, each with the value to bind.
struct IzmenaLagera {
    std::int64_t kljuc[3] = {};
    std::vector<std::pair<std::string, db::Value>> kolone;
};

bool JeKljuc(const std::string& naziv) {
    for (const char* kljuc : kKljucevi)
        if (naziv == kljuc) return true;
    return false;
}

std::int64_t CeoKljuc(const json::Object& red, const char* naziv) {
    return platform::StrToInt64(red.Get(naziv).Text());
}

// A number's text exactly, a string's content, null as NULL; nullopt for an empty
// string, which is left out.
std::optional<db::Value> VrednostKolone(const json::Value& vrednost) {
    if (vrednost.IsNull()) return db::Value();
    if (vrednost.IsString()) {
        if (vrednost.AsString().empty()) return std::nullopt;
        return db::Value::Text(vrednost.AsString());
    }
    if (vrednost.IsNumber()) return db::Value::Text(vrednost.AsNumberText());
    if (vrednost.IsBool()) return db::Value::Boolean(vrednost.AsBool());
    throw platform::ConvertError("Vrednost kolone nije broj, tekst ni null");
}

std::vector<IzmenaLagera> IzmeneIzOdgovora(const json::Object& odgovor) {
    std::vector<IzmenaLagera> izmene;
    for (const json::Value& element : odgovor.GetArray("redovi").Items()) {
        const json::Object& red = element.AsObject();
        IzmenaLagera izmena;
        for (int i = 0; i < 3; ++i) izmena.kljuc[i] = CeoKljuc(red, kKljucevi[i]);
        for (const json::Member& clan : red.Members()) {
            if (JeKljuc(clan.name)) continue;
            if (auto vrednost = VrednostKolone(clan.value)) izmena.kolone.emplace_back(clan.name, std::move(*vrednost));
        }
        izmene.push_back(std::move(izmena));
    }
    return izmene;
}

// The columns of TLOKACIJA as the database lists them now.
std::set<std::string> KoloneLagera(db::Connection& konekcija) {
    db::Statement upit(konekcija, slanje_prodaje_sql::kKoloneTabele);
    upit.ParamByName("TABELA").SetAsString("TLOKACIJA");
    std::set<std::string> kolone;
    for (upit.Open(); !upit.Eof(); upit.Next()) kolone.insert(upit.Field(0).AsString());
    return kolone;
}

std::string Navodnici(const std::string& naziv) { return "\"" + naziv + "\""; }

// The statement of one row: its columns as quoted identifiers, its values and key as
// parameters.
std::string TekstIzmene(const IzmenaLagera& izmena) {
    std::string skup;
    for (std::size_t i = 0; i < izmena.kolone.size(); ++i)
        skup += (i == 0 ? "" : ", ") + Navodnici(izmena.kolone[i].first) + " = :V" + std::to_string(i);
    return "UPDATE TLOKACIJA SET " + skup + " WHERE " + Navodnici(kKljucevi[0]) + " = :K0 AND " +
           Navodnici(kKljucevi[1]) + " = :K1 AND " + Navodnici(kKljucevi[2]) + " = :K2";
}

// Throws for a column the table does not have, then binds the row's values and key.
void PripremiIzmenu(db::Statement& naredba, const std::string& tekst, const IzmenaLagera& izmena,
                    const std::set<std::string>& kolone) {
    for (const auto& [naziv, vrednost] : izmena.kolone)
        if (kolone.count(naziv) == 0)
            throw platform::DatabaseError("Kolona " + naziv + " ne postoji u tabeli TLOKACIJA");
    naredba.SetSql(tekst);
    for (std::size_t i = 0; i < izmena.kolone.size(); ++i)
        naredba.ParamByName("V" + std::to_string(i)).SetValue(izmena.kolone[i].second);
    for (int i = 0; i < 3; ++i) naredba.ParamByName("K" + std::to_string(i)).SetAsInt64(izmena.kljuc[i]);
}

}  // namespace

bool Tdm_slanje_prodajeAPI::OsveziLager(int sifraMagacina, platform::DateTime dan, int godina,
                                        const std::string& adresa) {
    ProcitajMagacin(sifraMagacina);
    std::optional<int> vezani;
    if (!cdsMg.IsEmpty() && !cdsMg.FieldByName("VEZANI_MG").IsNull())
        vezani = cdsMg.FieldByName("VEZANI_MG").AsInteger();

    cdsSifreZaTLokaciju.Close();
    cdsSifreZaTLokaciju.ParamByName("DATUM").SetAsDate(dan);
    cdsSifreZaTLokaciju.ParamByName("SM").SetAsInteger(sifraMagacina);
    cdsSifreZaTLokaciju.Open();
    if (cdsSifreZaTLokaciju.IsEmpty()) {
        Loguj("Nema ni jednog reda u tlokaciji za racune, zaustavljam slanje.", Critical);
        return false;
    }
    std::vector<int> sifre;
    for (cdsSifreZaTLokaciju.First(); !cdsSifreZaTLokaciju.Eof(); cdsSifreZaTLokaciju.Next())
        sifre.push_back(cdsSifreZaTLokaciju.FieldByName("SIFRA_ROBE").AsInteger());

    const restapi::OdgovorServisa odgovor =
        restapi::Posalji(*Helper, adresa, restapi::kDohvati, restapi::ZahtevDohvati(sifraMagacina, vezani, godina, sifre));
    if (!odgovor.DajUspeh()) {
        Loguj("Neuspeh pri sinhronizaciji Tdm_slanje_prodajeAPI", Critical);
        return false;
    }
    const std::vector<IzmenaLagera> izmene = IzmeneIzOdgovora(odgovor.DajVrednost());

    DirektnaNaredba upit(*Helper, "");
    std::string tekst;  // of the statement being run
    try {
        const std::set<std::string> kolone = KoloneLagera(upit.Konekcija());
        for (const IzmenaLagera& izmena : izmene) {
            if (izmena.kolone.empty()) continue;  // nothing to set
            tekst = TekstIzmene(izmena);
            PripremiIzmenu(upit.Naredba(), tekst, izmena, kolone);
            upit.Naredba().Execute();
        }
    } catch (...) {
        ZapisiUhvacenu("Tdm_slanje_prodaje Update tlokacija puca: ",
                       "Tdm_slanje_prodaje Update tlokacija puca, nedefinisana greska ");
        Loguj(tekst, Critical);
        DM_PROVERA_BAZE->ProveriTabelu("TLOKACIJA");
        return false;
    }
    return true;
}
