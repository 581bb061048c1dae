// The texts the maintenance builds: what it hands the script library, the unit files
// and the job script of a scheduled update, the time of a schedule, the masked copy of
// confQV.json and the parts of an FTP folder.
#include <gtest/gtest.h>

#include "platform/exception.h"
#include "remote/ftp_klijent.h"
#include "remote/redakcija.h"
#include "remote/skripte.h"
#include "remote/zakazivanje.h"

namespace {

// The fixed settings that the expected texts embed verbatim. Folder ends with a slash, so the
// expectations show it joined with another one ("/data//shop.fdb").
struct Podesavanja {
    TFolderi folderi;
    TIbePodesavanja ibe;

    Podesavanja() {
        ibe.ClientLib = "/usr/lib/libfbclient.so.2";
        ibe.Baza.Server = "127.0.0.1";
        ibe.Baza.Folder = "/data/";
        ibe.Baza.Fajl = "shop.fdb";
        ibe.Baza.Korisnik = "SYSDBA";
        ibe.Baza.Lozinka = "pw";
        folderi.KorenArhive = "/tmp/w";
        folderi.NazivArhive = "b.fbk";
    }
};

// Each text has the account and client library written into it, and Shutdown's extra options
// follow directly after "Password=pw;".
TEST(Skripte, AreTheLibrarysTextsWithTheSettingsInPlace) {
    const Podesavanja p;
    EXPECT_EQ(skripte::KonekcioniTekst(p.ibe),
              "db_name='localhost/3050:/data//shop.fdb';user_name='SYSDBA'; password='pw';"
              "clientlib='/usr/lib/libfbclient.so.2'; sql_role_name=ADMIN; sql_dialect=3;");
    EXPECT_EQ(skripte::Online(p.ibe, ""),
              "execute ibeblock as begin err = ibec_OnlineDatabase('localhost/3050:/data//shop.fdb',"
              "'ClientLib=/usr/lib/libfbclient.so.2;User=SYSDBA; Password=pw;'); if (err is not null) then exception ERR_EXP err; end");
    EXPECT_EQ(skripte::Shutdown(p.ibe, "Mode=Full"),
              "execute ibeblock as begin err = ibec_ShutdownDatabase('localhost/3050:/data//shop.fdb',"
              "'ClientLib=/usr/lib/libfbclient.so.2;User=SYSDBA; Password=pw;Mode=Full'); if (err is not null) then exception ERR_EXP err; end");
    EXPECT_EQ(skripte::Restore(p.folderi, p.ibe),
              "execute ibeblock as begin err = ibec_RestoreDatabase('/tmp/w/b.fbk','/data//shop.fdb.temp',"
              "'ClientLib=/usr/lib/libfbclient.so.2;User=SYSDBA; Password=pw;OneAtATime;INACTIVE;CREATE_DATABASE',null);"
              "if (err is not null) then exception ERR_EXP err; end");
    EXPECT_EQ(skripte::Rekompajliranje(),
              "execute ibeblock as begin err = ibec_RecompileProcedure(0, '');if (err <> '') then exception ERR_EXP err;  end");
    EXPECT_EQ(skripte::ServerskiLog(p.ibe, "/tmp/w/serverLog-05-03-2025.txt"),
              "execute ibeblock as begin ibec_GetServerLog('ServerName=localhost/3050;User=SYSDBA; Password=pw;"
              "ClientLib=/usr/lib/libfbclient.so.2','/tmp/w/serverLog-05-03-2025.txt');"
              "if (not ibec_FileExists('/tmp/w/serverLog-05-03-2025.txt')) then exception ERR_EXP "
              "'Greska prilikom uzimanja serverskog loga.';end");
}

// A single quote inside a value is doubled. A semicolon, newline or tab in the password is
// refused, and the message names the option but never the value, so the secret never reaches an
// exception's text.
TEST(Skripte, DoubleQuotesAndRefuseWhatWouldEndAnOption) {
    Podesavanja p;
    p.ibe.Baza.Lozinka = "it's";
    p.folderi.NazivArhive = "o'b.fbk";
    EXPECT_NE(skripte::Online(p.ibe, "").find("Password=it''s;'"), std::string::npos);
    EXPECT_NE(skripte::KonekcioniTekst(p.ibe).find("password='it''s';"), std::string::npos);
    EXPECT_NE(skripte::Restore(p.folderi, p.ibe).find("('/tmp/w/o''b.fbk',"), std::string::npos);
    for (const char* lozinka : {"a;Mode=Full", "line\nbreak", "tab\t"}) {
        p.ibe.Baza.Lozinka = lozinka;
        try {
            skripte::ServerskiLog(p.ibe, "/f");
            ADD_FAILURE() << lozinka;
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.Message(), "Nedozvoljen znak u vrednosti Password");  // the value itself never
        }
        EXPECT_THROW(skripte::KonekcioniTekst(p.ibe), platform::Exception);
    }
}

