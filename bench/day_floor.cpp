/*
 * Times, on two Firebird attachments and one kept-alive HTTP client, the least work a day upload
 * shows its peers. Where, Marking and BatchLogRow build SQL text from the work's warehouse and
 * batch guid. DayFloorSeconds first checks that the stock request comes first and the insert last,
 * then attaches and prepares every key-draw statement before the clock starts. It runs the steps
 * in the header's order, each write in its own transaction, and returns the elapsed seconds.
 */
#include "day_floor.h"

#include <chrono>
#include <stdexcept>

#include "fb_client.h"

namespace bench {
namespace {

// The day is yesterday, the warehouse and the batch as given.
std::string Where(const DayFloorWork& work, const char* date) {
    const std::string sm = std::to_string(work.warehouse);
    // A warehouse of -1 matches every warehouse; warehouse 12 gives "where mpf.DATUMDPO =
    // CURRENT_DATE - 1 and (SIFRA_MAGACINA = 12 or 12 = -1)".
    return std::string(" where ") + date + " = CURRENT_DATE - 1 and (SIFRA_MAGACINA = " + sm + " or " + sm + " = -1)";
}

std::string Marking(const DayFloorWork& work) {
    // Marks yesterday's paid receipts not yet 'D' with 'P' and the batch guid, leaving out any
    // fiscal receipt with a nonzero payment sum whose invoice row or invoice number is missing.
    return "update MP_FISK_Z mpf set mpf.POSLATOUKNJIGOVODSTVO = 'P', mpf.GUID_SLANJA = '" + work.batchGuid + "'" +
           Where(work, "mpf.DATUMDPO") +
           " and mpf.POSLATOUKNJIGOVODSTVO is distinct from 'D' and mpf.PLACENO = 'Y' AND NOT EXISTS (SELECT 1 FROM"
           " mp_fisk_z mpf_inner JOIN tbldokumenti d ON mpf_inner.sifra_dokumenta = d.sifra_dokumenta LEFT JOIN"
           " invoice i ON mpf_inner.idz = i.idz WHERE mpf_inner.placeno = 'Y' AND i.invoicenumber IS NULL AND"
           " d.fiskalni = 1 AND mpf_inner.kes + mpf_inner.cek + mpf_inner.kartica + mpf_inner.virman <> 0 AND"
           " mpf_inner.idz = mpf.idz)";
}

std::string BatchLogRow(const DayFloorWork& work) {
    // The key comes from the procedure within the same block, so the log row needs one round trip;
    // the batch guid fills all three guid columns.
    return "EXECUTE BLOCK AS DECLARE ID INTEGER; BEGIN EXECUTE PROCEDURE SP_GEN_F_DNEVNIK_SLANJA_ RETURNING_VALUES :ID;"
           " INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, SIFRA_RADNIKA, VREME_POCETKA, GRESKA, SIFRA_MAGACINA, DATUM,"
           " GUID_SLANJA, GUID_PROIZVODNJA, IZNOS, PSLANJE_GUID) VALUES (:ID, 0, CURRENT_TIMESTAMP, 2, " +
           std::to_string(work.warehouse) + ", CURRENT_DATE - 1, '" + work.batchGuid + "', '" + work.batchGuid +
           "', 0, '" + work.batchGuid + "'); END";
}

}  // namespace

double DayFloorSeconds(const DayFloorWork& work) {
    if (work.requests.size() < 2 || work.requests.front().path != "/sinhro/dohvati" ||
        work.requests.back().path != "/sinhro/insert")
        throw std::invalid_argument("the day floor needs the stock request first and the insert last");
    // The attachments, the HTTP client and the prepared draws all exist before start, so their
    // setup is never timed.
    FbAttachment local(work.local, work.user, work.password);
    FbAttachment central(work.central, work.user, work.password);
    FloorClient http(work.address);
    std::vector<Firebird::IStatement*> localDraws, centralDraws;
    for (const std::string& sql : work.localDraws) localDraws.push_back(local.Prepare(sql));
    for (const std::string& sql : work.centralDraws) centralDraws.push_back(central.Prepare(sql));
    // Each call opens, runs and commits its own transaction, which makes every stock write a
    // separate commit.
    const auto inOwn = [](FbAttachment& database, const std::vector<std::string>& statements, bool readOnly = false) {
        Firebird::ITransaction* transaction = database.Begin(readOnly);
        for (const std::string& sql : statements) database.Execute(transaction, sql);
        database.Commit(transaction);
    };

    const auto start = std::chrono::steady_clock::now();
    inOwn(local, {Marking(work)});
    inOwn(local, {BatchLogRow(work)});
    http.Post(work.requests.front());
    for (const std::string& write : work.stockWrites) inOwn(local, {write});
    // With only the stock request and the insert, this loop sends nothing.
    for (std::size_t i = 1; i + 1 < work.requests.size(); ++i) http.Post(work.requests[i]);

    // Central first, then local, each in a single transaction: 2000 receipts with six central
    // draws make 12000 executions under one commit.
    for (auto [database, draws] : {std::pair{&central, &centralDraws}, std::pair{&local, &localDraws}}) {
        Firebird::ITransaction* transaction = database->Begin();
        for (int receipt = 0; receipt < work.receipts; ++receipt)
            for (Firebird::IStatement* draw : *draws) database->Run(draw, transaction);
        database->Commit(transaction);
    }

    // All three reads share one read-only transaction and therefore see the same snapshot.
    Firebird::ITransaction* reading = local.Begin(true);
    local.ReadAll(reading, "SELECT * FROM MP_FISK_Z" + Where(work, "DATUMDPO"));
    local.ReadAll(reading, "SELECT I.* FROM INVOICE I JOIN MP_FISK_Z Z ON Z.IDZ = I.IDZ WHERE Z.DATUMDPO = "
                           "CURRENT_DATE - 1");
    local.ReadAll(reading, "SELECT * FROM JQ_OBRACUN" + Where(work, "DATUM"));
    local.Commit(reading);

    http.Post(work.requests.back());
    const std::string guid = "'" + work.batchGuid + "'";
    // Items and headers turn 'D' in one transaction; the items' test looks up headers still
    // carrying this batch guid.
    inOwn(local, {"update JQ_OBRACUN O set O.POSLATOUKNJIGOVODSTVO = 'D'" + Where(work, "O.DATUM") +
                      " and O.PLACENO = 'Y' and O.POSLATOUKNJIGOVODSTVO = 'P' and exists (select 1 from MP_FISK_Z Z"
                      " where Z.IDZ = O.IDZG and Z.GUID_SLANJA = " + guid + ")",
                  "update MP_FISK_Z O set O.POSLATOUKNJIGOVODSTVO = 'D'" + Where(work, "O.DATUMDPO") +
                      " and O.PLACENO = 'Y' and O.POSLATOUKNJIGOVODSTVO = 'P' and O.GUID_SLANJA = " + guid});
    inOwn(local, {"UPDATE FISKALNA_DNEVNIK_SLANJA SET VREME_ZAVRSETKA = CURRENT_TIMESTAMP, GRESKA = 2 WHERE"
                  " GUID_SLANJA = " + guid});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
