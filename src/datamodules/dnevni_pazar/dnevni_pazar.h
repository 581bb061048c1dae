#pragma once
// The daily takings module: what a day's sales upload needs around its batch, apart
// from the receipts themselves: the count of paid fiscal receipts without an invoice
// number, the row of the local sending log (FISKALNA_DNEVNIK_SLANJA) that a batch opens
// and closes, and the day's takings report for the central service.
//
// The global instance DM_dnevni_pazarAPI is created after the basic module, whose
// IznosGuidSlanja gives a batch's amount; the day upload makes a private one for each
// opening of a sending-log row.
#include <memory>
#include <string>

#include "datamodules/direct_query.h"
#include "datamodules/vlasnik_modula.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "platform/date_time.h"
#include "services/helper.h"

class TDM_dnevni_pazarAPI {
public:
    // Needs the global Konekcije (platform::Exception otherwise).
    explicit TDM_dnevni_pazarAPI(VlasnikModula vlasnik);
    ~TDM_dnevni_pazarAPI();
    TDM_dnevni_pazarAPI(const TDM_dnevni_pazarAPI&) = delete;
    TDM_dnevni_pazarAPI& operator=(const TDM_dnevni_pazarAPI&) = delete;

    db::DataSet cdsNefiskalizovani;  // parameters d1 (the day) and sm (a warehouse, -1 all)
    db::Statement insDnevniSlanja;   // SP_GEN_F_DNEVNIK_SLANJA_, output ID
    DirectQuery fdDnevnikSlanja;     // one sending-log row by ID, on a connection of its own
    db::DataSet cdsDnevniPazar;      // PROC_MP_SINHRO_DNEVNI_LOKAL(:SM, :DATUM)

    // The day's paid receipts of a fiscal document type without an invoice number.
    // Throws what the query throws.
    int BrojNefiskalizovanih(int sifraMagacina, platform::DateTime dan);

    // A new sending-log row (GRESKA 2, the start time, the batch's amount, the worker and
    // this installation's GUID); its ID, or -1 with one level-3 line when the row was
    // not written. Never throws.
    int OtvoriDnevnikSlanja(int sifraMagacina, platform::DateTime dan, const std::string& guidSlanja,
                            const std::string& guidProizvodnja);
    // Stamps the row's end time and GRESKA 2; a failure is logged at level 3. Never throws.
    void ZatvoriDnevnikSlanja(int id);

    // Sends the day's takings rows in one "/sinhro/insert" (group "PAZAR") when there are
    // any; every outcome goes to the log only.
    void PosaljiPazar(int sifraMagacina, platform::DateTime dan);

private:
    VlasnikModula vlasnik_;
    std::unique_ptr<THelper> Helper;
};

// The global instance; the program entry creates it after the basic module.
extern std::unique_ptr<TDM_dnevni_pazarAPI> DM_dnevni_pazarAPI;
