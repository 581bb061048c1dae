#pragma once
// The credit-sales module: copies the shop's credit sales (local AC_CREDIT_HISTORY)
// into the central database's table of the same name, matching a central row by the
// sale's GUID, and keeps each local row's send state POSLATO (0 not sent, 1 copied,
// -1 the last copy failed).
//
// The global instance DMslanjeVeresije is created tenth at start-up, after Konekcije,
// whose local (LC) and central (SC) connections its datasets are bound to.
#include <memory>

#include "datamodules/vlasnik_modula.h"
#include "db/dataset.h"
#include "db/statement.h"

class TDMslanjeVeresije {
public:
    // Needs the global Konekcije (platform::Exception otherwise).
    explicit TDMslanjeVeresije(VlasnikModula vlasnik);
    ~TDMslanjeVeresije();
    TDMslanjeVeresije(const TDMslanjeVeresije&) = delete;
    TDMslanjeVeresije& operator=(const TDMslanjeVeresije&) = delete;

    db::DataSet cdsVeresijaL;  // on LC: up to 100 rows with the parameter poslato
    db::DataSet cdsVeresijaD;  // on SC: the central rows with the parameter GUID
    db::Statement sqlVeresijaBezGuida;  // on LC: how many at poslato have no GUID
    db::Statement spIdVeresija;  // on SC: a new central key, output ID

    // Copies the row on which izvor stands (GUID, VALUE, PONISTEN_IZNOS, CARD_ID and
    // the rest) to the central database: 1 when exactly one central row has its GUID
    // and was updated, 0 when a new central row was inserted, -1 when anything failed,
    // the central write included. Never throws; izvor is read, not changed.
    int PosaljiVeresiju(db::DataSet& izvor);

    // How many sales at poslato have no GUID: no pass takes them, yet they wait to be
    // sent. Throws when they cannot be counted.
    int BrojBezGuida(int poslato);

    // How many sales wait at poslato, as the status reports them: those cdsVeresijaL
    // reads, which it leaves open, and those without a GUID, at most kNajviseUListi.
    int BrojNaCekanju(int poslato);
    static constexpr int kNajviseUListi = 100;  // the rows cdsVeresijaL reads at most

    // One pass of the credit sales step over the rows at poslato (0, then -1): each
    // row is copied and marked 1 or -1, and the marks are written in one transaction
    // at the end of the pass. The rows without a GUID are not taken; the pass names
    // how many there are in one line. Throws when the rows cannot be read or written.
    void ProlazVeresije(int poslato);

private:
    VlasnikModula vlasnik_;
};

// The global instance; the program entry creates it after Konekcije and resets it
// before Konekcije.
extern std::unique_ptr<TDMslanjeVeresije> DMslanjeVeresije;
