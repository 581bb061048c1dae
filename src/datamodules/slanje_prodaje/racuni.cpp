// The day's receipts: the checks before them, the stock check of the day's articles,
// the walk over the receipts that fills the request, and the one POST of the day.
#include <memory>
#include <string>
#include <vector>

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/izvod/izvod.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/slanje_prodaje/grupe_racuna.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "datamodules/zapis.h"
#include "platform/exception.h"
#include "restapi/adresa_servisa.h"
#include "restapi/krajnje_tacke.h"

namespace {

const char* const kNemaPodataka =
    "Nema podataka za prenos!!! \nProverite u pregledu raeuna da li postoje stavke i zaglavlje za odabrani magacin "
    "i datum.";

// Whatever way the run ends, the key draws of a receipt it stopped in are committed
// and no half-built receipt stays in the buffers for the next.
struct KrajDana {
    TDMDaljinska& daljinska;
    ~KrajDana() {
        try {
            daljinska.Kljucevi.Zavrsi();
        } catch (...) {
            // The run has ended on its own error already; the connections are let go.
        }
        try {
            daljinska.IsprazniBafere();
        } catch (...) {
            // Emptying memory fails only with the memory itself; nothing is left to do.
        }
    }
};

}  // namespace

void Tdm_slanje_prodajeAPI::ProcitajMagacin(int sifraMagacina) {
    cdsMg.Close();
    cdsMg.ParamByName("SM").SetAsInteger(sifraMagacina);
    cdsMg.Open();
}

bool Tdm_slanje_prodajeAPI::ProveriArtikle() {
    const int robno = cdsMg.FieldByName("ROBNO").AsInteger();
    const int prebaciProdaju = cdsMg.FieldByName("PREBACI_PRODAJU").AsInteger();
    for (cdsZaPrenos.First(); !cdsZaPrenos.Eof(); cdsZaPrenos.Next()) {
        const bool uCentrali = Iznos::Iz(cdsZaPrenos.FieldByName("DODAJ_PROIZ").GetValue()) > Iznos() &&
                               cdsZaPrenos.FieldByName("VODI_SE_LAGER").AsInteger() == 1 && robno == 1;
        if (!uCentrali) continue;
        if (prebaciProdaju == 1) {
            cdsZaPrenos.Edit();
            cdsZaPrenos.FieldByName("VODI_SE_LAGER").SetAsInteger(0);
            cdsZaPrenos.Post();
        } else if (prebaciProdaju == 0) {
            const std::string artikal = cdsZaPrenos.FieldByName("ARTIKAL").AsString();
            Loguj("U centrali na lageru nema dovoljno artikala koje ste prodali!!! " + artikal, Critical);
            Loguj(artikal, Critical);
            return false;
        }
    }
    return true;
}

