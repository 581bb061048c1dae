#pragma once
// The two groups of one receipt in the day's upsert request: the receipt group (header,
// items, payments, notes, stock batch movements), whose header keeps its new key as
// IDNOVCANOTRAJNO, and the posting group, which links its rows to that key.
#include "db/dataset.h"
#include "json/value.h"
#include "services/helper.h"

// The rows of the five buffers: header, items, payments, notes and stock batch
// movements. A closed buffer opens empty. Throws when one cannot be converted.
json::Object GrupaRacuna(THelper& helper, db::DataSet& zaglavlje, db::DataSet& stavke, db::DataSet& placanja,
                         db::DataSet& napomene, db::DataSet& sarze);
// The rows of the payment posting: the document, the statement row and the two
// distribution rows (none when there was nothing to post). Throws.
json::Object GrupaKnjizenja(THelper& helper, db::DataSet& dokument, db::DataSet& izvod, db::DataSet& raspodela);
