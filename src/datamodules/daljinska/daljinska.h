#pragma once
// The row-buffer module: client datasets that hold, in memory only, the rows of the one
// receipt that the sales upload is building (header, items, payments, notes and stock
// batch movements), plus the receipt's customer and the article's stock batches. Every
// new row gets its key from a generator (header and item keys from the central
// database, payment and stock batch movement keys from the local one) and the columns
// that tie it to its header and item. Nothing is written to a database through them.
//
// The sales upload module keeps a private instance; the global DMDaljinska lends its
// connection to the payment postings.
#include <memory>

#include "datamodules/daljinska/kljucevi_racuna.h"
#include "datamodules/iznos.h"
#include "datamodules/ini_connection.h"
#include "datamodules/vlasnik_modula.h"
#include "db/dataset.h"
#include "db/statement.h"

class TDMDaljinska {
public:
    // Needs the global Konekcije (platform::Exception otherwise); connects nothing.
    explicit TDMDaljinska(VlasnikModula vlasnik);
    ~TDMDaljinska();
    TDMDaljinska(const TDMDaljinska&) = delete;
    TDMDaljinska& operator=(const TDMDaljinska&) = delete;

    IniConnection SQLConnection1;  // "baza2006", connected when a dataset first needs it
    // The key drawn for the last header row appended to cdsNovcano.
    int IdNovcano = 0;

    db::DataSet cdsNovcano;        // header rows, the 99 declared TBLNOVCANO fields
    db::DataSet cdsPromene;        // item rows, the columns of TBLPROMENE
    db::DataSet cdsPlacanje;       // payment rows, the declared TBLNOV_PLACANJE fields
    db::DataSet cdsNovNap;         // note rows of tblnov_napom
    db::DataSet cdsPromenaSarza;   // stock batch movement rows of tblpromene_sarze
    db::DataSet cdsKomitent;       // the customer with its status and accounts (parameter SK)
    db::DataSet cdsLokacijaSarza;  // an article's stock batches in a warehouse (SR, SM)
    db::Statement spNovcano;       // SP_GEN_TBLNOVCANO_ID on the central database, output ID
    db::Statement spPromene;       // SP_GEN_TBLPROMENE_ID on the central database, output IDP
    db::Statement spPlacanje;      // SP_GEN_TBLNOV_PLACANJE_ID, output ID
    db::Statement spPromenaSarza;  // SP_GEN_TBLPROMENA_SARZE, output ID
    // The current receipt's key draws, its posting's among them; the sales upload ends
    // them when the receipt's rows are complete and when the day ends.
    KljuceviRacuna Kljucevi;

    // Empties the five row buffers, dropping a row still being filled.
    void IsprazniBafere();

    // Spreads the movement of the current item row over the article's stock batches,
    // earliest expiry first, one row of cdsPromenaSarza per batch used. Throws.
    void RasporediPoSarzama(int sifraRobe, int sifraMagacina, Iznos izlazKol, Iznos ulazKol);

private:
    void PoveziDogadjaje();

    VlasnikModula vlasnik_;
};

// The global instance; the program entry creates it after the payment posting module.
extern std::unique_ptr<TDMDaljinska> DMDaljinska;
