#pragma once
// The error dumps: "-pocetak-", the caller's heading, a line naming the dataset and the
// worker or service with the error's message, the current row field by field, and
// "-kraj-", each through UpisiLog at level 3 into the central log's daily file. Before
// writing, a central log file grown past the dump's limit is moved to LogFajlBackup().
// A dump never throws.
#include <string>

#include "db/dataset.h"
#include "platform/exception.h"

// Where the dumps read the worker's name: the field RADNIK of the current row of the
// local database module's worker record, which registers it when created (nullptr
// when it goes). Without it the worker name is "".
void PostaviSlogRadnika(db::DataSet* cdsR);

// Post errors; ends with the debug line "Greska: " + message.
void LogujGreskuObjekta(db::DataSet& dataSet, const platform::Exception& greska, const std::string& naslov);
// Reconcile errors; names the service instead of the worker. The update kind is passed
// on by the reconcile handler and not read.
void LogujGreskuDataSeta(db::DataSet& dataSet, const platform::Exception& greska, db::UpdateKind vrsta,
                         const std::string& naslov);
// The third line begins with the owning module's name; zastavica 1 adds the debug line.
void LogujGreskuRadnika(db::DataSet& dataSet, const platform::Exception& greska, const std::string& naslov,
                        int zastavica);
// Service errors, without a dataset; its rotation limit is 1200 bytes.
void LogujGreskuServisa(const platform::Exception& greska, const std::string& naslov);
