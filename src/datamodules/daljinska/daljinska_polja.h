#pragma once
// The declared fields of the row buffers that do not take their columns from a query.
#include <vector>

#include "db/field_type.h"

// TBLNOVCANO, 99 fields: the receipt header as the central table takes it.
std::vector<db::FieldDef> PoljaZaglavlja();
// TBLNOV_PLACANJE: IDNOVCANO, ID, IDNACIN_PLACANJA, IZNOS.
std::vector<db::FieldDef> PoljaPlacanja();
