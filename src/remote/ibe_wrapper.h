#pragma once
// The maintenance executor: one per broker request. It prepares itself once, on the
// first step that needs its settings (Inicijalizuj), and carries out the upload steps
// on the private work folder and the update from a folder of its own. Every step returns
// a new result that the caller owns; an executor serves one thread.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/user_lock.h"
#include "remote/dll_wrap.h"
#include "remote/podesavanja.h"
#include "services/helper.h"
#include "services/logger.h"

class FtpKlijent;

// The headers of one broker message.
using ZaglavljaPoruke = std::map<std::string, std::string>;

class TIBEWrapper {
public:
    TIBEWrapper();
    ~TIBEWrapper();
    TIBEWrapper(const TIBEWrapper&) = delete;
    TIBEWrapper& operator=(const TIBEWrapper&) = delete;

    // Fills the settings from the command line, confQV.json, dbxconnections.ini and the
    // identity, checks the three program files and loads the script library. Throws
    // platform::Exception "Ne postoji " + path for the first missing program file.
    void Inicijalizuj();

    // The work folder: emptied, the archive root chosen and packed.
    TRezultat<bool> OcistiTempFolder();
    void IzaberiKorenArhive(bool bazniFolder);
    TRezultat<bool> ArhivirajDirektorijum(const std::string& naziv, bool bazniFolder);

    // The collection of a log upload.
    TRezultat<bool> DohvatiServerLog();
    TRezultat<bool> DohvatiPodesavanja();
    TRezultat<bool> DohvatiLogove();

    TRezultat<bool> BekapujBazu(const std::string& naziv);
    // A new client with the FTP settings; it connects when used.
    std::unique_ptr<FtpKlijent> NapraviFtp();
    // Value on success: the file's path on the server.
    TRezultat<std::string> PosaljiNaFtp(const std::string& fajl);

    // The "update" request and its launch. Before the request is accepted: false, with a
    // level-3 line saying why, for a header that cannot go into the settings file, a
    // scheduled update whose time cannot be read, has passed or that no scheduler will
    // start, or a copy (or schedule) that fails; an update to start at once or at a time
    // is then written, copied (and scheduled) already, and the settings file is put back
    // as it was when that fails. An update to start at once is refused while an update
    // program runs. ObradiZahtevZaUpdate carries out what is left of an
    // accepted request, or the whole request when it was not checked first.
    bool PrihvatiZahtevZaUpdate(ZaglavljaPoruke zaglavlja);
    void ObradiZahtevZaUpdate(ZaglavljaPoruke zaglavlja);
    TRezultat<bool> PokreniUpdate(const std::string& vreme, bool resetuj);

    std::unique_ptr<TLogger> Logger;
    std::unique_ptr<THelper> Helper;
    std::unique_ptr<TDllWrap> DllWrap;
    std::string Putanja7za;
    bool Inicijalizovan = false;
    bool FtpOmogucen = true;
    bool BazaOmogucena = true;
    std::unique_ptr<TFtpPodesavanja> FtpPodesavanja;
    std::unique_ptr<TIbePodesavanja> IbePodesavanja;
    std::unique_ptr<TFolderi> Folderi;
    bool PrekidNaGresci = false;

private:
    void Zapisi(const std::string& tekst, int nivo) const { Logger->Zapisi(tekst, nivo, ""); }
    void UpisiUputstva(ZaglavljaPoruke& zaglavlja) const;
    // The copy of the update program in a folder of its own below the update folder,
    // scheduled for a time; without one, refused while an update program runs. Then the
    // start of the copy made for now.
    TRezultat<bool> PripremiUpdate(const std::string& vreme, bool resetuj);
    TRezultat<bool> PokreniPripremljeniUpdate();
    // Takes the start lock, once, and holds it to the start (remote/update_u_toku.h);
    // then why an update cannot start now: an update program that runs, or one another
    // holder is about to start. Nothing when it can.
    std::optional<std::string> ZauzmiPokretanje();
    // The links that a copy left out, one line each.
    void ZapisiIzostavljene(const std::vector<std::string>& veze) const;
    void CitajFtp();
    void CitajBazu();
    void CitajPib();

    bool updatePripremljen_ = false;
    std::string programUpdejta_;  // the folder of the copy to start at once
    // Held from the first check that no update program runs (before the instructions are
    // written) to the start of the copy made for now; let go at a refusal, once it
    // started, or when this ends.
    std::optional<platform::UserLock> bravaPokretanja_;
};
