/*
 * Holds the replication module's SQL texts as constants. Parameters such as :ID, :IDB and :SM are
 * bound by name by the code that opens or executes each text.
 */
#pragma once
// The statements of the replication module, line for line.
namespace provera_sql {

// Reads the single SIN_TBL row for SIN_LOG. ID_READ, the read position, comes back as ID_MAX, and
// ID_WRITE, the command position, comes back as ID_CMD.
inline constexpr const char* kSinLogL =
    "select L.ID_READ as ID_MAX,\r\n"
    "       L.ID_WRITE as ID_CMD\r\n"
    "from SIN_TBL L\r\n"
    "where L.TABELA = 'SIN_LOG'";

// A statement's text comes in the row itself while it fits SQL_TEKST; only a longer one
// comes as the blob SQL, which costs exchanges of its own.
inline constexpr const char* kSinLogD =
    "select first 500 L.ID,\r\n"
    "       iif(octet_length(L.SQL) <= 8000, cast(L.SQL as varchar(8000)), null) as SQL_TEKST,\r\n"
    "       iif(octet_length(L.SQL) <= 8000, null, L.SQL) as SQL,\r\n"
    "       L.\"USER\",\r\n"
    "       L.TS,\r\n"
    "       L.TID,\r\n"
    "       L.ADRESA,\r\n"
    "       L.PROCES,\r\n"
    "       L.URADJENO,\r\n"
    "       L.DATUM,\r\n"
    "       L.TABELA,\r\n"
    "       L.IDBAZE\r\n"
    "from SIN_LOG L\r\n"
    "where L.ID > :ID\r\n"
    "and (l.tabela in ( SELECT T.tabela  FROM sin_tabele t WHERE T.idbaze = :IDB ) or "
    "((SELECT COUNT(0)  FROM sin_tabele t WHERE T.idbaze = :IDB) = 0) )\r\n"
    "order by L.ID";

// Reads the shop's status row on the server, keyed by warehouse code :SM and database id :IDB. The
// status write edits this row when it is found and appends one when it is not.
inline constexpr const char* kSinMag =
    "select M.SIFRA_MAGACINA,\r\n"
    "       M.GRESKA,\r\n"
    "       M.VREME_GRESKE,\r\n"
    "       M.MAX_SINHRO,\r\n"
    "       M.VREME_SINHRO,\r\n"
    "       M.IMA_GRESKU,\r\n"
    "       M.IDBAZE,\r\n"
    "       M.VERZIJAMP,\r\n"
    "       M.BROJ_NEPOSLATIH_DANA,\r\n"
    "       M.RAZLIKA_TRANSAKCIJA,\r\n"
    "       M.VELICINA_BAZE\r\n"
    "from SIN_MAG M\r\n"
    "where M.SIFRA_MAGACINA = :SM and\r\n"
    "      M.IDBAZE = :IDB   ";

// Reads the point-of-sale version; first 1 keeps a single row even if VERZIJA has several.
inline constexpr const char* kVerzija =
    "select first 1 V.MALOPRODAJA\r\n"
    "\r\n"
    "from VERZIJA V";

// Counts unsent, paid fiscal receipts per day over the last 55 days, newest day first. With :dan =
// 0 a day passes only if DATUMDPO < current_date. With :dan = 1 the test becomes DATUMDPO - 1 <
// current_date, so today counts too.
inline constexpr const char* kRazuniZaSlanje =
    "select first 55 count(*) as BR_RACUNA,\r\n"
    "               Z.DATUMDPO\r\n"
    "\r\n"
    "from MP_FISK_Z Z\r\n"
    "where Z.DATUMDPO > current_date -55 and\r\n"
    "      (Z.DATUMDPO - cast(:dan as integer) ) < current_date  and\r\n"
    "      Z.POSLATOUKNJIGOVODSTVO <> 'D' and\r\n"
    "      Z.PLACENO = 'Y'\r\n"
    "\r\n"
    "group by 2\r\n"
    "order by Z.DATUMDPO desc";

// Calls the column-check procedure. Table repair calls it on the server with :POLJE null to walk
// the server table's columns, and locally with one column name to see whether that column exists.
inline constexpr const char* kProveraPolja =
    "select T.SKRIPT,\r\n"
    "       T.POLJE\r\n"
    "from DRELMO_PROVERI_TABELU(:TABELA, :POLJE) T";

// Reads one server statement by its ID, always with the full SQL blob and the client id, unlike
// the batch query.
inline constexpr const char* kSniLogGreska =
    "select L.ID,\r\n"
    "       L.SQL,\r\n"
    "       L.\"USER\",\r\n"
    "       L.TS,\r\n"
    "       L.TID,\r\n"
    "       L.ADRESA,\r\n"
    "       L.PROCES,\r\n"
    "       L.URADJENO,\r\n"
    "       L.DATUM,\r\n"
    "       L.TABELA,\r\n"
    "       L.IDBAZE,\r\n"
    "       L.ID_KLIJENTA\r\n"
    "from SIN_LOG L\r\n"
    "where L.ID = :ID";

// Runs the log id procedure.
inline constexpr const char* kIdGreske = "EXECUTE PROCEDURE SP_GEN_SIN_LOG_ID";

// Reads the next five commands after command position :ID, oldest first.
inline constexpr const char* kSinCMD =
    "select first 5\r\n"
    "       L.ID,\r\n"
    "       L.CMD,\r\n"
    "       L.\"USER\",\r\n"
    "       L.TS,\r\n"
    "       L.TID,\r\n"
    "       L.ADRESA,\r\n"
    "       L.PROCES,\r\n"
    "       L.URADJENO,\r\n"
    "       L.DATUM,\r\n"
    "       L.KOMANDA,\r\n"
    "       L.PROGRAM,\r\n"
    "       L.IDBAZE\r\n"
    "from SIN_CMD L\r\n"
    "where L.ID > :ID\r\n"
    "order by L.ID";

// The command position, bound rather than pasted.
inline constexpr const char* kPozicijaKomandi = "update sin_tbl set id_write = :ID where tabela='SIN_LOG' ";

// Reads the highest log id above :id. A null :id counts as 0, and when no row lies above it, max
// returns null.
inline constexpr const char* kMaxIDD =
    "select max(l.id)  as max_id\r\n"
    "\r\n"
    "from sin_log l\r\n"
    "where l.id > coalesce(cast(:id as bigint), 0)";

// Reads the generator's current value without advancing it, since the step is 0. rdb$database
// holds one row, so exactly one value comes back.
inline constexpr const char* kTotalMaxIDD =
    "select gen_id(gen_sin_log_id,0) as max_id \r\n"
    "from rdb$database";

// The read position, written in the replay group's own transaction.
inline constexpr const char* kPolozajGrupe = "update sin_tbl set id_read = :ID where tabela='SIN_LOG' ";

}  // namespace provera_sql
