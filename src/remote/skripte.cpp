/*
 * Builds the script-library texts by concatenation. Every embedded value has its single quotes
 * doubled by Udvojeno, and each value placed inside an option string is first checked by Opcija.
 * The connection string and file paths get the doubling only.
 */
#include "remote/skripte.h"

#include "platform/exception.h"
#include "platform/text.h"
#include "services/putanje.h"

namespace skripte {
namespace {

// Doubles each single quote, for example a'b becomes a''b, so the value cannot close the
// surrounding literal.
std::string Udvojeno(const std::string& vrednost) {
    std::string tekst;
    for (const char znak : vrednost) {
        tekst += znak;
        if (znak == '\'') tekst += '\'';
    }
    return tekst;
}

// A ";" would end the option early and let the rest pose as further options.
std::string Opcija(const char* kljuc, const std::string& vrednost) {
    if (vrednost.find(';') != std::string::npos || platform::HasControlCharacter(vrednost)) {
        throw platform::Exception(std::string("Nedozvoljen znak u vrednosti ") + kljuc);
    }
    // A value that passes the check is still doubled, since the whole option string sits inside a
    // single-quoted literal.
    return Udvojeno(vrednost);
}

std::string Nalog(const TIbePodesavanja& ibe) {
    // Starts with ";" so it joins straight onto the option before it, giving for example
    // ClientLib=x;User=u; Password=p.
    return ";User=" + Opcija("User", ibe.Baza.Korisnik) + "; Password=" + Opcija("Password", ibe.Baza.Lozinka);
}

std::string StanjeBaze(const char* funkcija, const TIbePodesavanja& ibe, const std::string& mod) {
    // mod is appended unchecked. An empty mod leaves a trailing ";" before the closing quote.
    return std::string("execute ibeblock as begin err = ") + funkcija + "('" + Udvojeno(ibe.Baza.DajKonekcioniString()) +
           "','ClientLib=" + Opcija("ClientLib", ibe.ClientLib) + Nalog(ibe) + ";" + mod +
           "'); if (err is not null) then exception ERR_EXP err; end";
}

}  // namespace

std::string KonekcioniTekst(const TIbePodesavanja& ibe) {
    // Here the credentials and the client library are checked as well; the role and dialect are
    // fixed.
    return "db_name='" + Udvojeno(ibe.Baza.DajKonekcioniString()) + "';user_name='" + Opcija("user_name", ibe.Baza.Korisnik) +
           "'; password='" + Opcija("password", ibe.Baza.Lozinka) + "';clientlib='" + Opcija("clientlib", ibe.ClientLib) +
           "'; sql_role_name=ADMIN; sql_dialect=3;";
}

std::string Online(const TIbePodesavanja& ibe, const std::string& mod) { return StanjeBaze("ibec_OnlineDatabase", ibe, mod); }

std::string Shutdown(const TIbePodesavanja& ibe, const std::string& mod) {
    return StanjeBaze("ibec_ShutdownDatabase", ibe, mod);
}

std::string Restore(const TFolderi& folderi, const TIbePodesavanja& ibe) {
    // Restores into the database path plus ".temp", not over the database itself; for example,
    // /d/x.fdb gives /d/x.fdb.temp.
    return "execute ibeblock as begin err = ibec_RestoreDatabase('" +
           Udvojeno(SpojiPutanju(folderi.KorenArhive, folderi.NazivArhive)) + "','" + Udvojeno(ibe.Baza.DajPutanju()) +
           ".temp','ClientLib=" + Opcija("ClientLib", ibe.ClientLib) + Nalog(ibe) +
           ";OneAtATime;INACTIVE;CREATE_DATABASE',null);if (err is not null) then exception ERR_EXP err; end";
}

std::string Rekompajliranje() {
    // Embeds no values, so nothing is quoted. Its failure test compares err with '' where the
    // others test for null.
    return "execute ibeblock as begin err = ibec_RecompileProcedure(0, '');if (err <> '') then exception ERR_EXP err;  end";
}

std::string ServerskiLog(const TIbePodesavanja& ibe, const std::string& fajl) {
    // The file name is quoted once and used twice: as the log's destination, and in the existence
    // check that raises the error when no log was written.
    const std::string f = Udvojeno(fajl);
    return "execute ibeblock as begin ibec_GetServerLog('ServerName=" + Opcija("ServerName", ibe.Baza.DajServer()) +
           Nalog(ibe) + ";ClientLib=" + Opcija("ClientLib", ibe.ClientLib) + "','" + f +
           "');if (not ibec_FileExists('" + f + "')) then exception ERR_EXP 'Greska prilikom uzimanja serverskog loga.';end";
}

}  // namespace skripte
