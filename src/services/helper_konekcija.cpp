// Short-lived direct connections to the local and the replication database: the
// configuration names a dbxconnections.ini entry, the entry says where and as whom.
#include "db/connection.h"
#include "platform/exception.h"
#include "services/helper.h"

namespace {

TRezultat<db::Connection*> Neuspeh(std::string poruka) {
    return std::make_unique<TRezultatOperacije<db::Connection*>>(false, nullptr, std::move(poruka));
}

}  // namespace

TRezultat<db::Connection*> THelper::DajKonekciju(bool udaljena) {
    const auto konfig = CitajKonfig("FB", udaljena ? "dbKonekcijaUdaljena" : "dbKonekcija", "confQV.json");
    if (!konfig->DajUspeh()) return Neuspeh("Greska pri citanju konfiga1: " + konfig->DajPoruku());
    return NapraviKonekciju(konfig->DajVrednost());
}

TRezultat<db::Connection*> THelper::NapraviKonekciju(std::string naziv) {
    const auto pretraga = CitajDbxKonekciju(naziv);
    if (!pretraga->DajUspeh()) return Neuspeh("Greska pri citanju konfiga2: " + pretraga->DajPoruku());
    const TFBBaza baza = pretraga->DajVrednost();
    // No account is built in: an entry without one cannot connect, and saying so here
    // beats the server's refusal at the first query.
    if (baza.Korisnik.empty() || baza.Lozinka.empty()) {
        return Neuspeh("Greska pri citanju konfiga2: konekcija " + naziv +
                       " u dbxconnections.ini nema User_Name ili Password");
    }
    try {
        db::ConnectionParams parametri;
        parametri.server = baza.DajServer();
        parametri.database = baza.DajPutanju();
        parametri.user = baza.Korisnik;
        parametri.password = baza.Lozinka;
        auto konekcija = std::make_unique<db::Connection>(std::move(parametri));
        return std::make_unique<TRezultatOperacije<db::Connection*>>(true, konekcija.release(), "");
    } catch (const platform::Exception& e) {
        return Neuspeh(e.Message());
    } catch (const std::exception& e) {
        return Neuspeh(e.what());
    }
}
