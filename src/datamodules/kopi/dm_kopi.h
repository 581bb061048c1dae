#pragma once
// The receipt-copy module: the datasets with which the individual receipt copy lists
// the receipts waiting for the central service's verdict, chooses the next batch of
// regular or deleted receipts and reads each receipt's rows; the count of receipts
// the service has not yet accepted; and the shop's row of unsent receipts in the
// central database's SIN_MAG.
//
// The global instance dmKopi is created third at start-up, after DataModule1 and
// Konekcije, whose local (LC) and central (SC) connections its datasets are bound to.
// Creating it opens nothing. Its users take turns on the module's lock (Zakljucaj):
// the receipt copy holds it for a whole run, the status refresh for its count.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "datamodules/kopi/necitljivi_racuni.h"
#include "datamodules/vlasnik_modula.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "platform/date_time.h"

class TdmKopi {
public:
    // Needs the global Konekcije (platform::Exception otherwise).
    explicit TdmKopi(VlasnikModula vlasnik);
    ~TdmKopi();
    TdmKopi(const TdmKopi&) = delete;
    TdmKopi& operator=(const TdmKopi&) = delete;

    // On Konekcije->LC. The batches take BROJ_RACUNA, the others IDZ.
    db::DataSet cdsZL;               // next batch of regular receipts
    db::DataSet cdsZLObrisano;       // next batch of deleted receipts
    db::DataSet cdsZLFull;           // a regular receipt's MP_FISK_Z row
    db::DataSet cdsZLFullObrisano;   // a deleted receipt's MP_FISK_Z_OBRISAN row
    db::DataSet cdsIL;               // a regular receipt's INVOICE rows
    db::DataSet cdsSL;               // a regular receipt's JQ_OBRACUN rows
    db::DataSet cdsSLObrisano;       // a deleted receipt's JQ_OBRACUN_OBRISAN rows
    db::DataSet cdsPotvrde;          // up to 100 regular receipts waiting for a verdict
    db::DataSet cdsPotvrdeObrisano;  // the same for deleted receipts
    db::DataSet sqlBrojNeprenetih;
    db::DataSet sqlBrojNeprenetihObrisano;
    // A whole batch's rows at once, by the list of its receipts' keys; the reader gives
    // the text, which follows the batch's length. Each keeps its statement prepared
    // from batch to batch while the text stays the same.
    db::DataSet cdsZaglavljaSerije;          // MP_FISK_Z
    db::DataSet cdsZaglavljaSerijeObrisano;  // MP_FISK_Z_OBRISAN
    db::DataSet cdsFaktureSerije;            // INVOICE
    db::DataSet cdsObracunSerije;            // JQ_OBRACUN
    db::DataSet cdsObracunSerijeObrisano;    // JQ_OBRACUN_OBRISAN
    // On Konekcije->SC.
    db::Statement sqlSetInfoPrenos;

    // The oldest unsent receipt's DATUMDPO as the last count found it (the server's
    // current date when none is unsent); day zero before the first count and after a
    // failed one.
    std::atomic<platform::DateTime> DatumNajstarijeg{platform::DateTime()};

    // Receipts not yet accepted: the unsent ones plus at most 100 waiting for a
    // verdict, deleted ones when obrisani. Never throws: a count that failed returns
    // what it had reached (-1 when the first query failed) and leaves
    // BrojanjeUspelo() false.
    int BrojNeprenetih(bool obrisani);
    bool BrojanjeUspelo() const { return brojanjeUspelo_.load(); }
    // Of the unsent receipts the last count found, those without a GUID (NULL or
    // empty), which no batch takes; 0 after a failed count.
    int BezGuida() const { return bezGuida_.load(); }

    // Counts the regular receipts again and writes the shop's SIN_MAG row for warehouse
    // sm; returns the count. Never throws: a failed write is logged.
    int SetInfoSlanja(int sm);

    std::unique_lock<std::recursive_mutex> Zakljucaj();

    // The receipts of each kind that the copy could not read, held with the module's
    // lock, and the clock by which they are tried again.
    NecitljiviRacuni& Necitljivi(bool obrisani) { return obrisani ? necitljiviObrisani_ : necitljivi_; }
    std::function<NecitljiviRacuni::Trenutak()> SatNecitljivih = std::chrono::steady_clock::now;

private:
    VlasnikModula vlasnik_;
    std::atomic<bool> brojanjeUspelo_{false};
    std::atomic<int> bezGuida_{0};
    NecitljiviRacuni necitljivi_;
    NecitljiviRacuni necitljiviObrisani_;
    std::recursive_mutex brava_;
};

// The global instance; the program entry creates it after Konekcije and resets it
// before Konekcije.
extern std::unique_ptr<TdmKopi> dmKopi;
