// The header row of a receipt, after the central service has checked its customer,
// and the note that carries the fiscal receipt's number.
#include <string>

#include "datamodules/daljinska/daljinska_polja.h"
#include "datamodules/data_module1/data_module1.h"
#include "datamodules/prazan_skup.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "datamodules/zapis.h"
#include "platform/exception.h"
#include "restapi/presuda_komitenta.h"
#include "services/logovanje_gresaka.h"

namespace {

// A field of a dataset that may be closed: a closed one reads as empty.
db::Value Vrednost(db::DataSet& skup, const char* polje) {
    // A closed dataset reads as an empty value instead of a field lookup.
    return skup.Active() ? skup.FieldByName(polje).GetValue() : db::Value();
}

// With OTKUP 0 the header buffer gives up SIFRA_PROIZVODA, so that it is neither filled
// nor sent. The buffer is empty when a receipt begins.
void PravilOtkupa(db::DataSet& sistem, db::DataSet& zaglavlje) {
    const auto otkup = sistem.FindField("OTKUP");
    // The rule applies only when OTKUP exists, is not null and is 0, and the header still has
    // SIFRA_PROIZVODA, so once the field is gone later calls return here.
    if (!otkup || otkup->IsNull() || otkup->AsInteger() != 0 || !zaglavlje.FindField("SIFRA_PROIZVODA")) return;
    std::vector<db::FieldDef> polja = PoljaZaglavlja();
    std::erase_if(polja, [](const db::FieldDef& f) { return f.name == "SIFRA_PROIZVODA"; });
    // The field list is set before the header is opened and a row appended, so the row is created
    // without the column.
    zaglavlje.SetFieldDefs(std::move(polja));
    zaglavlje.Open();
}

}  // namespace

