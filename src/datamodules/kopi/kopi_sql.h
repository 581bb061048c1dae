#pragma once
// The statements of the receipt-copy module, line for line.
namespace kopi_sql {

// The next batch: unsent receipts (0 before those the service refused, -1), oldest
// first, never a training receipt; regular ones only when paid and 45 minutes old. A
// receipt is a training one when it has INVOICE rows and all of them are of the type
// "Training"; one with several INVOICE rows is still one receipt of the batch. A
// receipt without a GUID (NULL or empty) cannot be named to the service and takes no
// place in a batch; the counters below count it.
inline constexpr const char* kZL =
    "select first  :BROJ_RACUNA  Z.IDZ,\r\n"
    "              Z.DATUMDPO,\r\n"
    "              Z.POSLATO,\r\n"
    "              Z.GUID\r\n"
    "from MP_FISK_Z Z\r\n"
    "where Z.PLACENO = 'Y' and\r\n"
    "      Z.POSLATO < 1 and\r\n"
    "      Z.GUID <> '' and\r\n"
    "      (not exists (select 1 from INVOICE I where I.IDZ = Z.IDZ) or\r\n"
    "       exists (select 1 from INVOICE I where I.IDZ = Z.IDZ and I.INVOICETYPE is distinct from 'Training')) and\r\n"
    "      Z.DATUMPRAVLJENJA <= DATEADD(-45 MINUTE TO CURRENT_TIMESTAMP)\r\n"
    "order by Z.POSLATO desc, Z.DATUMDPO";

inline constexpr const char* kZLObrisano =
    "select first  :BROJ_RACUNA  Z.IDZ,\r\n"
    "              Z.DATUMDPO,\r\n"
    "              Z.POSLATO,\r\n"
    "              Z.GUID\r\n"
    "from MP_FISK_Z_OBRISAN Z\r\n"
    "where \r\n"
    "      Z.POSLATO < 1 and\r\n"
    "      Z.GUID <> '' and\r\n"
    "      (not exists (select 1 from INVOICE I where I.IDZ = Z.IDZ) or\r\n"
    "       exists (select 1 from INVOICE I where I.IDZ = Z.IDZ and I.INVOICETYPE is distinct from 'Training'))\r\n"
    "order by Z.POSLATO desc, Z.DATUMDPO";

// One receipt's rows by its IDZ.
inline constexpr const char* kZLFull = "SELECT * FROM MP_FISK_Z WHERE IDZ = :IDZ";
inline constexpr const char* kZLFullObrisano = "SELECT * FROM MP_FISK_Z_OBRISAN WHERE IDZ = :IDZ";
inline constexpr const char* kIL = "SELECT * FROM INVOICE WHERE IDZ = :IDZ";
inline constexpr const char* kSL =
    "select O.*\r\n"
    "from JQ_OBRACUN O\r\n"
    "where O.IDZG = :IDZ";
inline constexpr const char* kSLObrisano =
    "select O.*\r\n"
    "from JQ_OBRACUN_OBRISAN O\r\n"
    "where O.IDZG = :IDZ";

// Receipts sent and waiting for the service's verdict, with the key by which a
// verdict is written.
inline constexpr const char* kPotvrde =
    "SELECT FIRST 100 z.guid, z.IDZ FROM mp_fisk_z z\r\n"
    "WHERE z.ZAVRSENO = 1 AND z.POSLATO = 2";
inline constexpr const char* kPotvrdeObrisano =
    "SELECT FIRST 100 z.guid, z.IDZ FROM mp_fisk_z_obrisan z \r\n"
    "WHERE z.POSLATO = 2";

// The unsent receipts and the oldest one's date, training receipts left out as in
// the batch, and how many of them have no GUID.
inline constexpr const char* kBrojNeprenetih =
    "select cast(count(Z.IDZ) as integer) as BROJ,\r\n"
    "        coalesce( min( Z.DATUMDPO ), current_date) as DATUM_POSL_NEPOSLATI,\r\n"
    "        cast(count(iif(coalesce(Z.GUID, '') = '', 1, null)) as integer) as BEZ_GUIDA\r\n"
    "from MP_FISK_Z Z\r\n"
    "where Z.PLACENO = 'Y' and\r\n"
    "      Z.POSLATO < 1 and\r\n"
    "      (not exists (select 1 from INVOICE I where I.IDZ = Z.IDZ) or\r\n"
    "       exists (select 1 from INVOICE I where I.IDZ = Z.IDZ and I.INVOICETYPE is distinct from 'Training')) and\r\n"
    "      Z.DATUMPRAVLJENJA <= DATEADD(-45 MINUTE TO CURRENT_TIMESTAMP);";
inline constexpr const char* kBrojNeprenetihObrisano =
    "select cast(count(Z.IDZ) as integer) as BROJ,\r\n"
    "        coalesce( min( Z.DATUMDPO ), current_date) as DATUM_POSL_NEPOSLATI,\r\n"
    "        cast(count(iif(coalesce(Z.GUID, '') = '', 1, null)) as integer) as BEZ_GUIDA\r\n"
    "from MP_FISK_Z_OBRISAN Z\r\n"
    "where Z.POSLATO < 1";

// The shop's row of unsent receipts in the central database.
inline constexpr const char* kSetInfoPrenos =
    "update or insert into SIN_MAG\r\n"
    "(DATUM_NAJST_RACUNA, BROJ_NEPOSLATIH_RACUNA, \r\n"
    "VREME_PRENOSA_RACUNA, SIFRA_MAGACINA, IDBAZE)\r\n"
    "VALUES\r\n"
    "(:DAT_RACUNA, :BR_NEPOSLATIH, :VREME_PRENOSA, :SM, :IDBAZE)\r\n"
    "matching (SIFRA_MAGACINA)";

}  // namespace kopi_sql
