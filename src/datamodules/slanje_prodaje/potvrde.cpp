// The confirmation of the batches sent before: the service's status of each batch that
// waits at GRESKA 2, and the outcome written back into the sending log in one apply.
#include <set>
#include <string>

#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "datamodules/zapis.h"
#include "restapi/adresa_servisa.h"
#include "restapi/iznos_pazara.h"
#include "restapi/krajnje_tacke.h"
#include "restapi/statusi_provere.h"

namespace {

// The tolerance of the second check: the central payments may differ by rounding.
constexpr Iznos kTolerancija = Iznos::IzDesetHiljaditih(1000);
constexpr int kNijeStigao = 151;  // withdrawn by the clean-up and sent again

Iznos Apsolutno(Iznos iznos) { return iznos < Iznos() ? -iznos : iznos; }

}  // namespace

bool Tdm_slanje_prodajeAPI::ProveriProdaju() {
    const std::string adresa = restapi::AdresaServisa(*Helper)->DajVrednost();
    if (!PotvrdiPoslate(adresa)) return false;
    if (!OcistiNeuspele(adresa)) return false;
    NajaviVraceneDane();
    return true;
}

bool Tdm_slanje_prodajeAPI::PotvrdiPoslate(const std::string& adresa) {
    cdsPotvrde.Close();
    cdsPotvrde.Open();
    if (cdsPotvrde.IsEmpty()) return true;
    Loguj("Provera prodaje pocinje", Debug);

    std::vector<std::string> guidovi;
    for (cdsPotvrde.First(); !cdsPotvrde.Eof(); cdsPotvrde.Next())
        guidovi.push_back(cdsPotvrde.FieldByName("GUID_SLANJA").AsString());
    const restapi::OdgovorServisa odgovor =
        restapi::Posalji(*Helper, adresa, restapi::kProvera, restapi::ZahtevProvera(guidovi));
    if (!odgovor.DajUspeh()) {
        Loguj("Neuspeh pri slanju racuna za proveru na Pelorin API.", Critical);
        return true;
    }
    std::set<std::string> imenovani;
    for (const json::Member& clan : odgovor.DajVrednost().Members()) imenovani.insert(clan.name);

    restapi::ProcitajStatuse(odgovor.DajVrednost(), [&](const std::string& guid, const std::string& status) {
        if (!cdsPotvrde.Locate("GUID_SLANJA", db::Value::Text(guid))) return;
        try {
            cdsPotvrde.Edit();
        } catch (...) {
            Loguj("GUID: " + guid + " neuspeh na na cdsPotvrde->Edit()", Critical);
        }
        if (restapi::JeStatus(status, "NP")) {
            DrugaProvera(guid);
        } else if (!ProveriPazar(adresa, guid, status)) {
            cdsPotvrde.Cancel();
            return;
        }
        if (!OznaciPotvrdjen(guid)) {
            cdsPotvrde.Cancel();
            return;
        }
        try {
            cdsPotvrde.Post();
        } catch (...) {
            Loguj("GUID: " + guid + " neuspeh na cdsPotvrde->Post()", Critical);
        }
    });
    ProveriRok(imenovani);

    return PrimeniDnevnik(cdsPotvrde);
}

// A batch the service named may be held by it: sending its day again would give the
// centre the day twice, so only the service's word settles it. One it never answered
// for is withdrawn at the service before its day can go again.
void Tdm_slanje_prodajeAPI::ProveriRok(const std::set<std::string>& imenovani) {
    for (cdsPotvrde.First(); !cdsPotvrde.Eof(); cdsPotvrde.Next()) {
        if (cdsPotvrde.FieldByName("GRESKA").AsInteger() != 2 || cdsPotvrde.FieldByName("PREKO_ROKA").AsInteger() == 0)
            continue;
        const std::string guid = cdsPotvrde.FieldByName("GUID_SLANJA").AsString();
        if (imenovani.contains(guid)) {
            Loguj("Paket ceka potvrdu duze od 6 sati, dan se ne salje ponovo: " +
                       platform::DateToStr(cdsPotvrde.FieldByName("DATUM").AsDateTime()) + " GUID: " + guid,
                   Critical);
            continue;
        }
        Loguj("GUID: " + guid + " nije stigao do servera", Critical);
        cdsPotvrde.Edit();
        cdsPotvrde.FieldByName("GRESKA").SetAsInteger(kNijeStigao);
        cdsPotvrde.Post();
    }
}

