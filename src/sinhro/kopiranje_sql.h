#pragma once
// The receipt copy's own statements, run on a connection of their own.
namespace kopiranje_sql {

// The service's verdicts, each on a receipt the run asked about, found by its key (a
// GUID has no index): only a receipt still waiting for one (2) changes.
inline constexpr const char* kPotvrda = "UPDATE MP_FISK_Z SET POSLATO = :POSLATO WHERE IDZ = :IDZ AND POSLATO = 2";
inline constexpr const char* kPotvrdaObrisano =
    "UPDATE MP_FISK_Z_OBRISAN SET POSLATO = :POSLATO WHERE IDZ = :IDZ AND POSLATO = 2";

// The receipts of a batch the service received; the list of their keys follows.
inline constexpr const char* kPoslato = "UPDATE MP_FISK_Z SET POSLATO = 2 WHERE IDZ";
inline constexpr const char* kPoslatoObrisano = "UPDATE MP_FISK_Z_OBRISAN SET POSLATO = 2 WHERE IDZ";

}  // namespace kopiranje_sql
