#pragma once
// The stateless utility object of the shared services. Every operation builds a new
// result that the caller owns; nothing is cached between calls, so an instance may be
// shared by threads and any instance serves.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "services/comp_info.h"
#include "services/fb_baza.h"
#include "services/rezultat_operacije.h"

namespace db {
class Connection;
class DataSet;
}  // namespace db

namespace json {
class Array;
class Object;
}  // namespace json

template <typename T>
using TRezultat = std::unique_ptr<TRezultatOperacije<T>>;

class THelper {
public:
    // One value of a two-level JSON configuration file, as text.
    TRezultat<std::string> CitajKonfig(std::string sekcija, std::string kljuc, std::string fajl);

    // The descriptor of a named entry of dbxconnections.ini.
    TRezultat<TFBBaza> CitajDbxKonekciju(std::string naziv);
    // true: the central database "bat_2006"; false: the local "BAZA2006".
    TRezultat<TFBBaza> CitajDbxBazu(bool centralna);

    // A new, closed connection that opens on first use. The caller owns the pointer
    // (deleting the result does not free it).
    TRezultat<db::Connection*> DajKonekciju(bool udaljena);
    TRezultat<db::Connection*> NapraviKonekciju(std::string naziv);

    TRezultat<TCompInfo> DajInfoRacunara();
    TRezultat<bool> RegistrujRacunar(TCompInfo info);

    // Every record of the dataset as one JSON object; the caller owns the array.
    TRezultat<json::Array*> CdsUJson(db::DataSet& dataSet);
    std::string EscapeJson(const std::string& tekst);
    // POSTs the object to adresa + putanja; the caller owns the reply object. The
    // request keeps to the process-wide HTTP time-outs; rok replaces their overall
    // deadline for a caller that cannot wait that long.
    TRezultat<json::Object*> PosaljiZahtev(std::string adresa, std::string putanja,
                                           const json::Object* objekat,
                                           std::map<std::string, std::string> zaglavlja,
                                           std::optional<std::chrono::milliseconds> rok = std::nullopt);
    // The same POST for a request written as JSON text already.
    TRezultat<json::Object*> PosaljiTelo(std::string adresa, std::string putanja, const std::string& telo,
                                         std::map<std::string, std::string> zaglavlja,
                                         std::optional<std::chrono::milliseconds> rok = std::nullopt);

    TRezultat<bool> PokreniProgram(std::string folder, std::string fajl);
    // naziv as the Windows installation names the program ("Pelorin.exe"): the process
    // is looked for under the name the program has here (platform::ProcessName).
    // UgasiProces is true only when a process was ended. BrojProcesa counts (and, unless
    // samoBroji, ends) this user's processes alone: another user's process of the name,
    // which root could signal too, is no copy of this program's.
    TRezultat<bool> UgasiProces(std::string naziv);
    TRezultat<int> BrojProcesa(std::string naziv, bool samoBroji);

    // Today as "dd-mm-yyyy".
    std::string DanasnjiDatum();
    // Free whole gigabytes of the current folder's file system.
    TRezultat<double> SlobodanProstor();
    TRezultat<double> VelicinaFajla(std::string putanja);
};
