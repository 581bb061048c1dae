/*
 * Holds the SQL texts of the daily takings module as string constants, each bound to one dataset,
 * statement or query of the module by its constructor or by the sending-log code. The multi-line
 * texts keep CRLF line breaks.
 */
#pragma once
// The statements of the daily takings module, line for line.
namespace dnevni_pazar_sql {

// The left join keeps receipts that have no invoice row, whose invoicenumber then reads as null,
// so they are counted too; :sm = -1 drops the warehouse filter.
inline constexpr const char* kNefiskalizovani =
    "select count(*) as broj_nefiskalizovanih\r\n"
    "from mp_fisk_z z\r\n"
    "join tbldokumenti d on z.sifra_dokumenta = d.sifra_dokumenta\r\n"
    "left join invoice i on z.idz = i.idz\r\n"
    "where z.datumdpo = :d1\r\n"
    "and z.placeno = 'Y'\r\n"
    "and i.invoicenumber is  null\r\n"
    "and (z.sifra_magacina = :sm or :sm = -1)\r\n"
    "and d.fiskalni = 1";

// Its output ID becomes the key of the new sending-log row.
inline constexpr const char* kNoviId = "EXECUTE PROCEDURE SP_GEN_F_DNEVNIK_SLANJA_";

// Read on the sending-log query's own connection to stamp a batch's start time.
inline constexpr const char* kVremeServera = "select current_timestamp from rdb$database";

inline constexpr const char* kDnevnikSlanja =
    "select F.DATUM,\r\n"
    "       F.SIFRA_MAGACINA,\r\n"
    "       F.GRESKA,\r\n"
    "       F.VREME_ZAVRSETKA,\r\n"
    "       F.ID,\r\n"
    "       F.SIFRA_RADNIKA,\r\n"
    "       F.VREME_POCETKA,\r\n"
    "       F.IZNOS,\r\n"
    "       F.GUID_SLANJA,\r\n"
    "       F.GUID_PROIZVODNJA,\r\n"
    "       F.PSLANJE_GUID\r\n"
    "from FISKALNA_DNEVNIK_SLANJA F\r\n"
    "where F.ID = :ID";

// The selectable procedure returns the day's takings rows of warehouse SM; SDJP and ID among them
// are dropped by the report request.
inline constexpr const char* kDnevniPazar =
    "select S.SIFRA_MAGACINA,\r\n"
    "       S.DATUMDPO,\r\n"
    "       S.KES,\r\n"
    "       S.CEK,\r\n"
    "       S.KARTICA,\r\n"
    "       S.VIRMAN,\r\n"
    "       S.IZNOS,\r\n"
    "       S.ID,\r\n"
    "       S.PRODAJA,\r\n"
    "       S.REFUNDACIJA,\r\n"
    "       S.BROJ_PRODATI,\r\n"
    "       S.BROJ_REFUNDACIJA,\r\n"
    "       S.BROJ_DOKUMENATA,\r\n"
    "       S.SDJP,\r\n"
    "       S.AVANS,\r\n"
    "       S.AVANSREF,\r\n"
    "       S.REF_JP_KASA,\r\n"
    "       S.REF_KASA,\r\n"
    "       S.REF_AVANS_KASA,\r\n"
    "       S.AVANS_KASA\r\n"
    "from PROC_MP_SINHRO_DNEVNI_LOKAL(:SM, :DATUM) S";

}  // namespace dnevni_pazar_sql