bool Tdm_slanje_prodajeAPI::PosaljiPodatke(int sifraMagacina) {
    const KrajDana krajDana{*Daljinska};
    Daljinska->IsprazniBafere();

    cdsZaPrenos.Close();
    cdsZaPrenos.SetFiltered(false);
    cdsZaPrenos.ParamByName("D1").SetAsDate(DatumSlanja);
    cdsZaPrenos.ParamByName("SM").SetAsInteger(sifraMagacina);
    cdsZaPrenos.Open();
    ZapisiAkoDebug("Tdm_slanje_prodaje::PosaljiPodatke() * * * * * * * *   cdsZaPrenos RecordCount =  " +
                       std::to_string(cdsZaPrenos.RecordCount()),
                   Critical);
    cdsNovcano.Open();
    if (!cdsNovcano.Active()) {
        ZapisiAkoDebug("Tdm_slanje_prodaje::PosaljiPodatke() Nije startovan cdsNovcano!", Critical);
        return false;
    }
    if (cdsNovcano.IsEmpty())
        ZapisiAkoDebug("Tdm_slanje_prodaje::PosaljiPodatke() Broj podataka za prenos = 0!", Critical);
    if (!Konekcije->KonenktujDaljinskuBazu()) {
        Loguj("Tdm_slanje_prodaje::PosaljiPodatke() Nemate konekciju sa serverom!!!", Critical);
        return false;
    }
    if (!cdsZaPrenos.Active() || cdsZaPrenos.IsEmpty()) {
        Loguj("Nemate ni jedan racun za prenos!!! datum:" + platform::DateToStr(DatumSlanja) +
                   " magacin:" + std::to_string(sifraMagacina) +
                   " cdsZaPrenos je aktivan:" + (cdsZaPrenos.Active() ? "1" : "0"),
               Critical);
        return false;
    }

    ProcitajMagacin(sifraMagacina);
    if (!ProveriArtikle()) return false;
    if (!Konekcije->KonenktujDaljinskuBazu()) throw platform::Abort();
    cdsZaPrenos.SetFiltered(false);
    cdsZaPrenos.SetFilter("VODI_SE_LAGER = 0");
    cdsZaPrenos.SetFiltered(true);

    try {
        // Each receipt's groups become text as the receipt completes: the day's request
        // is held as its text, never as the tree of all its rows.
        json::ObjectText zahtev;
        Robno = cdsMg.FieldByName("ROBNO").AsInteger() == 0 ? "1" : "0";
        if (cdsNovcano.IsEmpty()) {
            Loguj(kNemaPodataka, Critical);
            Loguj(std::string("Tdm_slanje_prodaje   ") + kNemaPodataka, Critical);
            return true;
        }
        cdsNovcano.First();
        Loguj("Tdm_slanje_prodaje   * * * * * * * *   P O S A LJ I  P O D A T K E  * * * * * * * * * * * * * *    "
               "Ukupno racuna za prenos:" +
                   std::to_string(cdsNovcano.RecordCount()),
               Critical);
        int brojGrupe = 1;
        // One payment posting module serves every receipt of the day, emptied after each:
        // its statements stay prepared and its datasets open.
        TdmIzvod izvod(VlasnikModula::Kreator);
        izvod.Kljucevi = &Daljinska->Kljucevi;
        provereUnapred_.clear();
        for (; !cdsNovcano.Eof(); cdsNovcano.Next())
            if (!DodajRacun(zahtev, brojGrupe, izvod)) return false;
        provereUnapred_.clear();

        // Every key of the day is committed before the request goes out.
        Daljinska->Kljucevi.Zavrsi();
        const std::string adresa = restapi::AdresaServisa(*Helper)->DajVrednost();
        const restapi::OdgovorServisa odgovor = restapi::PosaljiTelo(*Helper, adresa, restapi::kInsert, zahtev.Take());
        if (!odgovor.DajUspeh()) {
            Loguj("Neuspeh pri slanju racuna na server: " + odgovor.DajPoruku(), Critical);
            return false;
        }
        // Receipts left in 'P' would make the day look unsent: its batch waits for the
        // confirmation, which marks them once the service confirms it.
        if (AzurirajStatusPosleSlanja(sifraMagacina, DatumSlanja) == 0) {
            Loguj("Tdm_slanje_prodaje::PosaljiPodatke() AzurirajStatusPosleSlanja = 0 Nije uspelo azuriranje posle "
                  "slanja!!! GUID: " + GUID_SLANJA,
                  Critical);
            return false;
        }
        return true;
    } catch (...) {
        ZapisiUhvacenu("Tdm_slanje_prodaje::PosaljiPodatke greska: ", "Tdm_slanje_prodaje::PosaljiPodatke nedefinisana greska");
        return false;
    }
}

