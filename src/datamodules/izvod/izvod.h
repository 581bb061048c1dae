#pragma once
// The payment posting module: the payment of one shop receipt as a posting in the
// bookkeeping tables: a payment document (TBLNOVCANO), a statement row (TBLIZVODI) and
// two distribution rows (TBLIZVODRASPOD), with keys from the local generators.
//
// Two modes: given the receipt's row (buffer mode, the sales upload's), the rows stay in
// cdsNI, cdsIzvod and cdsIzvodRasp for the caller to read; without it (database mode),
// the module reads the receipt's document itself and writes the rows in one transaction
// on the local connection. The global dmIzvod exists as the program's modules do; the
// sales upload makes one instance for a day's receipts and empties it after each.
#include <memory>

#include "datamodules/iznos.h"
#include "datamodules/vlasnik_modula.h"
#include "db/dataset.h"
#include "db/statement.h"

class KljuceviRacuna;

class TdmIzvod {
public:
    // Needs the global Konekcije (platform::Exception otherwise); every component starts
    // on its local connection LC, none active.
    explicit TdmIzvod(VlasnikModula vlasnik);
    ~TdmIzvod();
    TdmIzvod(const TdmIzvod&) = delete;
    TdmIzvod& operator=(const TdmIzvod&) = delete;

    db::DataSet cdsN;            // the receipt's document by IDN (database mode)
    db::Statement procNovcano;   // SP_GEN_TBLNOVCANO_ID
    db::DataSet cdsNI;           // TBLNOVCANO rows
    db::Statement spGenIzvodi;   // SP_GEN_TBLIZVODI_ID
    db::DataSet cdsIzvod;        // TBLIZVODI rows
    db::Statement spIzvodR;      // SP_GEN_TBLIZVODRASPOD_ID
    db::DataSet cdsIzvodRasp;    // TBLIZVODRASPOD rows
    // Set by the sales upload: the posting's keys are drawn among its receipt's (in
    // that receipt's transactions). Unset, each draw commits on its own, or joins the
    // transaction of database mode.
    KljuceviRacuna* Kljucevi = nullptr;

    // Appends the posting's four rows. racun: the receipt's row (buffer mode), or nullptr
    // (database mode: the document idnovcano is read and the rows are written and
    // committed). veza above 0 links the rows to that key, else to the row's IDNOVCANO.
    // True only when database mode committed. An error of the system's Exception kind is
    // logged; in database mode the transaction is rolled back and false returned, in
    // buffer mode the error goes on to the caller, so that no half posting is sent.
    bool SnimiIzvod(Iznos iznos, int idnovcano, db::DataSet* racun, int veza);

    // The sales upload's entry: moves the write chains and the generators onto the
    // global DMDaljinska's SQLConnection1 (the three client datasets are open
    // afterwards, empty or with what they held), then posts when the amount is not 0.
    void SnimiIzvodDaljinski(int idnovcano, db::DataSet* racun, Iznos iznos, int veza);
    // Drops the posting's rows, so that the module serves the next receipt.
    void IsprazniRedove();

private:
    void PostaviRedove(Iznos iznos, db::DataSet& izvor, int veza);

    VlasnikModula vlasnik_;
};

// The global instance; the program entry creates it after the sales upload module.
extern std::unique_ptr<TdmIzvod> dmIzvod;
