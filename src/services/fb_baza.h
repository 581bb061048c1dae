#pragma once
// The description of one Firebird database as the system reaches it: server and port,
// folder and file, and the account to connect with (a setting of the connection entry;
// nothing is built in).
#include <string>

class TFBBaza {
public:
    std::string Fajl;
    std::string Folder;
    std::string Server = "localhost";
    std::string Port = "3050";
    std::string Korisnik;
    std::string Lozinka;
    std::string DbxDatabase;

    // "host/port"; 127.0.0.1 is written as localhost so that two descriptors of one
    // database compare equal.
    std::string DajServer() const;
    // A folder that begins with "/" names a path on a Unix server.
    bool JeUnixPutanja() const;
    // Throws platform::Exception for characters that a Windows path does not allow.
    std::string DajPutanju() const;
    // "host/port:path", the text that Firebird connects to.
    std::string DajKonekcioniString() const;
};
