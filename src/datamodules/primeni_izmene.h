#pragma once
// Writing a dataset's pending changes when no failed record may pass.
#include <optional>
#include <string>

#include "db/dataset.h"

// Applies the changes allowing no error. Nothing when they were written; otherwise
// the database's reason, whether the apply raised it or only counted the record.
std::optional<std::string> PrimeniBezGreske(db::DataSet& skup);
