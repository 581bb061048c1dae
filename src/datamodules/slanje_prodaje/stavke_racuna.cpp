// One item row of a receipt: a sale row copies the point-of-sale line; a row of a
// production document (SIR, MP or PR) carries the quantity, rate and tax code and
// computes its amounts from the two prices given (the upload gives 0 for both).
#include <cmath>
#include <string>

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/prazan_skup.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "platform/exception.h"

namespace {

enum class VrstaStavke { Prodaja, Sir, Mp, Pr };

// Rounded to cents as the original does it: through a double, times 100 in extended
// precision, halves to even, written as a double.
double Centi(Iznos iznos) {
    const long double stotine = static_cast<long double>(iznos.Double()) * 100.0L;
    return static_cast<double>(std::nearbyintl(stotine) * 0.01L);
}

}  // namespace

// The row is added to Daljinska's cdsPromene, while the point-of-sale line it may copy is read
// from this module's own cdsPromene. The changes are posted and then RasporediPoSarzama runs with
// the quantities read back from the row.
void Tdm_slanje_prodajeAPI::InsP(int sifraRobe, int magacin, const std::string& kod, Iznos kolicina, Iznos stopa,
                                 int sifraPoreza, Iznos ulaznaCena, Iznos cenaMagacina, int lager) {
    db::DataSet& s = Daljinska->cdsPromene;
    OtvoriPrazan(s);
    s.Append();
    // The key has to be on the row right after Append; without it the method throws before any
    // field is filled.
    if (s.FieldByName("IDPROMENE").IsNull())
        throw platform::DatabaseError("Stavka racuna nije dobila kljuc iz centralne baze");
    const auto f = [&s](const char* naziv) { return s.FieldByName(naziv); };
    // Reads a field back as Iznos, so later amounts are computed from the values the row actually
    // stored after rounding, not from the arguments.
    const auto procitano = [&s](const char* naziv) { return Iznos::Iz(s.FieldByName(naziv).GetValue()); };
    const auto linija = [this](const char* naziv) { return cdsPromene.FieldByName(naziv); };

    f("SIFRA_ROBE").SetAsInteger(sifraRobe);
    f("lager").SetAsInteger(lager);
    // cdsfis is opened here because the Pr test below reads SIFRA_DOK_PRIJEM_PR from it, while the
    // Sir and Mp document codes are compared with members.
    db::DataSet& fiskal = DataModule1->cdsfis;
    if (!fiskal.Active()) fiskal.Open();
    // The tests run in order: SIR, then MP, then the fiscal PR code, and any other document code
    // makes a sale row.
    const VrstaStavke vrsta = SifraDokumenta == SifraDokPrijemSir ? VrstaStavke::Sir
                              : SifraDokumenta == SifraDokPrijemMp ? VrstaStavke::Mp
                              : SifraDokumenta == fiskal.FieldByName("SIFRA_DOK_PRIJEM_PR").AsInteger()
                                  ? VrstaStavke::Pr
                                  : VrstaStavke::Prodaja;
    f("Kod").SetAsString(kod);
    f("magacin1").SetAsInteger(magacin);

    if (vrsta == VrstaStavke::Prodaja) {
        // A sale row takes its stock flag from the point-of-sale line, replacing the lager
        // argument written above.
        f("lager").SetAsInteger(linija("VODI_SE_LAGER").AsInteger());
        f("sifra_poreza").SetAsInteger(linija("SIFRA_POREZA").AsInteger());
        f("Stopa").SetValue(linija("STOPA").GetValue());
        // All three prices take the line's CENA.
        for (const char* cena : {"CENA", "CENA_MG", "izlaz_CENA"}) f(cena).SetValue(linija("CENA").GetValue());
        f("IZLAZ_KOL").SetValue(linija("KOLICINA").GetValue());
        f("VREDNOST_ROBE").SetValue(linija("IZNOS").GetValue());
        f("D_RABAT").SetAsInteger(0);
        for (const char* vrednost : {"VRED_MG", "POT_MG", "DUGUJE"}) f(vrednost).SetAsFloat(linija("IZNOS").AsFloat());
        f("POREZ").SetValue(linija("POREZ").GetValue());
        f("POSNOVI").SetValue(linija("OSNOVICA").GetValue());
        f("nv_ulaz").SetAsFloat(0.0);
        // ponder_cena is read from the appended row, not set by this method.
        f("nv_izlaz").SetAsFloat(linija("KOLICINA").AsFloat() * f("ponder_cena").AsFloat());
        f("stara_cena").SetValue(linija("STARA_CENA").GetValue());
        if (!linija("ID_POPDV").IsNull()) f("ID_POPDV").SetAsInteger(linija("ID_POPDV").AsInteger());
    } else {
        f("sifra_poreza").SetAsInteger(sifraPoreza);
        f("Stopa").SetAsDecimal(stopa.Decimal());
        f("CENA_MG").SetAsDecimal(cenaMagacina.Decimal());
        // Only SIR keeps the sign of the quantity: with quantity 2 and warehouse price 120, SIR
        // gives 240 and MP or PR give -240.
        const Iznos vrednost = vrsta == VrstaStavke::Sir ? kolicina * cenaMagacina : -kolicina * cenaMagacina;
        if (vrsta == VrstaStavke::Mp) f("ULAZ_CENA").SetAsDecimal(ulaznaCena.Decimal());
        // With no positive entry price, PR derives one from the warehouse price without the rate:
        // price 120 at rate 20 gives 120 / 1.2 = 100.
        if (vrsta == VrstaStavke::Pr)
            f("ULAZ_CENA")
                .SetAsDecimal((ulaznaCena > Iznos() ? ulaznaCena
                                                    : cenaMagacina / (Iznos::Celih(1) + stopa / Iznos::Celih(100)))
                                  .Decimal());
        // SIR is booked as output, MP and PR as input with the quantity negated: quantity 5 gives
        // ULAZ_KOL -5.
        f("ULAZ_KOL").SetAsDecimal((vrsta == VrstaStavke::Sir ? Iznos() : -kolicina).Decimal());
        f("IZLAZ_KOL").SetAsDecimal((vrsta == VrstaStavke::Sir ? kolicina : Iznos()).Decimal());
        // Centi follows the current rounding mode, which by default takes halves to even: 0.125
        // becomes 12.5 cents and is written as 0.12.
        f("VREDNOST_ROBE").SetAsFloat(Centi(vrednost));
        f("D_RABAT").SetAsInteger(0);
        f("VRED_MG").SetValue(f("VREDNOST_ROBE").GetValue());
        f(vrsta == VrstaStavke::Sir ? "POT_MG" : "DUG_MG").SetValue(f("VREDNOST_ROBE").GetValue());
        if (vrsta == VrstaStavke::Pr) {
            // The rate is multiplied first and divided last.
            const Iznos osnov = procitano("VREDNOST_ROBE");
            // With value -240 at rate 20 the tax is -240 * 20 / 120 = -40, and POSNOVU for
            // quantity 2 at entry price 100 is -200.
            f("POREZ").SetAsFloat(Centi(osnov * stopa / (stopa + Iznos::Celih(100))));
            f("POSNOVI").SetAsInteger(0);
            f("POSNOVU").SetAsFloat(Centi(-kolicina * procitano("ULAZ_CENA")));
        } else {
            // The rate factor is truncated to four places before it is multiplied.
            const Iznos s_ = procitano("Stopa");
            const Iznos osnov = procitano(vrsta == VrstaStavke::Sir ? "POT_MG" : "DUG_MG");
            f("POREZ").SetAsFloat(Centi(osnov * (s_ / (s_ + Iznos::Celih(100)))));
            // The base is taken as the value minus the stored tax, so base and tax always add up
            // to the stored value.
            f("POSNOVI").SetAsDecimal((osnov - procitano("POREZ")).Decimal());
        }
        f("nv_ulaz").SetAsDecimal((vrsta == VrstaStavke::Sir ? Iznos() : -ulaznaCena * kolicina).Decimal());
        f("nv_izlaz").SetAsFloat(vrsta == VrstaStavke::Sir ? kolicina.Double() * f("ponder_cena").AsFloat() : 0.0);
    }
    s.Post();
    Daljinska->RasporediPoSarzama(sifraRobe, magacin, procitano("IZLAZ_KOL"), procitano("ULAZ_KOL"));
}
