#pragma once
// The statements of the sales upload module, line for line.
#include <string>

namespace slanje_prodaje_sql {

inline constexpr const char* kNeSalje =
    "select OTKAZANO\r\n"
    "from PROC_MP_SET_NE_SALJI(:DATUM, :SM)";

inline constexpr const char* kMg =
    "select M.SIFRA_MAGACINA,\r\n"
    "       M.SIFRA_DELATNOSTI,\r\n"
    "       M.SEDISTE,\r\n"
    "       ADRESA,\r\n"
    "       M.ID_CENOVNIK,\r\n"
    "       M.MAGACIN,\r\n"
    "       M.VEZANI_MG,\r\n"
    "       M.ROBNO,\r\n"
    "       M.ROBNO_DALJINSKI,\r\n"
    "       M.PREBACI_PRODAJU\r\n"
    "from TBLMAGACIN M\r\n"
    "where M.SIFRA_MAGACINA = :SM";

inline constexpr const char* kZaPrenos = "select * from ARTIKLI_JQ_SYNC_PROVERA (:D1, :SM)";

inline constexpr const char* kProizvedi =
    "select S.KOD, S.ARTIKAL, S.SIFRA_ROBE\r\n"
    "FROM  ARTIKLI_JQ_SYNC_PROVERA (:D1,:SM) S\r\n"
    "WHERE S.PROIZVEDI>0";

inline constexpr const char* kNovcano =
    "select * from JQ_RACUNIN (:D1, :D2, :SM) d\r\n"
    "order by d.iznos";

inline constexpr const char* kPromene =
    "select A.SIFRA_ROBE,\r\n"
    "       A.KOD,\r\n"
    "       A.ARTIKAL,\r\n"
    "       A.KOLICINA,\r\n"
    "       A.STOPA,\r\n"
    "       A.RABAT,\r\n"
    "       A.CENA,\r\n"
    "       A.POREZ,\r\n"
    "       A.OSNOVICA,\r\n"
    "       A.IZNOS,\r\n"
    "       A.MAGACIN1,\r\n"
    "       A.VODI_SE_LAGER,\r\n"
    "       A.SIFRA_POREZA,\r\n"
    "       A.STARA_CENA,\r\n"
    "       A.ID_POPDV\r\n"
    "from JQ_RACUNI_STAVKEN(:BROJ, :SK, :DATUMDPO, :SM, :SD, :LAGER, :SK2, :NAP, :BID, :IDMI, :BR_RATA, "
    ":DATUM_VALUTE, :IDZ) A";

// The groups still to send; the day choice takes the first of them whose day has no
// batch waiting. A receipt of a locked period is left out unless the condition given
// (SQL text, empty for none) lets it in.
inline std::string DaniZaSlanje(const std::string& iZakljucanog) {
    return std::string(
               "FROM (\r\n"
               "    SELECT COUNT(*)AS BR_RACUNA,\r\n"
               "           Z.DATUMDPO AS DATUMDPO,\r\n"
               "           z.sifra_magacina,\r\n"
               "           dnevnik.greska,\r\n"
               "           MAX(dnevnik.VREME_POCETKA) AS pocetak\r\n"
               "    FROM MP_FISK_Z Z\r\n"
               "    LEFT JOIN fiskalna_dnevnik_slanja dnevnik\r\n"
               "    ON z.guid_slanja = dnevnik.guid_slanja\r\n"
               "    WHERE  Z.DATUMDPO > current_date - 60 and\r\n"
               "     (COALESCE((SELECT FIRST 1 p.zakljucano FROM tblobracunpdv_period p WHERE z.datumdpo BETWEEN "
               "p.datum_od AND p.datum_do),0) < 1") +
           iZakljucanog +
           ") and\r\n"
           "    (((Z.DATUMDPO - CAST(:dan AS INTEGER) ) < CURRENT_DATE) or  ( dnevnik.greska = 4) )   AND\r\n"
           "          Z.POSLATOUKNJIGOVODSTVO <> 'D' AND\r\n"
           "          Z.PLACENO = 'Y' AND Z.FISKAL_PUSTEN = 1\r\n"
           "    GROUP BY Z.DATUMDPO, z.sifra_magacina, dnevnik.greska\r\n"
           ") AS subquery\r\n";
}
// The day choice's order. Receipts of a parked batch (1000 and more) belong to a day the
// service keeps failing: such days go after every other day, the one tried longest ago
// first, so that however many there are they neither take the place of a day that has
// not failed nor keep one another from going again.
inline constexpr const char* kRedosledIzbora =
    "ORDER BY CASE WHEN greska = 4 THEN 0 WHEN greska >= 1000 THEN 2 ELSE 1 END,\r\n"
    "         CASE WHEN greska >= 1000 THEN pocetak END, DATUMDPO ASC";

// A day and warehouse whose batch waits for its confirmation (2) or for its withdrawal
// (100 to 299) may be held by the service already: it is not chosen until the
// confirmation and the clean-up settle that batch. Time alone never frees a day: the
// confirmation withdraws a batch the service never answered for.
inline constexpr const char* kBezPaketaNaCekanju =
    "WHERE NOT EXISTS (SELECT 1 FROM fiskalna_dnevnik_slanja ceka\r\n"
    "                  WHERE (ceka.GRESKA = 2 OR ceka.GRESKA BETWEEN 100 AND 299) AND\r\n"
    "                        ceka.DATUM = subquery.DATUMDPO AND\r\n"
    "                        ceka.SIFRA_MAGACINA = subquery.sifra_magacina)\r\n";

// Receipts sent back to unsent from a parked batch, that is from a day the centre did not
// hold after too many tries; the batch's own row joins them by their GUID.
inline constexpr const char* kVraceniIzParkiranih =
    "FROM MP_FISK_Z vracen\r\n"
    "JOIN fiskalna_dnevnik_slanja parkiran ON parkiran.GUID_SLANJA = vracen.GUID_SLANJA\r\n"
    "WHERE vracen.POSLATOUKNJIGOVODSTVO = 'N' AND parkiran.GRESKA >= 1000";
// Such a day waits an hour from the start of its last batch, by the server's clock, so
// that a day the service keeps failing holds back neither the later days nor itself for
// long. A start ahead of the server's clock (the clock set back since) says nothing of
// how long the day has waited: it does not hold the day back.
inline constexpr const char* kOdlozen =
    "parkiran.VREME_POCETKA > dateadd(hour, -1, current_timestamp) AND "
    "parkiran.VREME_POCETKA <= current_timestamp";

inline const std::string kBezOdlozenih = std::string("  AND NOT EXISTS (SELECT 1 ") + kVraceniIzParkiranih +
                                         " AND\r\n"
                                         "                  vracen.DATUMDPO = subquery.DATUMDPO AND\r\n"
                                         "                  vracen.SIFRA_MAGACINA = subquery.sifra_magacina AND " +
                                         kOdlozen + ")\r\n";

// The next day to send, past the days this run has already refused (parameter preskoci).
inline const std::string kRazuniZaSlanje =
    std::string("SELECT first 1 skip (:preskoci) BR_RACUNA, DATUMDPO, sifra_magacina\r\n") + DaniZaSlanje("") +
    kBezPaketaNaCekanju + kBezOdlozenih + kRedosledIzbora;

// The days and warehouses with receipts sent back from a parked batch, and whether they
// still wait (ODLOZEN 1); only days the day choice can still take.
inline const std::string kVraceniDani =
    std::string("SELECT vracen.DATUMDPO, vracen.SIFRA_MAGACINA, MAX(IIF(") + kOdlozen + ", 1, 0)) AS ODLOZEN\r\n" +
    kVraceniIzParkiranih + " AND\r\n      vracen.PLACENO = 'Y' AND vracen.DATUMDPO > current_date - 60\r\n"
    "GROUP BY vracen.DATUMDPO, vracen.SIFRA_MAGACINA\r\n"
    "ORDER BY vracen.DATUMDPO, vracen.SIFRA_MAGACINA";
// Every day and warehouse still to send, once each, however many groups its receipts
// make. Receipts sent back from a parked batch count in a locked period too: the centre
// lacks that day, though the shop can no longer send it.
inline const std::string kRazuniZaSlanjeTotal =
    std::string("SELECT   SUM(BR_RACUNA) AS BR_RACUNA, DATUMDPO , sifra_magacina\r\n") +
    DaniZaSlanje(" or (dnevnik.greska >= 1000 and Z.POSLATOUKNJIGOVODSTVO = 'N')") +
    "GROUP BY DATUMDPO, sifra_magacina\r\n"
    "ORDER BY MIN(CASE WHEN greska = 4 THEN 0 ELSE 1 END), DATUMDPO ASC";

inline constexpr const char* kSifreZaTLokaciju =
    "select O.SIFRA_ROBE\r\n"
    "from JQ_OBRACUN O\r\n"
    "join MP_FISK_Z Z on O.IDZG = Z.IDZ\r\n"
    "where O.DATUM = :DATUM and\r\n"
    "      Z.POSLATOUKNJIGOVODSTVO = 'P' and\r\n"
    "      (O.SIFRA_MAGACINA = :SM or :SM = -1)";

// The day and warehouse of a batch name the receipts that its confirmation marks sent.
// preko_roka is 1 when the batch started more than six hours ago by the server's clock,
// or its start is unknown: as long as a batch left open (-1) waits for the clean-up.
inline constexpr const char* kPotvrde =
    "SELECT FIRST 100 fd.guid_slanja, fd.greska, fd.iznos, fd.server_iznos, fd.datum, fd.sifra_magacina, "
    "iif(fd.VREME_POCETKA is null or fd.VREME_POCETKA < dateadd(hour, -6, current_timestamp), 1, 0) "
    "as preko_roka "
    "FROM fiskalna_dnevnik_slanja fd\r\n"
    "WHERE fd.GRESKA = 2";

inline constexpr const char* kGreske =
    "SELECT fd.guid_slanja, fd.greska, fd.datum, fd.sifra_magacina FROM fiskalna_dnevnik_slanja fd\r\n"
    "WHERE (fd.GRESKA >= 100\r\n"
    "and fd.greska < 300)\r\n"
    "or (fd.greska = -1 and fd.VREME_POCETKA < dateadd(hour, -6, current_timestamp) )";

// The tries of one day of one warehouse: another warehouse's failures of that day are
// not this one's.
inline constexpr const char* kPokusaji =
    "SELECT COUNT(*) as pokusaji FROM fiskalna_dnevnik_slanja fd\r\n"
    "WHERE fd.GRESKA >= 300 and fd.datum = :datum and fd.sifra_magacina = :sm";

// A parked batch stays at the service only when every receipt of it is marked sent
// (parameter guid).
inline constexpr const char* kPoslatiRacuni =
    "SELECT COUNT(*) as racuna, COUNT(IIF(z.poslatouknjigovodstvo = 'D', 1, NULL)) as poslato "
    "FROM mp_fisk_z z\r\n"
    "WHERE z.guid_slanja = :guid";

// A withdrawn batch's receipts are sent again as a new one.
inline constexpr const char* kVratiNeposlate =
    "UPDATE mp_fisk_z fisk SET fisk.poslatouknjigovodstvo = 'N' WHERE fisk.guid_slanja = :GUID";

// Receipts sent back from a batch the centre turned out to hold whole are sent after all,
// their lines still 'P' first, while the receipts' state still names them.
inline constexpr const char* kPotvrdiVraceneStavke =
    "UPDATE JQ_OBRACUN O SET O.POSLATOUKNJIGOVODSTVO = 'D' WHERE O.POSLATOUKNJIGOVODSTVO = 'P' AND "
    "O.PLACENO = 'Y' AND EXISTS (SELECT 1 FROM MP_FISK_Z Z WHERE Z.IDZ = O.IDZG AND Z.GUID_SLANJA = :GUID AND "
    "Z.POSLATOUKNJIGOVODSTVO = 'N')";
inline constexpr const char* kPotvrdiVracene =
    "UPDATE mp_fisk_z fisk SET fisk.poslatouknjigovodstvo = 'D' WHERE fisk.guid_slanja = :GUID and "
    "fisk.poslatouknjigovodstvo = 'N'";

// The receipts of a batch its request carried (parameter guid): a receipt without lines
// is left out of the request.
inline constexpr const char* kRacuniPaketa =
    "SELECT COUNT(*) as BROJ FROM mp_fisk_z z\r\n"
    "WHERE z.guid_slanja = :guid and exists (select 1 from jq_obracun o where o.idzg = z.idz)";

// The parked batches that receipts of a day and warehouse were sent back from
// (parameters DATUM, SM).
inline const std::string kRanijiPaketi = std::string("SELECT DISTINCT vracen.GUID_SLANJA\r\n") +
                                         kVraceniIzParkiranih +
                                         " AND\r\n      vracen.DATUMDPO = :DATUM AND vracen.SIFRA_MAGACINA = :SM";

// The central receipts of a batch (BROJ: whether the centre holds it at all, a
// zero-value receipt having no payment) and their payments.
inline constexpr const char* kDrugaProvera =
    "select count(distinct N.IDNOVCANO) as BROJ, COALESCE(sum(P.IZNOS),0) as IZNOS from TBLNOVCANO N "
    "left join TBLNOV_PLACANJE P on P.IDNOVCANO = N.IDNOVCANO where N.GUID_SLANJA = :guid";

// The marking before a batch: the receipts of a fiscal document type that have no
// invoice number and carry an amount stay out of it.
inline constexpr const char* kPreSlanjaZaglavlje =
    "update MP_FISK_Z mpf\r\n"
    "set mpf.POSLATOUKNJIGOVODSTVO = 'P',\r\n"
    "    mpf.GUID_SLANJA = :GUID\r\n"
    "where mpf.DATUMDPO = :DATUM and\r\n"
    "      mpf.POSLATOUKNJIGOVODSTVO is distinct from 'D' and\r\n"
    "      mpf.PLACENO = 'Y' and\r\n"
    "      (mpf.SIFRA_MAGACINA = :SM or :SM = -1)   \r\n"
    "AND NOT EXISTS\r\n"
    "(\r\n"
    "    SELECT 1\r\n"
    "    FROM mp_fisk_z mpf_inner\r\n"
    "    JOIN tbldokumenti d ON mpf_inner.sifra_dokumenta = d.sifra_dokumenta\r\n"
    "    LEFT JOIN invoice i ON mpf_inner.idz = i.idz\r\n"
    "    WHERE mpf_inner.placeno = 'Y' AND i.invoicenumber IS NULL\r\n"
    "    AND d.fiskalni = 1 AND\r\n"
    "    mpf_inner.kes + mpf_inner.cek + mpf_inner.kartica + mpf_inner.virman <> 0\r\n"
    "    AND mpf_inner.idz = mpf.idz\r\n"
    ")";

// The marking after a sent batch: only this batch's receipts (:GUID) and their lines,
// so that a receipt left in 'P' by an earlier, refused batch is never taken for sent.
inline constexpr const char* kPoslatoStavke =
    "update JQ_OBRACUN O\r\n"
    "set O.POSLATOUKNJIGOVODSTVO = 'D'\r\n"
    "where O.DATUM = :DATUM and\r\n"
    "      O.PLACENO = 'Y' and\r\n"
    "      (O.SIFRA_MAGACINA = :SM or :SM = -1) and\r\n"
    "      O.POSLATOUKNJIGOVODSTVO = 'P' and\r\n"
    "      exists (select 1 from MP_FISK_Z Z where Z.IDZ = O.IDZG and Z.GUID_SLANJA = :GUID)";

inline constexpr const char* kPoslatoZaglavlje =
    "update MP_FISK_Z O\r\n"
    "set O.POSLATOUKNJIGOVODSTVO = 'D'\r\n"
    "where O.DATUMDPO = :DATUM and\r\n"
    "      O.PLACENO = 'Y' and\r\n"
    "      (O.SIFRA_MAGACINA = :SM or :SM = -1) and\r\n"
    "      O.POSLATOUKNJIGOVODSTVO = 'P' and\r\n"
    "      O.GUID_SLANJA = :GUID";

// The columns a table has now (parameter TABELA).
inline constexpr const char* kKoloneTabele =
    "select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = :TABELA";

}  // namespace slanje_prodaje_sql
