#pragma once
// Storing a client dataset's changes and copying a record between datasets.
#include "db/connection.h"
#include "db/dataset.h"

// Commits a transaction already open on the connection, posts a pending edit, then
// applies every pending change in one transaction that the first failed change rolls
// back whole. Afterwards the rows are read again, the cursor on the same row number.
// Returns 0. A failed apply or commit leaves every change pending, writes the debug line
// "Greska snimanja!! " + text and throws platform::Exception with that text ("Broj
// gresaka=<n> <dataset>" when changes failed, else the error's message); failed changes
// reach the dataset's reconcile handler first.
int SnimiPromene(db::DataSet& cds, db::Connection& konekcija);

// Appends a record to the target with every non-NULL source field that the target
// has (names matched without regard to case), then posts it. Errors are not caught.
void KopirajSlog(db::DataSet& cilj, db::DataSet& izvor);
