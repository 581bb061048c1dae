#pragma once
// The sales upload module: sends the paid receipts of one day and one warehouse to the
// central synchronisation service as one batch, and confirms or withdraws the batches
// sent before. Its members carry the batch being sent and the values that the receipt
// rows need; its datasets read the shop's local database (and one the central one).
//
// The global instance dm_slanje_prodajeAPI is created after the daily takings module;
// it keeps a private basic module and a private row-buffer module. Its operations run
// on the task of a sales run, one at a time, and on the main thread only the status
// refresh reads cdsRazuniZaSlanjeTotal while nothing else runs.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "datamodules/daljinska/daljinska.h"
#include "datamodules/iznos.h"
#include "datamodules/osnovni/osnovni.h"
#include "datamodules/vlasnik_modula.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "json/object_text.h"
#include "platform/date_time.h"
#include "restapi/odgovor_servisa.h"
#include "services/helper.h"

class TdmIzvod;

class Tdm_slanje_prodajeAPI {
public:
    // Needs DataModule1 and Konekcije. The creation handler reads the fiscal settings'
    // document codes and the payment types' ids; its errors end the creation.
    explicit Tdm_slanje_prodajeAPI(VlasnikModula vlasnik);
    ~Tdm_slanje_prodajeAPI();
    Tdm_slanje_prodajeAPI(const Tdm_slanje_prodajeAPI&) = delete;
    Tdm_slanje_prodajeAPI& operator=(const Tdm_slanje_prodajeAPI&) = delete;

    // The batch being sent and the day.
    std::string GUID_SLANJA;
    std::string GUID_PROIZVODNJA;
    platform::DateTime DatumSlanja;
    // The header rows' ROBNO: "1" when the warehouse row's ROBNO is 0, else "0".
    std::string Robno;
    // The description that an ordinary receipt's header carries (its DOKUMENT), which
    // production receipts extend with the article they are for.
    std::string Opis;
    int SifraDokumenta = 0;  // of the receipt whose rows are being built
    int TekuciMagacin = 0;
    int SifraRobeProizvedi = 0;
    int PoslednjiProizvod = 0;
    // Read once, at creation.
    int SifraDokPrijemPr = 0, SifraDokPrijemMp = 0, SifraDokPrijemSir = 0;
    int IdCekovi = 0, IdKartica = 0, IdVirmanski = 0, IdBenefit = 0, IdVaucer = 0, IdGotovina = 0,
        IdVirmanParticipacija = 0;

    std::unique_ptr<THelper> Helper;
    std::unique_ptr<TDM_osnovni> Osnovni;     // private: GUIDs, the control takings switch, payment types
    std::unique_ptr<TDMDaljinska> Daljinska;  // private: the row buffers

    // On Konekcije->LC, the local database.
    db::DataSet cdsNeSalje;              // PROC_MP_SET_NE_SALJI(:DATUM, :SM)
    db::DataSet cdsMg;                   // the TBLMAGACIN row of :SM
    db::DataSet cdsZaPrenos;             // ARTIKLI_JQ_SYNC_PROVERA(:D1, :SM): the stock check
    db::DataSet cdsProizvedi;            // the articles to produce; opened by no operation
    db::DataSet cdsNovcano;              // JQ_RACUNIN(:D1, :D2, :SM): the day's receipts
    db::DataSet cdsPromene;              // JQ_RACUNI_STAVKEN(...): the current receipt's items
    db::DataSet cdsRazuniZaSlanje;       // the next day and warehouse to send (parameter dan)
    db::DataSet cdsSifreZaTLokaciju;     // the day's articles in sending (:DATUM, :SM)
    db::DataSet cdsPotvrde;              // sending-log rows waiting for confirmation
    db::DataSet cdsRazuniZaSlanjeTotal;  // every day still to send (parameter dan)
    db::DataSet cdsGreske;               // failed batches
    db::DataSet cdsPokusaji;             // the tries of a day (:datum)
    db::DataSet cdsPoslatiRacuni;        // the receipts of a batch, and those marked sent (:guid)
    db::DataSet cdsVraceniDani;          // days sent back to unsent from parked batches
    db::DataSet cdsRacuniPaketa;         // the receipts a batch's request carried (:guid)
    db::DataSet cdsRanijiPaketi;         // the parked batches a day's receipts were sent back from (:DATUM, :SM)
    db::Statement sqlPoslatoStavke;      // a sent day's lines: 'P' to 'D'
    db::Statement sqlPoslatoZaglavlje;   // a sent day's receipts: 'P' to 'D'
    // On Konekcije->SC, the central database.
    db::DataSet cdsDrugaProvera;         // the payments of the central receipts of a batch (:guid)

