/*
 * A fixture for the upload tests. SetUp makes a shop with the installation GUID, then the global
 * modules and five more modules, all with owner Aplikacija. TearDown removes them in reverse order
 * before resetting the globals and the shop. The helpers run SQL and queries against the shop's
 * local database, and DodajRacune builds one script of receipt rows for it.
 */
#include "support/datamodules/prodaja.h"

#include <iostream>

#include "datamodules/daljinska/daljinska.h"
#include "datamodules/data_module1/data_module1.h"
#include "datamodules/dnevni_pazar/dnevni_pazar.h"
#include "datamodules/izvod/izvod.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/osnovni/osnovni.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "services/globalne_vrednosti.h"
#include "support/datamodules/moduli.h"

namespace test_moduli {

void ProdajaTest::SetUp() {
    // The same GUID that GuidInstalacije returns, so tests can compare against it.
    shop_ = std::make_unique<test_support::Shop>(test_support::ShopOptions{.guid = GuidInstalacije()});
    NapraviGlobalneModule(VlasnikModula::Aplikacija);
    DM_osnovni = std::make_unique<TDM_osnovni>(VlasnikModula::Aplikacija);
    DM_dnevni_pazarAPI = std::make_unique<TDM_dnevni_pazarAPI>(VlasnikModula::Aplikacija);
    dm_slanje_prodajeAPI = std::make_unique<Tdm_slanje_prodajeAPI>(VlasnikModula::Aplikacija);
    dmIzvod = std::make_unique<TdmIzvod>(VlasnikModula::Aplikacija);
    DMDaljinska = std::make_unique<TDMDaljinska>(VlasnikModula::Aplikacija);
}

void ProdajaTest::TearDown() {
    // A failed test shows what the modules wrote into the log.
    if (HasFailure())
        for (const auto& linija : shop_->Log().Lines()) std::cerr << linija << "\n";
    // Reverse of SetUp's order, then the global modules, so no module outlives the ones made
    // before it.
    DMDaljinska.reset();
    dmIzvod.reset();
    dm_slanje_prodajeAPI.reset();
    DM_dnevni_pazarAPI.reset();
    DM_osnovni.reset();
    UkloniGlobalneModule();
    SIFRA_MAGACINA = 0;
    IDBAZE = 0;
    // GODINA is reset along with the two values that NapraviGlobalneModule sets.
    GODINA = 0;
    shop_.reset();
}

// COMMIT is appended so the script's changes are committed and visible to other connections.
void ProdajaTest::Lokalno(const std::string& sql) const { shop_->Local().RunSql(sql + "\nCOMMIT;"); }

std::vector<std::string> ProdajaTest::Kolona(const std::string& upit) const { return shop_->Local().QueryColumn(upit); }

std::string ProdajaTest::Vrednost(const std::string& upit) const { return test_support::Shop::Value(shop_->Local(), upit); }

void ProdajaTest::DodajRacune(const std::vector<Racun>& racuni) const {
    std::string sql;
    for (const Racun& r : racuni) {
        const std::string idz = std::to_string(r.idz);
        // IDZ doubles as BROJ_RACUNA and BID, and datum fills both DATUMDPO and DATUM. IZNOS is
        // cash plus card with NULL counted as 0, so kes 100 and kartica NULL give 100.
        sql += "INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, DATUM, POSLATOUKNJIGOVODSTVO, PLACENO, GUID_SLANJA, "
               "SIFRA_MAGACINA, SIFRA_DOKUMENTA, FISKAL_PUSTEN, BROJ_RACUNA, SIFRA_KOMITENTA, BID, KES, KARTICA, "
               "CEK, VIRMAN, IZNOS) VALUES (" +
               idz + ", " + r.datum + ", " + r.datum + ", " + r.stanje + ", " + r.placeno + ", " + r.guid + ", " +
               std::to_string(r.magacin) + ", " + std::to_string(r.dokument) + ", " + std::to_string(r.fiskalPusten) +
               ", " + idz + ", 1, " + idz + ", " + r.kes + ", " + r.kartica + ", " + r.cek + ", " + r.virman +
               ", COALESCE(" + r.kes + ", 0) + COALESCE(" + r.kartica + ", 0));\n";
        // An empty faktura adds no INVOICE row, and "NULL" adds one without a number; the row's ID
        // and IDZ both take the receipt's IDZ.
        if (!r.faktura.empty())
            sql += "INSERT INTO INVOICE (ID, IDZ, INVOICENUMBER, INVOICETYPE) VALUES (" + idz + ", " + idz + ", " +
                   r.faktura + ", 'Normal');\n";
    }
    // All receipts go in as one script with a single commit.
    Lokalno(sql);
}

std::string ProdajaTest::GuidInstalacije() const { return "{7A1C0E52-9B3D-4F6A-8E21-3C5D7F9B1A24}"; }

}  // namespace test_moduli
