/*
 * Builds and tears down the shared fixture for the sales-sending data modules. SetUp makes a fresh
 * environment, starts the fake service and points the environment at its port, and writes the
 * install's settings and the point-of-sale file under the root. It then creates the data modules
 * and sets the warehouse and database codes to 12. TearDown releases everything again. The helpers
 * run SQL and queries on the local database and insert receipts.
 */
#include "datamodules/slanje_prodaje/prodaja.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "datamodules/daljinska/daljinska.h"
#include "datamodules/data_module1/data_module1.h"
#include "datamodules/dnevni_pazar/dnevni_pazar.h"
#include "datamodules/izvod/izvod.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/osnovni/osnovni.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "platform/places.h"
#include "services/globalne_vrednosti.h"

namespace test_moduli {

void ProdajaTest::SetUp() {
    okolina_ = std::make_unique<Okolina>();
    // The service has to be started before its port is read on the next line.
    servis_.Start();
    O().PostaviServis("127.0.0.1", std::to_string(servis_.Port()));
    std::filesystem::create_directories(O().Koren() + "/bazni/podesavanje");
    std::ofstream(O().Koren() + "/bazni/podesavanje/settings.ini")
        << "[Generalno]\nGUID={7A1C0E52-9B3D-4F6A-8E21-3C5D7F9B1A24}\n";
    std::ofstream(O().Koren() + "/bazni/Pelorin");  // the point-of-sale program, whose date the identity reads
    platform::SetProgramArguments({"--" + O().Koren() + "/bazni"});
    DataModule1 = std::make_unique<TDataModule1>(VlasnikModula::Aplikacija);
    Konekcije = std::make_unique<TKonekcije>(VlasnikModula::Aplikacija);
    DM_PROVERA_BAZE = std::make_unique<TDM_PROVERA_BAZE>(VlasnikModula::Aplikacija);
    DM_osnovni = std::make_unique<TDM_osnovni>(VlasnikModula::Aplikacija);
    DM_dnevni_pazarAPI = std::make_unique<TDM_dnevni_pazarAPI>(VlasnikModula::Aplikacija);
    dm_slanje_prodajeAPI = std::make_unique<Tdm_slanje_prodajeAPI>(VlasnikModula::Aplikacija);
    dmIzvod = std::make_unique<TdmIzvod>(VlasnikModula::Aplikacija);
    DMDaljinska = std::make_unique<TDMDaljinska>(VlasnikModula::Aplikacija);
    // Warehouse 12 matches the SIFRA_MAGACINA that the tests' log rows and receipts use by
    // default.
    SIFRA_MAGACINA = 12;
    IDBAZE = 12;
}

void ProdajaTest::TearDown() {
    // A failed test shows what the modules wrote into the log.
    if (HasFailure())
        for (const auto& linija : okolina_->Log()) std::cerr << linija.nivo << " - " << linija.tekst << "\n";
    // Modules are released in the reverse of their creation order, before the globals are zeroed,
    // the service stops and the environment goes.
    DMDaljinska.reset();
    dmIzvod.reset();
    dm_slanje_prodajeAPI.reset();
    DM_dnevni_pazarAPI.reset();
    DM_osnovni.reset();
    DM_PROVERA_BAZE.reset();
    Konekcije.reset();
    DataModule1.reset();
    SIFRA_MAGACINA = 0;
    IDBAZE = 0;
    // GODINA is zeroed as well, though SetUp never sets it, so no test inherits a year from the
    // previous one.
    GODINA = 0;
    platform::SetProgramArguments({});
    servis_.Stop();
    okolina_.reset();
}

// COMMIT is appended so each call's statements are committed as one batch.
void ProdajaTest::Lokalno(const std::string& sql) const { okolina_->Lokalna().RunSql(sql + "\nCOMMIT;"); }

std::vector<std::string> ProdajaTest::Kolona(const std::string& upit) const {
    return okolina_->Lokalna().QueryColumn(upit);
}

std::string ProdajaTest::Vrednost(const std::string& upit) const { return Okolina::Vrednost(okolina_->Lokalna(), upit); }

void ProdajaTest::DodajRacune(const std::vector<Racun>& racuni) const {
    std::string sql;
    for (const Racun& r : racuni) {
        const std::string idz = std::to_string(r.idz);
        // Racun fields are spliced in as SQL text, so string values carry their own quotes (stanje
        // "'P'"). BROJ_RACUNA and BID reuse the IDZ. IZNOS is kes plus kartica with NULL taken as
        // 0: kes 10 and kartica NULL give 10. cek and virman are left out of it.
        sql += "INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, DATUM, POSLATOUKNJIGOVODSTVO, PLACENO, GUID_SLANJA, "
               "SIFRA_MAGACINA, SIFRA_DOKUMENTA, FISKAL_PUSTEN, BROJ_RACUNA, SIFRA_KOMITENTA, BID, KES, KARTICA, "
               "CEK, VIRMAN, IZNOS) VALUES (" +
               idz + ", " + r.datum + ", " + r.datum + ", " + r.stanje + ", " + r.placeno + ", " + r.guid + ", " +
               std::to_string(r.magacin) + ", " + std::to_string(r.dokument) + ", " + std::to_string(r.fiskalPusten) +
               ", " + idz + ", 1, " + idz + ", " + r.kes + ", " + r.kartica + ", " + r.cek + ", " + r.virman +
               ", COALESCE(" + r.kes + ", 0) + COALESCE(" + r.kartica + ", 0));\n";
        // An invoice row is added only when faktura is set, keyed by the receipt's IDZ.
        if (!r.faktura.empty())
            sql += "INSERT INTO INVOICE (ID, IDZ, INVOICENUMBER, INVOICETYPE) VALUES (" + idz + ", " + idz + ", " +
                   r.faktura + ", 'Normal');\n";
    }
    Lokalno(sql);
}

// The same GUID that SetUp writes into settings.ini.
std::string ProdajaTest::GuidInstalacije() const { return "{7A1C0E52-9B3D-4F6A-8E21-3C5D7F9B1A24}"; }

}  // namespace test_moduli
