#include "glavna/izvrsi_program.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>

#include "datamodules/daljinska/daljinska.h"
#include "datamodules/data_module1/data_module1.h"
#include "datamodules/dnevni_pazar/dnevni_pazar.h"
#include "datamodules/izvod/izvod.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/kopi/dm_kopi.h"
#include "datamodules/osnovni/osnovni.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "datamodules/slanje_veresije/dm_slanje_veresije.h"
#include "glavna/glavna_forma.h"
#include "glavna/kraj_u_roku.h"
#include "glavna/moduli_programa.h"
#include "glavna/signali.h"
#include "platform/exception.h"
#include "platform/task_pool.h"
#include "services/logging.h"
#include "services/logging_level.h"

namespace {

// The modules in their creation order; an error leaves with the ones made so far.
void NapraviModule() {
    DataModule1 = std::make_unique<TDataModule1>(VlasnikModula::Aplikacija);
    Konekcije = std::make_unique<TKonekcije>(VlasnikModula::Aplikacija);
    dmKopi = std::make_unique<TdmKopi>(VlasnikModula::Aplikacija);
    DM_PROVERA_BAZE = std::make_unique<TDM_PROVERA_BAZE>(VlasnikModula::Aplikacija);
    DM_osnovni = std::make_unique<TDM_osnovni>(VlasnikModula::Aplikacija);
    DM_dnevni_pazarAPI = std::make_unique<TDM_dnevni_pazarAPI>(VlasnikModula::Aplikacija);
    dm_slanje_prodajeAPI = std::make_unique<Tdm_slanje_prodajeAPI>(VlasnikModula::Aplikacija);
    dmIzvod = std::make_unique<TdmIzvod>(VlasnikModula::Aplikacija);
    DMDaljinska = std::make_unique<TDMDaljinska>(VlasnikModula::Aplikacija);
    DMslanjeVeresije = std::make_unique<TDMslanjeVeresije>(VlasnikModula::Aplikacija);
}

void UnistiModule() {
    DMslanjeVeresije.reset();
    DMDaljinska.reset();
    dmIzvod.reset();
    dm_slanje_prodajeAPI.reset();
    DM_dnevni_pazarAPI.reset();
    DM_osnovni.reset();
    DM_PROVERA_BAZE.reset();
    dmKopi.reset();
    Konekcije.reset();
    DataModule1.reset();
}

// A line on the terminal that started the program.
void ZaOperatera(const std::string& tekst) { std::fprintf(stderr, "pkolvira: %s\n", tekst.c_str()); }

// Runs fn; an error that escapes it goes to the operator and the log. False then.
bool Prijavljeno(const OblikPrograma& oblik, const std::function<void()>& fn) {
    std::string tekst;
    try {
        fn();
        return true;
    } catch (const platform::Exception& e) {
        tekst = e.Message();
    } catch (const std::exception& e) {
        tekst = e.what();
    }
    ZaOperatera(tekst);
    Loguj(tekst, Critical);
    if (oblik.prikaziGresku) oblik.prikaziGresku(tekst);
    return false;
}

// Where the requests to end go: noted while the data modules are made (an attachment
// may wait out its connect time-out meanwhile), handed to the form once it exists. The
// form answers them on the main thread, which may be held for a while (a start-up
// check, the tax-number check, a refresh waiting for the server): so a second request,
// or one that comes once the window has closed, also arms the bound that ends the
// program in any case.
class ZahteviZaKraj {
public:
    explicit ZahteviZaKraj(KrajURoku& kraj) : kraj_(kraj) {}

    void Primi() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stigao_ || zatvoreno_) kraj_.Pokreni();
        stigao_ = true;
        if (cilj_) cilj_();
    }
    void Usmeri(std::function<void()> cilj) {
        const std::lock_guard<std::mutex> lock(mutex_);
        cilj_ = std::move(cilj);
    }
    // The window has closed: the form takes no more requests, and the next one ends the
    // wait for the tasks within the bound.
    void Zatvoreno() {
        const std::lock_guard<std::mutex> lock(mutex_);
        cilj_ = nullptr;
        zatvoreno_ = true;
    }
    bool Stigao() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return stigao_;
    }

private:
    KrajURoku& kraj_;
    mutable std::mutex mutex_;
    std::function<void()> cilj_;
    bool stigao_ = false;
    bool zatvoreno_ = false;
};

}  // namespace

int IzvrsiProgram(const OblikPrograma& oblik) {
    int izlaz = 0;
    // Declared before the requests and their listener, so that it outlives both.
    KrajURoku kraj(std::chrono::seconds(2));
    ZahteviZaKraj zahtevi(kraj);
    const SlusalacSignalaZaKraj signali([&zahtevi] { zahtevi.Primi(); });
    {
        platform::TaskPool pool;
        if (!Prijavljeno(oblik, NapraviModule)) izlaz = 1;
        // A request to end that came meanwhile is answered by not starting at all.
        if (izlaz == 0 && !zahtevi.Stigao()) {
            ModuliPrograma moduli;
            TGlavnaForma forma(moduli, oblik.prozor, pool);
            oblik.povezi(forma);
            platform::MainThread& glavna = oblik.glavna;
            zahtevi.Usmeri([&glavna, &forma] { glavna.Queue([&forma] { forma.ZatvoriNaZahtev(); }); });
            // An error that escapes the start-up ends it there; the window still runs.
            Prijavljeno(oblik, [&forma] { forma.FormCreate(); });
            if (!forma.Zatvorena()) oblik.pokazi();
            forma.FormShow();
            if (!forma.Zatvorena()) {
                forma.StartTimers();
                glavna.Run();
            }
            glavna.Quit();
            zahtevi.Zatvoreno();
            // A task that outlives its bound (2 s after a second request) ends with the
            // process.
            if (!forma.ZavrsiZadatke()) kraj.IzadjiSada();
            kraj.PosloviZavrseni();
            if (forma.MustClose()) {
                izlaz = 3;
                for (const std::string& razlog : forma.RazlogZatvaranja()) ZaOperatera(razlog);
            }
        }
        pool.Shutdown();
    }
    UnistiModule();
    return izlaz;
}
