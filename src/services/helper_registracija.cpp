// Keeping this computer's row of TBLRACUNARI current: inserted at the first start,
// rewritten at every later one, counting the starts at which the computer's name or
// addresses had changed.
#include <memory>

#include "db/connection.h"
#include "db/statement.h"
#include "platform/text.h"
#include "services/helper.h"
#include "platform/caught_error.h"

namespace {

std::string TekstAdresa(const std::vector<std::string>& adrese) {
    std::string tekst;
    for (const auto& adresa : adrese) {
        if (!tekst.empty()) tekst += "|";
        tekst += adresa;
    }
    return tekst;
}

TRezultat<bool> Ishod(bool uspeh, std::string poruka) {
    return std::make_unique<TRezultatOperacije<bool>>(uspeh, uspeh, std::move(poruka));
}

}  // namespace

// Looks the computer up by GUID, then reuses the one statement for INSERT when no row exists or
// UPDATE when one does; the five shared parameters are bound after the branch, once the final SQL
// is set.
TRezultat<bool> THelper::RegistrujRacunar(TCompInfo info) {
    try {
        const std::string adrese = TekstAdresa(info.IpAdrese);
        const auto konekcija = Preuzmi(DajKonekciju(false));
        db::Statement upit(*konekcija, "SELECT * FROM TBLRACUNARI WHERE GUID = :GUID");
        upit.ParamByName("GUID").SetAsString(info.Guid);
        upit.Open();
        if (upit.Eof()) {
            upit.Close();
            upit.SetSql(
                "INSERT INTO TBLRACUNARI (GUID, VERZIJA_MP, VERZIJA_SINHRO, NAZIV_RACUNARA, IP) "
                "VALUES (:GUID, :VERZIJA_MP, :VERZIJA_SINHRO, :NAZIV_RACUNARA, :IP)");
        } else {
            // Stored values are read before Close, while the cursor still holds the row.
            int brojPromena = upit.FieldByName("INFO_BROJ_PROMENA").AsInteger();
            const std::string sacuvanNaziv = upit.FieldByName("NAZIV_RACUNARA").AsString();
            const std::string sacuvaneAdrese = upit.FieldByName("IP").AsString();
            std::string stariNaziv;
            std::string stareAdrese;
            // SameText compares without regard to case, so a stored "PC1" against "pc1" is no
            // change. When nothing changed, STARI_NAZIV and STARI_IP are rewritten empty, so they
            // hold previous values only right after a start that changed something.
            if (!platform::SameText(sacuvanNaziv, info.NazivRacunara) || !platform::SameText(sacuvaneAdrese, adrese)) {
                stariNaziv = sacuvanNaziv;
                stareAdrese = sacuvaneAdrese;
                ++brojPromena;
            }
            upit.Close();
            upit.SetSql(
                "UPDATE TBLRACUNARI SET VERZIJA_MP = :VERZIJA_MP, VERZIJA_SINHRO = :VERZIJA_SINHRO, "
                "NAZIV_RACUNARA = :NAZIV_RACUNARA, IP = :IP, INFO_BROJ_PROMENA = :INFO_BROJ_PROMENA, "
                "STARI_NAZIV = :STARI_NAZIV, STARI_IP = :STARI_IP WHERE GUID = :GUID");
            upit.ParamByName("INFO_BROJ_PROMENA").SetAsInteger(brojPromena);
            upit.ParamByName("STARI_NAZIV").SetAsString(stariNaziv);
            upit.ParamByName("STARI_IP").SetAsString(stareAdrese);
        }
        upit.ParamByName("GUID").SetAsString(info.Guid);
        upit.ParamByName("VERZIJA_MP").SetAsString(info.VerzijaMp);
        upit.ParamByName("VERZIJA_SINHRO").SetAsString(info.VerzijaSinhro);
        upit.ParamByName("NAZIV_RACUNARA").SetAsString(info.NazivRacunara);
        upit.ParamByName("IP").SetAsString(adrese);
        upit.Execute();
        return Ishod(true, "");
    } catch (...) {
        // Any failure, in the query or the write, returns false with the current error's
        // description, or this fixed text when it has none.
        return Ishod(false, platform::DescribeCurrentError().TextOr("Greska pri proveri Rest API vrednosti u tblhost."));
    }
}
