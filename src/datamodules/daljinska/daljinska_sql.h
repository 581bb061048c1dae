/*
 * Query texts the module's item, note, stock batch movement, customer and stock batch buffers open
 * with, and the four generator calls its key statements run. The texts keep CRLF line breaks.
 */
#pragma once
// The statements of the row-buffer module, line for line.
namespace daljinska_sql {

// Every column of TBLPROMENE for the header bound to :idn. The select * is how cdsPromene gets its
// fields.
inline constexpr const char* kPromene =
    "select * from  TBLPROMENE\r\n"
    " where idnovcano= :idn";

// The notes of the header bound to :idn, in two columns.
inline constexpr const char* kNovNap =
    "select n.idnovcano, n.napomena\r\n"
    "\r\n"
    "from tblnov_napom n\r\n"
    "where n.idnovcano = :idn";

// The stock batch movements of the one item bound to :idp.
inline constexpr const char* kPromenaSarza =
    "select *\r\n"
    "from tblpromene_sarze s\r\n"
    "where s.idpromene = :idp";

// One customer by :SK. The inner join returns no row when the customer's status has no TBLSTATUS
// row. The two left joins keep the customer with null account columns when no account matches.
// SIFRA_STATUSA comes twice, from K and from S.
inline constexpr const char* kKomitent =
    "select K.SIFRA_KOMITENTA,\r\n"
    "       K.KOMITENT,\r\n"
    "       K.ADRESA,\r\n"
    "       K.TEL1,\r\n"
    "       K.ZIRO_RACUN,\r\n"
    "       K.SIFRA_KATEGORIJE,\r\n"
    "       K.SIFRA_STATUSA,\r\n"
    "       K.SIFRA_MESTA,\r\n"
    "       K.PIB,\r\n"
    "       K.E_MAIL,\r\n"
    "       K.RABAT,\r\n"
    "       K.PLACANJE,\r\n"
    "       K.DOZVOLJENO_ZADUZENJE,\r\n"
    "       K.DATUM_KUP,\r\n"
    "       K.PDV,\r\n"
    "       K.PDV_BROJ,\r\n"
    "       K.ID_RADNIK,\r\n"
    "       K.ZABRANA_IZD,\r\n"
    "       K.ID_CENOVNIKA,\r\n"
    "       K.ID_LINIJA,\r\n"
    "       K.JMBG,\r\n"
    "       K.BENEFIT_KARTICA,\r\n"
    "       K.IDRABATKAT,\r\n"
    "       S.SIFRA_STATUSA,\r\n"
    "       S.STATUS,\r\n"
    "       S.TIP,\r\n"
    "       S.CENA,\r\n"
    "       S.KUPAC,\r\n"
    "       S.DOBAVLJAC,\r\n"
    "       S.CENA_B,\r\n"
    "       S.KUPAC_AV,\r\n"
    "       S.DOBAVLJAC_AV,\r\n"
    "       KO.ID_KONTA,\r\n"
    "       KO.ANALITIKA,\r\n"
    "       KO.SUB_ANALITIKA,\r\n"
    "       KO.NAZIV_KONTA,\r\n"
    "       ka.sifra_konta\r\n"
    "from TBLKOMITENTI K\r\n"
    "inner join TBLSTATUS S on K.SIFRA_STATUSA = S.SIFRA_STATUSA\r\n"
    "left join TBLKONTO KO on KO.ANALITIKA = S.KUPAC\r\n"
    "left join tblkonta ka on s.kupac = ka.sifra_konta\r\n"
    "where K.SIFRA_KOMITENTA = :SK";

// Only batches with a positive quantity. They are ordered by expiry, then date, then ID, so
// batches with equal dates still come in a fixed order; this is the earliest-expiry-first order
// that the spreading over batches relies on.
inline constexpr const char* kLokacijaSarza =
    "select S.ID,\r\n"
    "       S.IDLOKACIJA,\r\n"
    "       S.KOL,\r\n"
    "       S.DATUM,\r\n"
    "       S.IDMESTOSARZE,\r\n"
    "       S.SIFRA_ROBE,\r\n"
    "       S.SIFRA_MAGACINA,\r\n"
    "       S.BROJ_SERIJE,\r\n"
    "       S.NAB_CENA,\r\n"
    "       S.REZERVISANO,\r\n"
    "       S.ROK_VAZENJA,\r\n"
    "       S.SIFRA_KOMITENTA,\r\n"
    "       S.BROJ_UF\r\n"
    "from TLOKACIJA_SARZA S\r\n"
    "where S.SIFRA_ROBE = :SR and\r\n"
    "S.SIFRA_MAGACINA = :SM and\r\n"
    "S.KOL > 0\r\n"
    "order by S.ROK_VAZENJA, S.DATUM, S.ID";

// Plain EXECUTE PROCEDURE calls without inputs or quoting. Unapred needs this form, and it matches
// the names by their capitals in the metadata.
inline constexpr const char* kNovcanoId = "EXECUTE PROCEDURE SP_GEN_TBLNOVCANO_ID";
inline constexpr const char* kPromeneId = "EXECUTE PROCEDURE SP_GEN_TBLPROMENE_ID";
inline constexpr const char* kPlacanjeId = "EXECUTE PROCEDURE SP_GEN_TBLNOV_PLACANJE_ID";
inline constexpr const char* kPromenaSarzaId = "EXECUTE PROCEDURE SP_GEN_TBLPROMENA_SARZE";

}  // namespace daljinska_sql
