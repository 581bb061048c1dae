// The last look before a day sent back from a parked batch goes again: the centre may
// have come to hold that batch meanwhile (a late write of the service, a delete answered
// but not carried out), and the day must never reach it twice.
#include <string>
#include <vector>

#include "datamodules/direktna_naredba.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "datamodules/slanje_prodaje/slanje_prodaje_sql.h"
#include "datamodules/zapis.h"
#include "restapi/adresa_servisa.h"
#include "restapi/krajnje_tacke.h"

bool Tdm_slanje_prodajeAPI::RanijiPaketiSlobodni(int sifraMagacina, platform::DateTime dan) {
    cdsRanijiPaketi.Close();
    cdsRanijiPaketi.ParamByName("DATUM").SetAsDate(dan);
    cdsRanijiPaketi.ParamByName("SM").SetAsInteger(sifraMagacina);
    std::vector<std::string> guidovi;
    for (cdsRanijiPaketi.Open(); !cdsRanijiPaketi.Eof(); cdsRanijiPaketi.Next())
        guidovi.push_back(cdsRanijiPaketi.FieldByName("GUID_SLANJA").AsString());
    cdsRanijiPaketi.Close();

    const std::string naziv = platform::DateToStr(dan) + " magacin: " + std::to_string(sifraMagacina);
    bool slobodan = true;
    for (const std::string& guid : guidovi) {
        const Drzanje drzanje = CentarDrziPaket(guid);
        if (drzanje == Drzanje::Nista) continue;
        slobodan = false;
        if (drzanje == Drzanje::Ceo) {
            PotvrdiVracene(guid);
            Loguj("Centrala ipak ima ceo paket, dan se ne salje ponovo: " + naziv + " GUID: " + guid, Critical);
            continue;
        }
        // Only a delete the centre then verifiably carried out lets the day go: the next
        // run asks again.
        const std::string adresa = restapi::AdresaServisa(*Helper)->DajVrednost();
        const restapi::OdgovorServisa brisanje =
            restapi::Posalji(*Helper, adresa, restapi::kBrisiPazar, restapi::ZahtevGuid(guid));
        Loguj("Centrala ima deo paketa, " + std::string(brisanje.DajUspeh() ? "ponovo obrisan" : "brisanje nije uspelo") +
                  ", dan ceka: " + naziv + " GUID: " + guid,
              Critical);
    }
    return slobodan;
}

void Tdm_slanje_prodajeAPI::PotvrdiVracene(const std::string& guid) {
    DirektnaNaredba potvrdi(*Helper, slanje_prodaje_sql::kPotvrdiVraceneStavke);
    potvrdi.Konekcija().StartTransaction();
    potvrdi.Naredba().ParamByName("GUID").SetAsString(guid);
    potvrdi.Naredba().Execute();
    potvrdi.Naredba().SetSql(slanje_prodaje_sql::kPotvrdiVracene);
    potvrdi.Naredba().Execute();
    potvrdi.Konekcija().Commit();
}
