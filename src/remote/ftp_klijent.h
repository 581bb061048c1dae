#pragma once
// The FTP client of the uploads, over the platform's libcurl transfer: passive, binary,
// explicit FTPS when the installation asks for it (certificates verified), the account
// given to the client apart from the address so that it never appears in a text.
// Every call opens its own session and ends it; a failure throws platform::Exception
// whose text is the server's last reply, or the client's text when no reply came.
#include <string>
#include <vector>

#include "remote/podesavanja.h"

class FtpKlijent {
public:
    // Port: the text read as a whole number, 21 when it is none.
    explicit FtpKlijent(const TFtpPodesavanja& podesavanja);

    // Logs in and changes into the folder (its parts, relative to the login folder).
    void UdjiU(const std::vector<std::string>& folder) const;
    // The same, making the last part first when it is missing.
    void NapraviIUdji(const std::vector<std::string>& folder) const;
    // Stores the local file under the name in the folder (STOR, not append).
    void Posalji(const std::string& lokalniFajl, const std::vector<std::string>& folder, const std::string& ime) const;

private:
    std::string Adresa(const std::vector<std::string>& folder, const std::string& ime) const;

    std::string server_;
    long port_;
    std::string korisnik_;
    std::string lozinka_;
    bool tls_;
};

// The parts of a configured server folder ("upload/shop", "\upload"): separated by "/"
// or "\", empty parts dropped; a leading separator makes the first part "/" (from the
// server's root rather than the login folder).
std::vector<std::string> DeloviFoldera(const std::string& folder);
