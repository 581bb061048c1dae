#pragma once
// The two groups of one receipt in the day's upsert request: the receipt group (header,
// items, payments, notes, stock batch movements), whose header keeps its new key as
// IDNOVCANOTRAJNO, and the posting group, which links its rows to that key.
#include "datamodules/daljinska/daljinska.h"
#include "datamodules/izvod/izvod.h"
#include "json/value.h"
#include "services/helper.h"

// The rows of the five buffers. Throws when a buffer cannot be converted.
json::Object GrupaRacuna(THelper& helper, TDMDaljinska& baferi);
// The rows of the payment posting (none when there was nothing to post). Throws.
json::Object GrupaKnjizenja(THelper& helper, TdmIzvod& knjizenje);
