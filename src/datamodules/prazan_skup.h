#pragma once
// Buffers and write chains that serve only to append rows: opened with every parameter
// NULL, their query finds no row and gives them its fields; one declared in memory
// opens empty with its declared fields.
#include "db/dataset.h"

// Nothing when the dataset is open already (with the rows it holds).
void OtvoriPrazan(db::DataSet& skup);
