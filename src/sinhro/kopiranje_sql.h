#pragma once
// The receipt copy's own statements, run on a connection of their own.
namespace kopiranje_sql {

// The service's verdicts, each on a receipt the run asked about, found by its key (a
// GUID has no index): only a receipt still waiting for one (2) changes.
inline constexpr const char* kPotvrda = "UPDATE MP_FISK_Z SET POSLATO = :POSLATO WHERE IDZ = :IDZ AND POSLATO = 2";
inline constexpr const char* kPotvrdaObrisano =
    "UPDATE MP_FISK_Z_OBRISAN SET POSLATO = :POSLATO WHERE IDZ = :IDZ AND POSLATO = 2";

// The receipts of a batch the service received, those still waiting to be sent (0 or
// -1): one that another program marked or withdrew (NULL) meanwhile keeps its state. The
// list of their keys follows.
inline constexpr const char* kPoslato = "UPDATE MP_FISK_Z SET POSLATO = 2 WHERE POSLATO < 1 AND IDZ";
inline constexpr const char* kPoslatoObrisano = "UPDATE MP_FISK_Z_OBRISAN SET POSLATO = 2 WHERE POSLATO < 1 AND IDZ";

// Of a request's receipts, those still waiting to be sent just before it goes; the list
// of their keys follows.
inline constexpr const char* kNeposlati = "SELECT IDZ FROM MP_FISK_Z WHERE POSLATO < 1 AND IDZ";
inline constexpr const char* kNeposlatiObrisani = "SELECT IDZ FROM MP_FISK_Z_OBRISAN WHERE POSLATO < 1 AND IDZ";

// A whole batch's rows, read at once; the list of the receipts' keys follows.
inline constexpr const char* kZaglavlja = "SELECT * FROM MP_FISK_Z WHERE IDZ";
inline constexpr const char* kZaglavljaObrisanih = "SELECT * FROM MP_FISK_Z_OBRISAN WHERE IDZ";
inline constexpr const char* kFakture = "SELECT * FROM INVOICE WHERE IDZ";
inline constexpr const char* kObracuni = "select O.* from JQ_OBRACUN O where O.IDZG";
inline constexpr const char* kObracuniObrisanih = "select O.* from JQ_OBRACUN_OBRISAN O where O.IDZG";

}  // namespace kopiranje_sql
