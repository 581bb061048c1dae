// The local copy of a server statement that failed to replay.
#include <optional>
#include <string>

#include "datamodules/primeni_izmene.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "datamodules/zapis.h"

std::string TDM_PROVERA_BAZE::TekstIskaza(db::DataSet& izvor) {
    const std::optional<db::Field> kratak = izvor.FindField("SQL_TEKST");
    return kratak && !kratak->IsNull() ? kratak->AsString() : izvor.FieldByName("SQL").AsString();
}

void TDM_PROVERA_BAZE::UpisiGresku(db::DataSet& izvor) {
    auto lock = Zakljucaj();
    // The replication goes on whatever happens here; the line says why no copy exists.
    const std::string tekst = "TDM_PROVERA_BAZE::UpisiGresku greska: ";
    try {
        spIdGreske.Execute();
        const std::int64_t noviId = spIdGreske.FieldByName("ID").AsInt64();
        cdsSniLogGreska.Close();
        cdsSniLogGreska.ParamByName("ID").SetAsInt64(noviId);
        cdsSniLogGreska.Open();
        cdsSniLogGreska.Append();
        cdsSniLogGreska.FieldByName("ID").SetAsInt64(noviId);
        cdsSniLogGreska.FieldByName("SQL").SetAsString(TekstIskaza(izvor));
        cdsSniLogGreska.FieldByName("DATUM").SetAsDateTime(izvor.FieldByName("DATUM").AsDateTime());
        cdsSniLogGreska.FieldByName("URADJENO").SetAsInteger(-1);
        cdsSniLogGreska.FieldByName("TABELA").SetAsString(izvor.FieldByName("TABELA").AsString());
        cdsSniLogGreska.FieldByName("IDBAZE").SetAsInt64(izvor.FieldByName("IDBAZE").AsInt64());
        cdsSniLogGreska.FieldByName("ID_KLIJENTA").SetAsInt64(izvor.FieldByName("ID").AsInt64());
        cdsSniLogGreska.Post();
        if (const auto odbijanje = PrimeniBezGreske(cdsSniLogGreska)) Loguj(tekst + *odbijanje, Critical);
    } catch (...) {
        ZapisiUhvacenu(tekst, "TDM_PROVERA_BAZE::UpisiGresku nedefinisana greska");
    }
}