// Returns Daljinska's IdNovcano once the header is posted. It returns -1 when the customer check
// fails or any platform::Exception is caught, and each of those cases cancels the header.
int Tdm_slanje_prodajeAPI::InsertNovcano(int sifraMagacina, int sifraMagacinaU, int veza) {
    TDMDaljinska& d = *Daljinska;
    db::DataSet& racun = cdsNovcano;
    const auto polje = [&racun](const char* naziv) { return racun.FieldByName(naziv); };
    try {
        // Both settings datasets are opened because cdsSystem decides the OTKUP rule and cdsR
        // gives SIFRA_RADNIKA below.
        for (db::DataSet* podesavanje : {&DataModule1->cdsSystem, &DataModule1->cdsR})
            if (!podesavanje->Active()) podesavanje->Open();
        OtvoriPrazan(d.cdsNovcano);
        OtvoriPrazan(d.cdsKomitent);
        PravilOtkupa(DataModule1->cdsSystem, d.cdsNovcano);

        d.cdsNovcano.Append();
        if (d.cdsNovcano.FieldByName("IDNOVCANO").IsNull())
            throw platform::DatabaseError("Zaglavlje racuna nije dobilo kljuc iz centralne baze");
        const auto z = [&d](const char* naziv) { return d.cdsNovcano.FieldByName(naziv); };

        // SIR and MP set customer 0, both warehouses and the product code. PR sets only customer 0
        // and the warehouses, and leaves Opis as it stands. A sale takes its customer and
        // description from the receipt list.
        const bool proizvodnja = SifraDokumenta == SifraDokPrijemSir || SifraDokumenta == SifraDokPrijemMp;
        if (proizvodnja || SifraDokumenta == SifraDokPrijemPr) {
            z("SIFRA_KOMITENTA").SetAsInteger(0);
            z("SIFRA_MAGACINA_U").SetAsInteger(sifraMagacinaU);
            z("SIFRA_MAGACINA").SetAsInteger(sifraMagacina);
        }
        if (proizvodnja) {
            const std::string kod = Vrednost(cdsProizvedi, "KOD").AsString();
            z("ID_NOSIOCA").SetAsString(kod);
            z("BUD").SetAsString(kod);
            // The article is added to Opis only when the product changes, so consecutive headers
            // for the same product add " - Za: ..." once.
            if (SifraRobeProizvedi != PoslednjiProizvod) {
                Opis += " - Za: " + Vrednost(cdsProizvedi, "ARTIKAL").AsString();
                PoslednjiProizvod = SifraRobeProizvedi;
            }
        } else if (SifraDokumenta != SifraDokPrijemPr) {
            z("SIFRA_KOMITENTA").SetAsInteger(polje("SIFRA_KOMITENTA").AsInteger());
            z("SIFRA_MAGACINA").SetAsInteger(sifraMagacina);
            z("SIFRA_MAGACINA_U").SetAsInteger(0);
            Opis = polje("DOKUMENT").AsString();
        }

        // The customer checked and loaded is the receipt list's SIFRA_KOMITENTA, whatever the
        // header was given above.
        const int komitent = polje("SIFRA_KOMITENTA").AsInteger();
        const std::string sifraKomitenta = polje("SIFRA_KOMITENTA").AsString();
        const restapi::OdgovorServisa provera = ProveraKomitenta(komitent);
        // A failed service call and a non-empty verdict both log, cancel the appended header and
        // return -1 without throwing.
        if (!provera.DajUspeh()) {
            Loguj("Neuspela provera komitenta " + sifraKomitenta, Critical);
            d.cdsNovcano.Cancel();
            return -1;
        }
        const std::string presuda = restapi::PresudaKomitenta(provera.DajVrednost());
        if (!presuda.empty()) {
            Loguj("Komitent: " + sifraKomitenta + " greska: " + presuda, Critical);
            d.cdsNovcano.Cancel();
            return -1;
        }

        // cdsKomitent is reopened for this customer so SIFRA_KONTA can be read below.
        d.cdsKomitent.Close();
        d.cdsKomitent.ParamByName("SK").SetAsInteger(komitent);
        d.cdsKomitent.Open();

        z("SIFRA_DOKUMENTA").SetAsInteger(SifraDokumenta);
        z("OPIS").SetAsString(Opis);
        z("DATUMDPO").SetAsDateTime(DatumSlanja);
        z("DATUMVALUTE").SetAsDateTime(polje("DATUM_VALUTE").AsDateTime());
        z("DATUM_IZD").SetAsDateTime(DatumSlanja);
        z("DATUMPDV").SetAsDateTime(DatumSlanja);
        z("KURS").SetAsFloat(1.0);
        for (const char* nula : {"ZAVRSENO", "FAKTURISANO", "INO_DOKUMENT", "PRIJEM", "AVANS"})
            z(nula).SetAsInteger(0);
        z("ROBNO").SetAsString(Robno);
        z("GUID_SLANJA").SetAsString(GUID_SLANJA);
        z("KNJIZENO").SetAsString("N");
        z("SIFRA_PLACANJA").SetAsInteger(1);
        z("SIFRA_KONTA").SetAsInteger(Vrednost(d.cdsKomitent, "SIFRA_KONTA").AsInteger());
        z("SIFRA_RADNIKA").SetAsInteger(DataModule1->cdsR.FieldByName("SIFRA_RADNIKA").AsInteger());
        z("ZAKLJUCANO").SetAsInteger(0);
        try {
            z("INVOICENUMBER").SetAsString(polje("INVOICENUMBER").AsString());
            z("DATEADDED").SetAsDateTime(polje("DATEADDED").AsDateTime());
        } catch (...) {
            // A receipt list without these columns sends its header without them.
        }
        const auto iznos = [&](const char* naziv) { return Iznos::Iz(polje(naziv).GetValue()); };
        // PLACENO is set only when the VIRMAN amount is zero; otherwise the field is left as
        // appended.
        if (iznos("VIRMAN") == Iznos()) z("PLACENO").SetAsInteger(1);
        // PL_IZNOS is the sum of KES, KARTICA and CEK passed through CeoDeo.
        z("PL_IZNOS").SetAsInt64((iznos("KES") + iznos("KARTICA") + iznos("CEK")).CeoDeo());
        // VEZA and BID are written only when positive.
        if (veza > 0) z("VEZA").SetAsInteger(veza);
        if (polje("BID").AsInteger() > 0) z("BID").SetAsInteger(polje("BID").AsInteger());
        z("SIFRA_KOMITENTA2").SetAsInteger(polje("SIFRA_KOMITENTA2").AsInteger());
        z("KOMITENT2").SetAsString(polje("NAPOMENA").AsString());
        z("SIFRA_KASE").SetAsInteger(0);
        // A receipt with an ID_MESTO_ISP is also marked KREDIT 1.
        if (!polje("ID_MESTO_ISP").IsNull()) {
            z("ID_MESTO_ISP").SetAsInteger(polje("ID_MESTO_ISP").AsInteger());
            z("KREDIT").SetAsInteger(1);
        }
        if (!polje("BROJ_RATA").IsNull()) z("BROJ_RATA").SetAsInteger(polje("BROJ_RATA").AsInteger());
        d.cdsNovcano.Post();

        // The note is added only when both BID and BROJ_RACUNA are positive: BROJ_RACUNA 57 gives
        // "Fiskalni isecak: 57". It comes after the header is posted, so the header's IDNOVCANO
        // can be copied onto it.
        if (polje("BID").AsInteger() > 0 && polje("BROJ_RACUNA").AsInteger() > 0) {
            OtvoriPrazan(d.cdsNovNap);
            d.cdsNovNap.Append();
            d.cdsNovNap.FieldByName("IDNOVCANO").SetAsInteger(z("IDNOVCANO").AsInteger());
            d.cdsNovNap.FieldByName("NAPOMENA")
                .SetAsString("Fiskalni isecak: " + std::to_string(polje("BROJ_RACUNA").AsInteger()));
            d.cdsNovNap.Post();
        }
        return d.IdNovcano;
    } catch (const platform::Exception& e) {
        LogujGreskuRadnika(d.cdsKomitent, e, "TBLSTATUS-TBLKONTA", 0);
        LogujGreskuDataSeta(d.cdsNovcano, e, db::UpdateKind::Insert, "DRELMO_Preuzimanje_JQ");
        d.cdsNovcano.Cancel();
        return -1;
    }
}
