#pragma once
// The basic module: reads on the shop's local database around a sales batch: a new GUID
// for each batch, the sum of a batch's receipts, the switch that sends the control
// takings first, and the payment types.
//
// The global instance DM_osnovni is created after the connections module, whose local
// connection LC its datasets use; the sales upload module keeps a private one.
#include <memory>
#include <string>

#include "datamodules/iznos.h"
#include "datamodules/vlasnik_modula.h"
#include "db/dataset.h"
#include "db/statement.h"

class TDM_osnovni {
public:
    // Needs the global Konekcije (platform::Exception otherwise). Opens cdsVerzija,
    // cdsSystemMP and cdsJqFiskal; a failure there is logged and the creation goes on.
    explicit TDM_osnovni(VlasnikModula vlasnik);
    ~TDM_osnovni();
    TDM_osnovni(const TDM_osnovni&) = delete;
    TDM_osnovni& operator=(const TDM_osnovni&) = delete;

    db::DataSet cdsVerzija;          // the installed versions, one row
    db::DataSet cdsSystemMP;         // PREBACI_KONTROLNI_PAZAR: 1 sends the control takings first
    db::DataSet cdsJqFiskal;         // DEF_MP_MG
    db::DataSet cdsTipPlacanja;      // the payment types (IDPLACANJA, NAZIV ...)
    db::DataSet cdsIznosGuidSlanja;  // the sum of a batch (parameter GUID)
    db::Statement sqlGUID;           // FUN_NOVI_GUID, output GUID

    // A new GUID of the local database; "" when the procedure gives none. Throws.
    std::string NoviGuid();
    // The sum of the receipt lines of every receipt that carries the batch GUID; 0 when
    // none does. Throws.
    Iznos IznosGuidSlanja(const std::string& guid);

private:
    void DataModuleCreate();

    VlasnikModula vlasnik_;
};

// The global instance; the program entry creates it after the replication module.
extern std::unique_ptr<TDM_osnovni> DM_osnovni;