    // The day's paid receipts not yet sent get the state 'P' and a new batch GUID (both
    // GUIDs are replaced first). 1, or 0 with one level-3 line after a database error.
    int AzurirajStatusPreSlanja(int sifraMagacina, platform::DateTime dan);
    // The day's paid lines and receipts of the warehouse (-1 all) in 'P' become 'D',
    // only those of the batch (GUID_SLANJA unless named), in one transaction. 1, or 0
    // with a line.
    int AzurirajStatusPosleSlanja(int sifraMagacina, platform::DateTime dan);
    int AzurirajStatusPosleSlanja(int sifraMagacina, platform::DateTime dan, const std::string& guid);

    // The value of the day lists' "dan" parameter: 1 when the fiscal settings' sending
    // hour is past 20.0, so that today's receipts may go, else 0.
    int DanZaSlanje();

    // How the upload of one day ended.
    enum class IshodDana {
        Poslat,   // every step ran to its end and the receipts' request was sent
        Odbijen,  // refused before its batch opened, nothing marked: the run may go on to another day
        Prekinut, // a step stopped it (logged)
    };
    // The upload of one day and warehouse as one batch. Errors of the configuration, the
    // marking, the receipt list and the opening of the sending-log row leave it, as they
    // leave the day unmarked or waiting for the confirmation; so does a central database
    // that cannot be read when the day's earlier batch is asked about.
    IshodDana PosaljiDan(int sifraMagacina, platform::DateTime dan);
    // The same, true only when the day was sent.
    bool PosaljiPodatkeInterno(int sifraMagacina, platform::DateTime dan);
    // The stock refresh of the day's articles before their receipts are sent; false,
    // logged, when it did not go through.
    bool OsveziLager(int sifraMagacina, platform::DateTime dan, int godina, const std::string& adresa);
    // The day's receipts (cdsNovcano, open) as two groups each of one "/sinhro/insert",
    // then the marking of the sent day. False, logged, when nothing was sent or the sent
    // day could not be marked: the receipts stay 'P' for the confirmation. The row
    // buffers are empty on every exit.
    bool PosaljiPodatke(int sifraMagacina);

    // The current receipt's header and note rows in the row buffers, after the service
    // accepted its customer; the header's new key, or -1 (logged) when the customer was
    // refused or the row could not be built with a key of its own.
    int InsertNovcano(int sifraMagacina, int sifraMagacinaU, int veza);
    // The reply to the customer check of the current receipt (cdsNovcano's row): the one
    // asked for ahead, or asked now, after the central key draws are committed.
    restapi::OdgovorServisa ProveraKomitenta(int komitent);
    // One item row of the current receipt (article, warehouse, code text, quantity, VAT
    // rate, tax code, entry price, warehouse price, stock flag), then its stock batch
    // movements. Throws.
    void InsP(int sifraRobe, int magacin, const std::string& kod, Iznos kolicina, Iznos stopa, int sifraPoreza,
              Iznos ulaznaCena, Iznos cenaMagacina, int lager);
    // The current receipt's payment rows, one per non-zero amount; returns its cash,
    // card and cheque total. Throws.
    Iznos InsertPlacanje();

    // The batches sent before: the confirmation of those waiting at GRESKA 2 (the
    // receipts of a confirmed batch still in 'P' marked sent), then the withdrawal of
    // the failed ones. False when the outcome of either could not be stored (logged);
    // other errors leave it, the rows keeping their stored states.
    bool ProveriProdaju();

