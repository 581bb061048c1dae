// One pass of the credit sales step.
#include <string>

#include "datamodules/slanje_veresije/dm_slanje_veresije.h"
#include "datamodules/zapis.h"

namespace {

std::string Zvezdice() {
    std::string zvezdice;
    for (int i = 0; i < 44; ++i) zvezdice += "* ";
    return zvezdice;
}

}  // namespace

void TDMslanjeVeresije::ProlazVeresije(int poslato) {
    cdsVeresijaL.Close();
    cdsVeresijaL.ParamByName("poslato").SetAsInteger(poslato);
    cdsVeresijaL.Open();
    cdsVeresijaL.First();
    Loguj(" " + Zvezdice() + "Ukupno neposlato veresije: " + std::to_string(cdsVeresijaL.RecordCount()), Info);
    // No pass takes them, so they are named once a pass rather than once a sale.
    const int bezGuida = BrojBezGuida(poslato);
    if (bezGuida > 0) Loguj("Broj veresija bez GUID-a: " + std::to_string(bezGuida) + ", ne saljem ih.", Critical);
    for (; !cdsVeresijaL.Eof(); cdsVeresijaL.Next()) {
        Loguj(Zvezdice() + "Pocetak slanja veresije: " + cdsVeresijaL.FieldByName("DATE_INSERT").AsString(), Info);
        try {
            const int rezultat = PosaljiVeresiju(cdsVeresijaL);
            cdsVeresijaL.Edit();
            cdsVeresijaL.FieldByName("POSLATO").SetAsInteger(rezultat == -1 ? -1 : 1);
            cdsVeresijaL.Post();
        } catch (...) {
            // The row keeps its mark and comes again in a later pass.
            if (cdsVeresijaL.State() != db::DataSetState::Browse) cdsVeresijaL.Cancel();
        }
    }
    // The pass's marks in one transaction; a refused one is dumped by the reconcile
    // handler and keeps its stored mark.
    cdsVeresijaL.ApplyUpdates(-1);
    Loguj("StartVeresija task 3-- slanje veresije pokrenuto, idem na cekanje", Debug);
    cdsVeresijaL.Close();
}
