#pragma once
// The three settings records that the maintenance executor fills in its preparation
// and shares, by pointer, with its script-library wrapper: the folders of the
// installation and of the maintenance work, the FTP server of the uploads, and the
// script library with the database it works on. Each lives as one instance owned by
// the executor and is never copied.
#include <string>

#include "platform/places.h"
#include "services/fb_baza.h"

struct TFolderi {
    TFolderi() = default;
    TFolderi(const TFolderi&) = delete;
    TFolderi& operator=(const TFolderi&) = delete;

    std::string KorenArhive;  // the folder an archive packs
    std::string NazivArhive;  // file name of the current archive or backup
    std::string BazniFolder;
    std::string RadniFolder;  // the private work folder
};

struct TFtpPodesavanja {
    TFtpPodesavanja() = default;
    TFtpPodesavanja(const TFtpPodesavanja&) = delete;
    TFtpPodesavanja& operator=(const TFtpPodesavanja&) = delete;

    std::string Server;
    std::string Koren;  // the root folder on the server; uploads go below Koren/Pib
    std::string Port;   // as written; 21 when it is no whole number
    std::string Korisnik;
    std::string Lozinka;
    bool Tls = false;   // explicit FTPS; off unless the configuration asks for it
};

struct TIbePodesavanja {
    TIbePodesavanja() = default;
    TIbePodesavanja(const TIbePodesavanja&) = delete;
    TIbePodesavanja& operator=(const TIbePodesavanja&) = delete;

    std::string Pib;  // "???" when the identity could not be read
    std::string SkriptFajl;
    std::string ClientLib = platform::Where(platform::Place::FirebirdClient);
    std::string IbeScriptDll;
    TFBBaza Baza;
};
