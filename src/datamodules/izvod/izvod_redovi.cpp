// The four rows of a payment posting, field by field.
#include <string>

#include "datamodules/daljinska/kljucevi_racuna.h"
#include "datamodules/data_module1/data_module1.h"
#include "datamodules/izvod/izvod.h"
#include "datamodules/prazan_skup.h"
#include "platform/date_time.h"
#include "platform/exception.h"

namespace {

// An integer of a settings row of the local database module, opened when closed.
int Podesavanje(db::DataSet& skup, const char* polje) {
    // Opens the settings dataset when it is closed and leaves it open, then reads the field from
    // its current row.
    if (!skup.Active()) skup.Open();
    return skup.FieldByName(polje).AsInteger();
}

// With the receipt's keys, the ID comes from them; otherwise the generator is run on its own
// connection and its ID field is read.
int Izvrsi(db::Statement& generator, KljuceviRacuna* kljucevi) {
    if (kljucevi) return kljucevi->Izvuci(generator, "ID");
    generator.Run();
    return generator.FieldByName("ID").AsInteger();
}

}  // namespace

void TdmIzvod::PostaviRedove(Iznos iznos, db::DataSet& izvor, int veza) {
    // Checked before any key is drawn, since the settings row is read midway through filling the
    // document row.
    if (!DataModule1) throw platform::Exception("TdmIzvod: lokalni modul ne postoji");
    // The statement row's text: for example, BID 123 and MAGACIN 5 give "Placeno u maloprodaji po
    // racunu:123 5".
    const std::string opis = "Placeno u maloprodaji po racunu:" + izvor.FieldByName("BID").AsString() + " " +
                             izvor.FieldByName("MAGACIN").AsString();
    // Evaluated at each use: veza 7 gives 7 for every link, while veza 0 reads the source row's
    // IDNOVCANO (say 42) each time.
    const auto link = [&] { return veza > 0 ? veza : izvor.FieldByName("IDNOVCANO").AsInteger(); };
    const auto danas = [] { return platform::DateTime::Today(); };
    // The amount at scale four, for example 1234.5 as 12345000 units; it is written unchanged into
    // every amount field.
    const db::Decimal kolicina = iznos.Decimal();
    const db::Decimal nula{0, 0};

    // The posting's four keys in one exchange, in the order the rows draw them.
    if (Kljucevi) Kljucevi->Unapred({&procNovcano, &spGenIzvodi, &spIzvodR, &spIzvodR});
    const int idDokumenta = Izvrsi(procNovcano, Kljucevi);
    OtvoriPrazan(cdsNI);
    cdsNI.Append();
    const auto ni = [&](const char* polje) { return cdsNI.FieldByName(polje); };
    ni("IDNOVCANO").SetAsInteger(idDokumenta);
    ni("SIFRA_KOMITENTA").SetAsInteger(izvor.FieldByName("SIFRA_KOMITENTA").AsInteger());
    ni("SIFRA_MAGACINA_U").SetAsInteger(0);
    ni("SIFRA_MAGACINA").SetAsInteger(1070);
    ni("SIFRA_DOKUMENTA").SetAsInteger(7020);
    ni("BROJ_KEPU").SetAsInteger(0);
    ni("BROJ_KALKULACIJE").SetAsInteger(0);
    ni("OPIS").SetAsString("Placanje");
    // The receipt's date serves four of the document's dates; only DATUMVALUTE takes today's date.
    const platform::DateTime datumDpo = izvor.FieldByName("DATUMDPO").AsDateTime();
    ni("DATUMDPO").SetAsDateTime(datumDpo);
    ni("DATUMVALUTE").SetAsDateTime(danas());
    ni("DATUM_IZD").SetAsDateTime(datumDpo);
    ni("DATUMPDV").SetAsDateTime(datumDpo);
    ni("DATUM_PRIJEMA").SetAsDateTime(datumDpo);
    ni("KURS").SetAsDecimal(db::Decimal{1, 0});
    for (const char* polje : {"ZAVRSENO", "FAKTURISANO", "PLACENO", "INO_DOKUMENT", "PRIJEM", "AVANS"})
        ni(polje).SetAsInteger(0);
    ni("ROBNO").SetAsString(std::to_string(izvor.FieldByName("D_ROBNO").AsInteger()));
    ni("KNJIZENO").SetAsString("N");
    ni("NAPOMENE").SetAsString("N");
    ni("SIFRA_PLACANJA").SetAsInteger(0);
    ni("VEZA").SetAsInteger(link());
    // Only a setting of exactly 1 selects KONTO_KUPCA; any other value selects KUPAC_KONTO_K.
    const bool kontoKupca = Podesavanje(DataModule1->cdsSystem, "RACUNMP_KONTO") == 1;
    ni("SIFRA_KONTA").SetAsInteger(izvor.FieldByName(kontoKupca ? "KONTO_KUPCA" : "KUPAC_KONTO_K").AsInteger());
    ni("SIFRA_RADNIKA").SetAsInteger(TekuciRadnik());
    ni("ZAKLJUCANO").SetAsInteger(0);
    for (const char* polje : {"PL_IZNOS", "PDV18", "PDV8", "DUGUJE18", "DUGUJE8", "DUGUJE0", "DUGUJE", "POTRAZUJE"})
        ni(polje).SetAsDecimal(nula);
    ni("ODLOZENO").SetAsInteger(0);
    // The later rows copy fields from cdsNI's current row, so its cursor must stay on this posted
    // row until the last distribution row is filled.
    cdsNI.Post();

    const int idIzvoda = Izvrsi(spGenIzvodi, Kljucevi);
    OtvoriPrazan(cdsIzvod);
    cdsIzvod.Append();
    const auto iz = [&](const char* polje) { return cdsIzvod.FieldByName(polje); };
    iz("ID").SetAsInteger(idIzvoda);
    iz("IDNOVCANO").SetAsInteger(idDokumenta);
    iz("SIFRA_KOMITENTA").SetValue(ni("SIFRA_KOMITENTA").GetValue());
    // ID_KONTA and SIFRA_KONTA both take the document's account; KONTO below holds the same number
    // as text.
    iz("ID_KONTA").SetValue(ni("SIFRA_KONTA").GetValue());
    iz("SIFRA_KONTA").SetValue(ni("SIFRA_KONTA").GetValue());
    iz("OPIS").SetAsString(opis);
    iz("DATUM").SetValue(ni("DATUMDPO").GetValue());
    iz("KURS").SetAsInteger(1);
    iz("PLACENO").SetAsInteger(1);
    iz("SIFRA_RADNIKA").SetValue(ni("SIFRA_RADNIKA").GetValue());
    iz("DUGUJE").SetAsInteger(0);
    // The statement row carries the amount on the credit side only.
    iz("POTRAZUJE").SetAsDecimal(kolicina);
    iz("KONTO").SetAsString(std::to_string(ni("SIFRA_KONTA").AsInteger()));
    iz("SUBANALITIKA").SetAsInteger(0);
    iz("VEZA").SetAsInteger(link());
    cdsIzvod.Post();

    // The first distribution row on the debit side, the second on the credit side.
    for (const bool prvi : {true, false}) {
        const int idRaspodele = Izvrsi(spIzvodR, Kljucevi);
        OtvoriPrazan(cdsIzvodRasp);
        cdsIzvodRasp.Append();
        const auto r = [&](const char* polje) { return cdsIzvodRasp.FieldByName(polje); };
        r("ID").SetAsInteger(idRaspodele);
        r("IDIZVODA").SetAsInteger(idIzvoda);
        // Unlike the statement row, the distribution rows' IDNOVCANO is the link, not the new
        // document's key.
        r("IDNOVCANO").SetAsInteger(link());
        r("IZNOS").SetAsDecimal(kolicina);
        // Taken per row, so the two rows' SYSDATE values can differ.
        r("SYSDATE").SetAsDateTime(platform::DateTime::Now());
        r("DATUM").SetValue(ni("DATUMDPO").GetValue());
        r("SIFRA_KONTA").SetValue(ni("SIFRA_KONTA").GetValue());
        r("SIFRA_KOMITENTA").SetValue(ni("SIFRA_KOMITENTA").GetValue());
        r("DATUM_DOK").SetValue(ni("DATUMDPO").GetValue());
        r(prvi ? "IDN2" : "IDN1").SetAsInteger(link());
        r(prvi ? "IDI1" : "IDI2").SetAsInteger(idIzvoda);
        r("DUGUJE").SetAsDecimal(prvi ? kolicina : nula);
        r("POTRAZUJE").SetAsDecimal(prvi ? nula : kolicina);
        r("IZNOS_DOK").SetAsDecimal(kolicina);
        r("KURS1").SetAsInteger(1);
        r("KURS2").SetAsInteger(1);
        r("DATUM_RADA").SetAsDateTime(danas());
        r("DATUMVALUTE").SetValue(ni("DATUMVALUTE").GetValue());
        cdsIzvodRasp.Post();
    }
}