// Only dd/mm/yyyy hh:nn:ss is accepted, day first, so "05/03/2025" is 5 March. ISO and dotted
// forms, blank text, 31 February, hour 24 and a date without a time all yield nothing.
TEST(VremeUpdejta, IsReadDayFirstInOneFormOnly) {
    const auto vreme = ProcitajVremeUpdejta("05/03/2025 22:30:00");
    ASSERT_TRUE(vreme.has_value());
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", *vreme), "2025-03-05 22:30:00");
    for (const char* tekst : {"2025-03-05 22:30:00", "05.03.2025 22:30:00", "   ", "", "31/02/2025 10:00:00",
                              "05/03/2025 24:00:00", "05/03/2025"}) {
        EXPECT_FALSE(ProcitajVremeUpdejta(tekst).has_value()) << tekst;
    }
    // The message quotes the text exactly as given, spaces included.
    EXPECT_EQ(NeispravnoVreme("   "), "'   ' is not a valid date and time");
}

TEST(ZakazanUpdate, UnitFilesAndJobScriptKeepEveryValueOneArgument) {
    // In unit files % becomes %% and $ becomes $$, and inside the quoted ExecStart path a
    // backslash and a double quote are escaped. A newline in either path throws, as the last two
    // checks show, so no extra directive can be added.
    EXPECT_EQ(ServisnaJedinica("/tmp/Drelmo Update/posao-1/Pelorin 100%/$HOME\\x\"y.sh", "/tmp/Drelmo Update/posao-1%"),
              "[Unit]\nDescription=Pelorin update\n\n[Service]\nType=simple\n"
              "WorkingDirectory=/tmp/Drelmo Update/posao-1%%\n"
              "ExecStart=/bin/sh \"/tmp/Drelmo Update/posao-1/Pelorin 100%%/$$HOME\\\\x\\\"y.sh\"\n"
              "KillMode=process\n");
    EXPECT_EQ(TajmerJedinica(*ProcitajVremeUpdejta("05/03/2025 22:30:00"), "PelorinUpdate-1.service"),
              "[Unit]\nDescription=Pelorin update at 2025-03-05 22:30:00\n\n[Timer]\nOnCalendar=2025-03-05 22:30:00\n"
              "AccuracySec=1s\nUnit=PelorinUpdate-1.service\n\n[Install]\nWantedBy=timers.target\n");
    // The job waits for its second and while a program of the update folders runs (a
    // folder's characters that a pattern reads match only themselves), checking under the
    // start lock, takes the token or ends (gives it up when it came too late), and only
    // then starts the copy, the lock let go in its folder.
    const PokretanjeUpdejta navodnik{"/p's/program/swapper", {"--/shop's"}, "/p's/program"};
    // In the expected script, each word is single-quoted with ' written as '\''. The program
    // patterns escape *, ?, [ and backslash for find. The job gives up 600 seconds after its time,
    // bounding flock's wait by what remains, and mv takes the token so that only one run starts
    // the copy.
    EXPECT_EQ(SkriptaPosla("/p's", *ProcitajVremeUpdejta("05/03/2025 22:30:00"), navodnik, {"/u", "/t/D*?[x]\\"},
                           "/l's/x.lock"),
              "#!/bin/sh\n# PelorinUpdate\ncd -- '/p'\\''s' || exit 1\n"
              "kada=$(date -d '2025-03-05 22:30:00' +%s 2>/dev/null) || kada=0\n"
              "while sada=$(date +%s) && [ \"$sada\" -lt \"$kada\" ]; do sleep $((kada - sada)); done\n"
              "u_roku() { [ \"$kada\" -eq 0 ] || [ \"$(date +%s)\" -le $((kada + 600)) ]; }\n"
              "drugi_radi() { [ -n \"$(find /proc -mindepth 2 -maxdepth 2 -name exe \\( -lname '/u/*' -o -lname "
              "'/t/D\\*\\?\\[x]\\\\/*' \\) -print -quit 2>/dev/null)\" ]; }\n"
              "brava=1\n{ command exec 9>>'/l'\\''s/x.lock'; } 2>/dev/null || brava=0\n"
              "zakljucaj() { [ \"$brava\" -eq 0 ] || if [ \"$kada\" -eq 0 ]; then flock 9; "
              "else w=$((kada + 600 - $(date +%s))); [ \"$w\" -gt 0 ] || w=0; flock -w \"$w\" 9; fi; }\n"
              "while u_roku; do\n  zakljucaj && ! drugi_radi && break\n  [ \"$brava\" -eq 0 ] || flock -u 9\n"
              "  sleep 1\ndone\n"
              "u_roku || { rm -f zakazan; exit 0; }\n"
              "mv -T -- zakazan pokrenut 2>/dev/null || exit 0\n"
              "cd -- '/p'\\''s/program' || exit 1\nexec 9>&-\nexec '/p'\\''s/program/swapper' '--/shop'\\''s'\n");
    EXPECT_THROW(ServisnaJedinica("/p/a\nExecStartPre=/bin/evil", "/p"), platform::Exception);
    EXPECT_THROW(ServisnaJedinica("/p/a.sh", "/p\nExecStartPre=/bin/evil"), platform::Exception);
}