    // Its users take turns: a sales run holds it for the whole run, the status refresh
    // for its count.
    std::unique_lock<std::recursive_mutex> Zakljucaj() { return std::unique_lock(brava_); }

private:
    void DataModuleCreate();
    // cdsMg read again for this warehouse: the day's, not the one of the start-up.
    void ProcitajMagacin(int sifraMagacina);
    // The stock check of the day's articles; false, logged, when one cannot be sent.
    bool ProveriArtikle();
    // The customer checks of the receipts from the current one on that have items, up to
    // a number of them and up to the first that does not let its customer pass, asked
    // with no central transaction open; nothing when the current one was asked already.
    // The cursor ends where it began.
    void ProveriKomitenteUnapred();
    restapi::OdgovorServisa PitajZaKomitenta(int komitent);
    // Whether the reply asked for ahead for the current receipt lets its customer pass.
    bool KomitentPropusten() const;
    // One receipt's rows, posting (in the day's posting module, emptied again) and groups
    // into the request, as text; false when its header could not be built.
    bool DodajRacun(json::ObjectText& zahtev, int& brojGrupe, TdmIzvod& izvod);
    // The two halves of ProveriProdaju; each false when its apply raised (logged).
    bool PotvrdiPoslate(const std::string& adresa);
    bool OcistiNeuspele(const std::string& adresa);
    // A level-3 line for each day sent back from a parked batch: still waiting, or free
    // to go again.
    void NajaviVraceneDane();
    // Whether the batch has receipts and every one is marked sent ('D').
    bool SviPoslati(const std::string& guid);
    // Whether the central database holds any receipt of the batch; cdsDrugaProvera then
    // holds their payments. Throws when the central database cannot be read.
    bool CentarDrzi(const std::string& guid);
    // How much of a batch the central database holds, by the count of its receipts under
    // the batch's GUID against the receipts the shop sent in it (the central rows carry
    // no key of the shop's receipts). Throws when either database cannot be read.
    enum class Drzanje { Nista, Deo, Ceo };
    Drzanje CentarDrziPaket(const std::string& guid);
    // A day whose receipts were sent back from a parked batch goes again only when the
    // centre holds none of that batch now: held whole, those receipts are sent after all;
    // held in part, the batch is deleted once more and the day waits. True when the day
    // may go.
    bool RanijiPaketiSlobodni(int sifraMagacina, platform::DateTime dan);
    // The batch's receipts back to unsent ('N'), their GUID kept, committed at once.
    void VratiNeposlate(const std::string& guid);
    // The batch's receipts sent back to unsent, and their lines still 'P', marked sent
    // in one transaction.
    void PotvrdiVracene(const std::string& guid);
    // The outcome of one batch of the confirmation in its row of cdsPotvrde (being
    // edited): the second check in the central database for "NP", the service's
    // takings for the other statuses; false when the service could not be asked for
    // them, so that the row stays as it was.
    void DrugaProvera(const std::string& guid);
    // Past the bound a batch still waiting either keeps its day, with a line each run,
    // when the reply named it, or goes as one that did not arrive when it left it out.
    void ProveriRok(const std::set<std::string>& imenovani);
    // A batch the row now confirms (0) gets its receipts and lines still in 'P' marked
    // sent; false, logged, when they could not be, so that the row stays waiting.
    bool OznaciPotvrdjen(const std::string& guid);
    bool ProveriPazar(const std::string& adresa, const std::string& guid, const std::string& status);
    // Writes the sending-log changes of one pass (no failed row allowed); false, logged,
    // when the apply raised.
    bool PrimeniDnevnik(db::DataSet& skup);
    void cdsNovcanoAfterScroll(db::DataSet& skup);
    void PoveziDogadjaje();

    VlasnikModula vlasnik_;
    std::recursive_mutex brava_;
    std::map<int, restapi::OdgovorServisa> provereUnapred_;  // by the receipt's RecNo
};

// The global instance; the program entry creates it after the daily takings module.
extern std::unique_ptr<Tdm_slanje_prodajeAPI> dm_slanje_prodajeAPI;
