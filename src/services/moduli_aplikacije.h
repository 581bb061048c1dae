#pragma once
// The modules that the application owns (the global data modules and the main
// window), each with its datasets and connections in creation order. A module
// registers when it is created and unregisters before it is destroyed; private
// instances do not register, so the walk of ZatvoriSveSetove never touches them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace db {
class Connection;
class DataSet;
}  // namespace db

struct KomponentaModula {
    db::DataSet* dataSet = nullptr;  // one of the two is set
    db::Connection* konekcija = nullptr;
};

void RegistrujModul(const void* modul, std::string naziv, std::vector<KomponentaModula> komponente);
void OdjaviModul(const void* modul);

// The name of the registered module that lists the dataset; "" when none does.
std::string VlasnikSeta(const db::DataSet& dataSet);

// The registered modules in creation order, as tokens for KomponentaModulaNa.
std::vector<unsigned long long> RegistrovaniModuli();
// The index-th component of a module still registered; none past the end or when the
// module has gone meanwhile.
std::optional<KomponentaModula> KomponentaModulaNa(unsigned long long modul, std::size_t index);

// What lets the application process its pending events (the window's event loop);
// without one nothing is processed.
void PostaviObraduDogadjaja(std::function<void()> obrada);
void ObradiDogadjaje();