bool Tdm_slanje_prodajeAPI::PrimeniDnevnik(db::DataSet& skup) {
    const std::string prefiks = "Neuspeh na " + skup.Name() + "->ApplyUpdates(): ";
    try {
        skup.ApplyUpdates(0);
    } catch (...) {
        ZapisiUhvacenu(prefiks, prefiks + "nedefinisana");
        return false;
    }
    return true;
}

// Marked before the outcome is stored: a batch confirmed with its receipts still in 'P'
// would leave its day to be chosen and sent again.
bool Tdm_slanje_prodajeAPI::OznaciPotvrdjen(const std::string& guid) {
    if (cdsPotvrde.FieldByName("GRESKA").AsInteger() != 0) return true;
    if (AzurirajStatusPosleSlanja(cdsPotvrde.FieldByName("SIFRA_MAGACINA").AsInteger(),
                                  cdsPotvrde.FieldByName("DATUM").AsDateTime(), guid) != 0)
        return true;
    Loguj("GUID: " + guid + " je potvrdjen, a nije uspelo azuriranje posle slanja!!! Ostaje na proveri.", Critical);
    return false;
}

// A batch the centre never received also sums to 0 there: only its receipts under the
// GUID show that the centre holds it, so that a day whose receipts net to 0 is not taken
// for sent.
void Tdm_slanje_prodajeAPI::DrugaProvera(const std::string& guid) {
    const bool drzi = CentarDrzi(guid);
    const Iznos centralno = Iznos::Iz(cdsDrugaProvera.FieldByName("IZNOS").GetValue());
    const Iznos lokalno = Iznos::Iz(cdsPotvrde.FieldByName("IZNOS").GetValue());
    if (drzi && Apsolutno(lokalno - centralno) <= kTolerancija) {
        cdsPotvrde.FieldByName("GRESKA").SetAsInteger(0);
        Loguj("GUID: " + guid + " je iz druge provere prosao na server.", Info);
    } else {
        Loguj("GUID: " + guid + " nije stigao do servera", Critical);
        cdsPotvrde.FieldByName("GRESKA").SetAsInteger(kNijeStigao);
    }
}

bool Tdm_slanje_prodajeAPI::CentarDrzi(const std::string& guid) {
    cdsDrugaProvera.Close();
    cdsDrugaProvera.ParamByName("guid").SetAsString(guid);
    cdsDrugaProvera.Open();
    return cdsDrugaProvera.FieldByName("BROJ").AsInteger() > 0;
}

// A request that did not go through says nothing of the takings: the batch is asked
// about again next time. Only a reply without a numeric "pazar" counts as none.
bool Tdm_slanje_prodajeAPI::ProveriPazar(const std::string& adresa, const std::string& guid,
                                         const std::string& status) {
    const std::string bezPazara = "Server nije vratio koliko je preneto pazara za guid: " + guid;
    const restapi::OdgovorServisa odgovor =
        restapi::Posalji(*Helper, adresa, restapi::kPazarTotal, restapi::ZahtevGuid(guid));
    if (!odgovor.DajUspeh()) {
        Loguj(bezPazara + " (" + odgovor.DajPoruku() + ")", Critical);
        return false;
    }
    const auto desetHiljaditi = restapi::IznosPazara(odgovor.DajVrednost());
    if (!desetHiljaditi) Loguj(bezPazara, Critical);
    const Iznos server = Iznos::IzDesetHiljaditih(desetHiljaditi.value_or(0));

    cdsPotvrde.FieldByName("server_iznos").SetAsDecimal(server.Decimal());
    const Iznos lokalno = Iznos::Iz(cdsPotvrde.FieldByName("IZNOS").GetValue());
    const Iznos upisano = Iznos::Iz(cdsPotvrde.FieldByName("server_iznos").GetValue());
    if (upisano != lokalno) {
        Loguj("Razlika u pazarima, GUID: " + guid + " lokal: " + lokalno.Tekst() + " server: " + server.Tekst(),
               Critical);
        cdsPotvrde.FieldByName("GRESKA").SetAsInteger(152);
    } else if (!status.empty()) {
        Loguj("Greska, no nema razlike u pazaru, GUID: " + guid + " greska: " + status, Critical);
        cdsPotvrde.FieldByName("GRESKA").SetAsInteger(153);
    } else {
        cdsPotvrde.FieldByName("GRESKA").SetAsInteger(0);
    }
    return true;
}
