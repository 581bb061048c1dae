#pragma once
// The statement that writes one changed record: INSERT of its non-NULL columns (so
// column defaults apply to the rest), UPDATE of the columns that changed, DELETE;
// UPDATE and DELETE find the record by the values its locating fields had when read.
#include <string>
#include <vector>

#include "db/params.h"
#include "db/update_target.h"
#include "db/value.h"

namespace db {

struct UpdateCommand {
    std::string sql;  // empty: nothing to write (an edit that changed nothing)
    Params params;
};

UpdateCommand InsertCommand(const UpdateTarget& target, const std::vector<Value>& values);
UpdateCommand ModifyCommand(const UpdateTarget& target, const std::vector<Value>& values,
                            const std::vector<Value>& original);
UpdateCommand DeleteCommand(const UpdateTarget& target, const std::vector<Value>& original);

}  // namespace db