// Members named password, pass, Lozinka or PASS have their whole value replaced by "***", whether
// it is a string with an escaped quote, a number, an object with a brace inside a string, or a
// boolean. A string value that merely reads "password" or "pass" under another key is kept.
TEST(BezLozinki, MasksPasswordLikeMembersAtAnyDepth) {
    const struct {
        const char* json;
        const char* bez;
    } slucajevi[] = {
        {R"({"udaljeno": {"username": "u", "password": "s\"e"}, "zec": {"user": "g", "pass": 12}})",
         R"({"udaljeno": {"username": "u", "password": "***"}, "zec": {"user": "g", "pass": "***"}})"},
        {R"({"Lozinka" : {"a": [1, "}"]}, "b": "password", "PASS":true})",
         R"({"Lozinka" : "***", "b": "password", "PASS":"***"})"},
        {"{\"x\": \"pass\"}", "{\"x\": \"pass\"}"},
    };
    for (const auto& s : slucajevi) EXPECT_EQ(BezLozinki(s.json), s.bez) << s.json;
}

TEST(DeloviFoldera, SplitsAtEitherSeparator) {
    EXPECT_EQ(DeloviFoldera("upload"), (std::vector<std::string>{"upload"}));
    EXPECT_EQ(DeloviFoldera("upload\\shops/"), (std::vector<std::string>{"upload", "shops"}));
    EXPECT_EQ(DeloviFoldera("/srv/ftp"), (std::vector<std::string>{"/", "srv", "ftp"}));
    EXPECT_EQ(DeloviFoldera(""), (std::vector<std::string>{}));
}

}  // namespace
