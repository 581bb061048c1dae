// Spreading an item's stock movement over the article's stock batches.
#include "datamodules/daljinska/daljinska.h"
#include "datamodules/prazan_skup.h"

// Writes one batch-change row per stock batch of the item in the warehouse, taking from each batch
// in the order the batch query returns them until the remainder fits; out 10 over batches 4, 3, 5
// gives rows 4, 3 and 3.
void TDMDaljinska::RasporediPoSarzama(int sifraRobe, int sifraMagacina, Iznos izlazKol, Iznos ulazKol) {
    Iznos ostatak = izlazKol - ulazKol;
    if (ostatak == Iznos()) return;
    // An incoming movement leaves a negative remainder, which the first batch covers.
    const char* kolonaKolicine = izlazKol < ulazKol ? "ulaz_kol" : "izlaz_kol";

    // Closed first so that the new SM and SR parameters take effect when it reopens.
    cdsLokacijaSarza.Close();
    cdsLokacijaSarza.ParamByName("SM").SetAsInteger(sifraMagacina);
    cdsLokacijaSarza.ParamByName("SR").SetAsInteger(sifraRobe);
    cdsLokacijaSarza.Open();
    // With no batches nothing is written and the change set is left as it was.
    if (cdsLokacijaSarza.IsEmpty()) return;
    OtvoriPrazan(cdsPromenaSarza);

    for (cdsLokacijaSarza.First(); !cdsLokacijaSarza.Eof(); cdsLokacijaSarza.Next()) {
        cdsPromenaSarza.Append();  // posts the row appended before
        const Iznos zaliha = Iznos::Iz(cdsLokacijaSarza.FieldByName("KOL").GetValue());
        const bool pokriva = ostatak <= zaliha;
        const Iznos uzeto = pokriva ? ostatak : zaliha;
        // The amount goes both into the movement's own column and into kol.
        cdsPromenaSarza.FieldByName(kolonaKolicine).SetAsDecimal(uzeto.Decimal());
        cdsPromenaSarza.FieldByName("kol").SetAsDecimal(uzeto.Decimal());
        for (const char* kolona : {"BROJ_SERIJE", "ROK_VAZENJA"}) {
            const db::Field izvor = cdsLokacijaSarza.FieldByName(kolona);
            if (!izvor.IsNull()) cdsPromenaSarza.FieldByName(kolona).SetValue(izvor.GetValue());
        }
        if (pokriva) break;
        ostatak = ostatak - zaliha;
    }
    cdsPromenaSarza.Post();
}