bool Tdm_slanje_prodajeAPI::DodajRacun(json::ObjectText& zahtev, int& brojGrupe, TdmIzvod& izvod) {
    if (cdsPromene.IsEmpty()) {
        Loguj("Tdm_slanje_prodaje::btSyncClick  Za racune iz mp_fisk_z:" + cdsNovcano.FieldByName("datumdpo").AsString() +
                   " nema vezana ni jedna stavka!!! " + cdsNovcano.FieldByName("placanje").AsString(),
               Critical);
        return true;
    }
    ProveriKomitenteUnapred();
    // The receipt's reads on the local database join the group's transactions, and so
    // does the next receipt's items query.
    for (db::Connection* lokalna :
         {&Konekcije->LC.Connection(), &DataModule1->SCL1.Connection(), &Daljinska->SQLConnection1.Connection()})
        Daljinska->Kljucevi.Pridruzi(*lokalna);
    // The header's key and, for a customer the service lets through, its items' keys in
    // one exchange, in the order the rows draw them.
    std::vector<db::Statement*> kljucevi{&Daljinska->spNovcano};
    if (KomitentPropusten()) kljucevi.insert(kljucevi.end(), cdsPromene.RecordCount(), &Daljinska->spPromene);
    Daljinska->Kljucevi.Unapred(kljucevi);
    SifraDokumenta = cdsNovcano.FieldByName("sifra_dokumenta").AsInteger();
    const int magacin = cdsNovcano.FieldByName("sifra_magacina").AsInteger();
    const int idNovcano = InsertNovcano(magacin, magacin, -1);
    if (idNovcano == -1) {
        Loguj("Greska pri InsertNovcano", Critical);
        return false;
    }
    ZapisiAkoDebug("Tdm_slanje_prodaje::PosaljiPodatke() InsertNovcano() idnovcano= " + std::to_string(idNovcano),
                   Critical);
    if (cdsNovcano.FindField("idnovcano") && cdsNovcano.FindField("ukupno")) {
        const auto iznos = [&](const char* polje) { return Iznos::Iz(cdsNovcano.FieldByName(polje).GetValue()); };
        const Iznos ukupno = iznos("kes") + iznos("kartica") + iznos("cek") + iznos("virman");
        cdsNovcano.Edit();
        cdsNovcano.FieldByName("idnovcano").SetAsInteger(idNovcano);
        cdsNovcano.FieldByName("ukupno").SetAsDecimal(ukupno.Decimal());
        cdsNovcano.Post();
    }
    const int brojStavki = cdsPromene.RecordCount();
    Loguj("Broj stavki racuna: " + std::to_string(brojStavki), Critical);
    int indeks = 0;
    for (cdsPromene.First(); !cdsPromene.Eof(); cdsPromene.Next(), ++indeks) {
        ZapisiAkoDebug("Tdm_slanje_prodaje g4::PosaljiPodatke() InsP() Datum= " +
                           cdsNovcano.FieldByName("datumdpo").AsString() + " kod= " +
                           cdsPromene.FieldByName("kod").AsString() + " " + std::to_string(indeks) + "/" +
                           std::to_string(brojStavki),
                       Critical);
        InsP(cdsPromene.FieldByName("sifra_robe").AsInteger(), magacin, cdsPromene.FieldByName("kod").AsString(),
             Iznos::Iz(cdsPromene.FieldByName("kolicina").GetValue()),
             Iznos::Iz(cdsPromene.FieldByName("stopa").GetValue()), cdsPromene.FieldByName("sifra_poreza").AsInteger(),
             Iznos(), Iznos(), 1);
    }
    const Iznos zaKnjizenje = InsertPlacanje();
    izvod.SnimiIzvodDaljinski(-1, &cdsNovcano, zaKnjizenje, idNovcano);
    // The receipt's last key is drawn; the group goes on or ends here.
    Daljinska->Kljucevi.ZavrsiRacun();

    const std::string naziv = GUID_SLANJA + "~" + std::to_string(brojGrupe);
    TDMDaljinska& b = *Daljinska;
    zahtev.Add(naziv, GrupaRacuna(*Helper, b.cdsNovcano, b.cdsPromene, b.cdsPlacanje, b.cdsNovNap, b.cdsPromenaSarza));
    zahtev.Add(naziv + "izvod", GrupaKnjizenja(*Helper, izvod.cdsNI, izvod.cdsIzvod, izvod.cdsIzvodRasp));
    ++brojGrupe;
    Daljinska->IsprazniBafere();
    izvod.IsprazniRedove();
    return true;
}
