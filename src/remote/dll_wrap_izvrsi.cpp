// The database operations of the script-library wrapper: each builds its script (or
// takes the script file), hands it to the library and judges it by what the library
// reported. A failed shutdown is retried once after a single-user online.
#include <cstdio>

#include "platform/exception.h"
#include "platform/text.h"
#include "remote/dll_wrap.h"
#include "remote/skripte.h"
#include "services/logger.h"
#include "services/putanje.h"

namespace {

constexpr int kInfo = 2;
constexpr int kKriticno = 3;

// The delete and rename of a restore reach the database file only when the file is the
// one the server uses, that is when the server runs on this computer.
bool ServerNaOvomRacunaru(const TFBBaza& baza) {
    const std::string server = baza.DajServer();
    const std::string host = server.substr(0, server.find('/'));
    return platform::SameText(host, "localhost") || host.rfind("127.", 0) == 0;
}

}  // namespace

bool TDllWrap::PonoviShutdown(int operacija) {
    Zapisi("Shutdown nije uspeo, pokusavam Online pa Shutdown.", kKriticno);
    if (Izvrsi(1) && Izvrsi(operacija, true)) {
        Zapisi("Shutdown je sada uspeo", kInfo);
        Disconnect();
        return sveUspesno;
    }
    Zapisi("Shutdown jos uvek neuspesan, zaustavljam izvrsavanje.", kKriticno);
    return false;
}

// The restored file replaces the database only after a full shutdown of it; a rename
// replaces it in one step, so the database file is never gone in between.
bool TDllWrap::ZameniRestauriranu() {
    prekiniNaGresci = false;
    const std::string putanja = ibe->Baza.DajPutanju();
    if (!Izvrsi(3) || !ServerNaOvomRacunaru(ibe->Baza)) {
        Zapisi("Restaurirana baza nije zamenila postojecu: " + putanja + ".temp", kKriticno);
        return false;
    }
    if (std::rename((putanja + ".temp").c_str(), putanja.c_str()) != 0) {
        Zapisi("Restaurirana baza nije zamenila postojecu: " + putanja + ".temp", kKriticno);
        return false;
    }
    return true;
}

bool TDllWrap::Izvrsi(int operacija) { return Izvrsi(operacija, false); }

bool TDllWrap::Izvrsi(int operacija, bool ponovljen) {
    sveUspesno = true;
    std::string skripta;
    switch (operacija) {
        case 0:
        case 1:
            Zapisi("Izvrsavam online baze.", kInfo);
            skripta = skripte::Online(*ibe, operacija == 1 ? "Mode=Single" : "");
            break;
        case 2:
        case 3:
            Zapisi("Izvrsavam shutdown baze.", kInfo);
            skripta = skripte::Shutdown(*ibe, operacija == 2 ? "Mode=Single" : "Mode=Full");
            break;
        case 4:
            Zapisi("Izvrsavam restore baze.", kInfo);
            skripta = skripte::Restore(*folderi, *ibe);
            break;
        case 5:
            if (Izvrsi(2) && Izvrsi(1)) {
                Zapisi("Konektujem se na bazu.", kInfo);
                KonektujNaBazu();
            }
            break;
        case 6:
            if (Izvrsi(2) && Izvrsi(1)) {
                KonektujNaBazu();
                Zapisi("Izvrsavam rekompajliranje svih procedura u bazi.", kInfo);
                skripta = skripte::Rekompajliranje();
            }
            break;
        case 7:
            Zapisi("Uzimam fb serverski log.", kInfo);
            skripta = skripte::ServerskiLog(
                *ibe, SpojiPutanju(folderi->RadniFolder, "serverLog-" + pomocnik->DanasnjiDatum() + ".txt"));
            break;
        default:
            throw platform::Exception("Nepoznata operacija " + std::to_string(operacija));
    }

    if (sveUspesno) {
        if (operacija == 5) {
            Zapisi("Izvrsavam skriptu na bazi.", kInfo);
            ExecScriptFile(ibe->SkriptFajl.c_str(), NaGresci, NaNapretku, NaZavrsetku);
        } else {
            ExecScriptText(skripta.c_str(), NaGresci, NaNapretku, NaZavrsetku);
        }
    }

    bool zamenjena = true;
    if (!sveUspesno) {
        if ((operacija == 2 || operacija == 3) && !ponovljen) return PonoviShutdown(operacija);
        if (prekiniNaGresci) {
            Zapisi("Proces staje zbog prethodnih gresaka.", kKriticno);
            return false;
        }
    } else if (operacija == 4) {
        zamenjena = ZameniRestauriranu();
    }
    if (operacija == 4 || operacija == 5 || operacija == 6) Izvrsi(0);
    Disconnect();
    return sveUspesno && zamenjena;
}
