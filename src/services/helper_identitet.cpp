// Gathering this computer's and shop's identity: base folder, installation GUID,
// program versions, IPv4 addresses, shop data from the local database and the
// computer's name. Nothing is cached; the GUID is created once per installation.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "db/connection.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/places.h"
#include "services/helper.h"
#include "services/naziv_racunara.h"
#include "services/novi_guid.h"
#include "services/putanje.h"

namespace {

// The local date of the file's last write as yyyymmdd.
std::string DatumFajla(const std::string& putanja) {
    struct stat status {};
    if (stat(putanja.c_str(), &status) != 0) {
        // A missing file fails the whole gathering, because the POS executable is stamped without
        // an existence check; the own executable is checked first and may leave VerzijaSinhro
        // unset.
        throw platform::FileError("Ne mogu da procitam datum fajla " + putanja + ": " + std::strerror(errno));
    }
    std::tm vreme{};
    localtime_r(&status.st_mtime, &vreme);
    char tekst[40];
    // Zero-padded yyyymmdd, so two such stamps sort in date order when compared as text.
    std::snprintf(tekst, sizeof tekst, "%04d%02d%02d", vreme.tm_year + 1900, vreme.tm_mon + 1, vreme.tm_mday);
    return tekst;
}

// The installation GUID is kept in podesavanje/settings.ini under the base folder, section
// Generalno, and the folder is created first so that the write can succeed. An existing key is
// returned as stored. Only a missing key produces a new GUID, which is written back.
std::string ProcitajIliNapraviGuid(const std::string& bazniFolder) {
    const std::string folder = SpojiPutanju(bazniFolder, "podesavanje");
    platform::CreateFolders(folder);
    const platform::IniFile ini(SpojiPutanju(folder, "settings.ini"));
    if (ini.ValueExists("Generalno", "GUID")) return ini.ReadString("Generalno", "GUID", "");
    const std::string guid = NoviGuid();
    ini.WriteString("Generalno", "GUID", guid);
    return guid;
}

// Every interface's IPv4 address, in list order. Entries with no address or another family are
// skipped, and an address that inet_ntop cannot format is dropped without error.
std::vector<std::string> IPv4Adrese() {
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0) {
        throw platform::Exception(std::string("Ne mogu da procitam adrese racunara: ") + std::strerror(errno));
    }
    // Releases the list on every exit, including an exception thrown while copying addresses.
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> vlasnik(lista, &freeifaddrs);
    std::vector<std::string> adrese;
    for (const ifaddrs* a = lista; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
        char tekst[INET_ADDRSTRLEN];
        const auto* ip = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &ip->sin_addr, tekst, sizeof tekst) != nullptr) adrese.emplace_back(tekst);
    }
    return adrese;
}

// Returns the named field of the first row, or an empty string when there are no rows. It closes
// the statement so the same object can take new SQL.
std::string PrvaVrednost(db::Statement& upit, const char* polje) {
    upit.Open();
    const std::string vrednost = upit.Eof() ? std::string() : upit.FieldByName(polje).AsString();
    upit.Close();
    return vrednost;
}

}  // namespace

// Fills info step by step, and any throw ends the gathering. A failure result still carries the
// fields filled so far; its message tells a platform::Exception ("baze1") from any other
// std::exception ("baze2").
TRezultat<TCompInfo> THelper::DajInfoRacunara() {
    TCompInfo info;
    try {
        info.BazniFolder = platform::BaseFolder();
        info.Guid = ProcitajIliNapraviGuid(info.BazniFolder);
        const std::string kasa = SpojiPutanju(info.BazniFolder, platform::Where(platform::Place::PosExecutable));
        info.VerzijaMp = DatumFajla(kasa);
        const std::string sopstveni =
            SpojiPutanju(info.BazniFolder, platform::Where(platform::Place::OwnExecutable));
        if (PostojiFajl(sopstveni)) info.VerzijaSinhro = DatumFajla(sopstveni);
        info.IpAdrese = IPv4Adrese();

        // The local database connection; a failure to get it becomes a platform::Exception caught
        // below.
        const auto zahtev = DajKonekciju(false);
        if (!zahtev->DajUspeh()) throw platform::Exception(zahtev->DajPoruku());
        const auto konekcija = Preuzmi(zahtev);
        db::Statement upit(*konekcija, "SELECT FIRST 1 PIB FROM TBLHOST h");
        const std::string pib = PrvaVrednost(upit, "PIB");
        // Because of the right join, rows of jq_fiskal with no matching warehouse still come back,
        // with magacin null.
        upit.SetSql(
            "select m.magacin from tblmagacin m right join jq_fiskal f on m.sifra_magacina = f.def_mp_mg");
        const std::string magacin = PrvaVrednost(upit, "magacin");
        upit.SetSql("SELECT * FROM TBLRACUNARI WHERE GUID = :GUID");
        upit.ParamByName("GUID").SetAsString(info.Guid);
        upit.Open();
        // When no row has this GUID, SinhroDozvoljen is left as TCompInfo sets it.
        if (!upit.Eof()) {
            const bool dozvoljen = upit.FieldByName("SINHRO_DOZVOLJEN").AsInteger() == 1;
            upit.Next();
            // Two rows of one GUID allow nothing: the computer is not told apart.
            if (upit.Eof()) info.SinhroDozvoljen = dozvoljen;
        }
        upit.Close();

        info.NazivRacunara = NazivRacunara();
        // PIB and warehouse are copied into info only after every query has succeeded, so a
        // failure result never carries them.
        info.Pib = pib;
        info.Magacin = magacin;
        return std::make_unique<TRezultatOperacije<TCompInfo>>(true, info, "");
    } catch (const platform::Exception& e) {
        return std::make_unique<TRezultatOperacije<TCompInfo>>(false, info, "Greska pri citanju iz baze1: " + e.Message());
    } catch (const std::exception& e) {
        return std::make_unique<TRezultatOperacije<TCompInfo>>(false, info, std::string("Greska pri citanju iz baze2: ") + e.what());
    }
}
