#pragma once
// A data module's datasets listed once: the list gives each dataset its statement and,
// for a global instance, registers the datasets (after the connections the module owns)
// with the application's modules, so that the connection refresh closes them too.
#include <initializer_list>
#include <string>
#include <vector>

#include "datamodules/vlasnik_modula.h"
#include "db/connection.h"
#include "db/dataset.h"

struct SkupModula {
    db::DataSet& skup;
    const char* sql;  // nullptr: a dataset whose fields are declared, or whose user gives the text
};

void PripremiSkupove(const void* modul, const std::string& naziv, VlasnikModula vlasnik,
                     const std::vector<db::Connection*>& konekcije, std::initializer_list<SkupModula> skupovi);

// Unregisters a global instance; nothing for a private one.
void OdjaviSkupove(const void* modul, VlasnikModula vlasnik);
