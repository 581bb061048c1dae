// Table repair: the columns that the server's copy of a table has and the local lacks.

#include "datamodules/provera_baze/dm_provera_baze.h"
#include "platform/exception.h"
#include "services/logging.h"
#include "services/logging_level.h"
#include "platform/caught_error.h"

void TDM_PROVERA_BAZE::ProveriTabelu(const std::string& tabela) {
    auto lock = Zakljucaj();
    try {
        cdsProveraPoljaD.Close();
        cdsProveraPoljaD.ParamByName("TABELA").SetAsString(tabela);
        cdsProveraPoljaD.ParamByName("POLJE").Clear();
        cdsProveraPoljaD.Open();
        cdsProveraPoljaD.First();
        while (!cdsProveraPoljaD.Eof()) {
            const std::string polje = cdsProveraPoljaD.FieldByName("POLJE").AsString();
            cdsProveraPoljaL.Close();
            cdsProveraPoljaL.ParamByName("TABELA").SetAsString(tabela);
            cdsProveraPoljaL.ParamByName("POLJE").SetAsString(polje);
            cdsProveraPoljaL.Open();
            // No local row reads as NULL too: the column is missing.
            if (cdsProveraPoljaL.FieldByName("POLJE").IsNull()) {
                // The server's script is the job: it runs as supplied, on the local
                // database only, committing by itself.
                sqlSinLog.SetVerbatimSql(cdsProveraPoljaD.FieldByName("SKRIPT").AsString());
                sqlSinLog.Execute();
                Loguj("Sinhro_SinLog  Ubaceno polje " + polje + " u tabelu " + tabela, Info);
            }
            cdsProveraPoljaD.Next();
        }
    } catch (...) {
        const platform::CaughtError greska = platform::DescribeCurrentError();
        // Only the platform's errors name the table.
        const std::string tabelaGreske = greska.kind == platform::ErrorKind::Exception ? " za tabelu:" + tabela : "";
        Loguj(greska.Described("Sinhro_SinLog  Greska kod ProveriTabelu : ", "Sinhro_SinLog  Greska kod ProveriTabelu2: ",
                               "Sinhro_SinLog  Greska kod ProveriTabelu1  ") +
                  tabelaGreske,
              Critical);
    }
}
