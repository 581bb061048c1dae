// The local database's statistics, the point-of-sale version and the unsent days.
#include <cstdint>
#include <exception>
#include <limits>

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "platform/exception.h"
#include "services/logging.h"
#include "services/logging_level.h"
#include "platform/caught_error.h"

namespace {

// The monitoring counters are 64-bit; the status columns that take them are not.
int Ogranici(std::int64_t vrednost) {
    if (vrednost > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (vrednost < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(vrednost);
}

}  // namespace

void TDM_PROVERA_BAZE::CitajStatistikuBaze(int& razlikaTransakcija, int& velicinaBaze, int& brojAttachmenta) {
    auto lock = Zakljucaj();
    try {
        db::DataSet& transakcije = Konekcije->cdsTransaction;
        transakcije.Close();
        transakcije.Open();
        razlikaTransakcija = Ogranici(transakcije.FieldByName("RAZLIKA1").AsInt64());
        velicinaBaze = Ogranici(transakcije.FieldByName("DATABASE_SIZE").AsInt64());
        brojAttachmenta = Ogranici(transakcije.FieldByName("NUM_ATTACHMENTS").AsInt64());
    } catch (...) {
        Loguj(platform::DescribeCurrentError().Described("::UpisiNaServer1 Greska:", "::UpisiNaServer4 Greska: ",
                                                         "UpisiNaServer2:: razlika transakcija i velicina baze "),
              Critical);
    }
}

std::string TDM_PROVERA_BAZE::CitajVerziju() {
    auto lock = Zakljucaj();
    std::string verzija = "-1";
    try {
        cdsVerzija.Close();
        cdsVerzija.Open();
        verzija = cdsVerzija.FieldByName("maloprodaja").AsString();
    } catch (const platform::Exception& e) {
        Loguj("Sinhro_SinLog  Greska Verzija : " + e.Message(), Critical);
    }
    return verzija;
}

int TDM_PROVERA_BAZE::BrojNeposlatihDana() {
    auto lock = Zakljucaj();
    cdsRazuniZaSlanje.Close();
    // The connection refresh closes the settings between the loop's steps; like every
    // user of the fiscal settings, this one opens them again when it finds them closed.
    db::DataSet& fiskal = DataModule1->cdsfis;
    if (!fiskal.Active()) fiskal.Open();
    // Past the sending hour of 20.0, today's receipts count as well.
    const double vremeSlanja = fiskal.FieldByName("VREME_SLANJA").AsFloat();
    cdsRazuniZaSlanje.ParamByName("dan").SetAsInteger(vremeSlanja > 20.0 ? 1 : 0);
    cdsRazuniZaSlanje.Open();
    cdsRazuniZaSlanje.First();
    return cdsRazuniZaSlanje.FieldByName("BR_RACUNA").AsInteger();
}
