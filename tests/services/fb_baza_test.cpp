/*
 * Checks how TFBBaza builds a server text, a file path and a connection string from its Server,
 * Port, Folder and Fajl fields. Most cases come from a table whose rows Napravi turns into
 * objects. Separate tests cover the defaults, what counts as a Unix folder, the refusal of
 * characters Windows forbids, and copying.
 */
#include "services/fb_baza.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/exception.h"

namespace {

// One table row: the four inputs copied into a TFBBaza, then the expected DajServer and DajPutanju
// results. The connection string is checked as their join with a colon.
struct SlucajBaze {
    std::string server, port, folder, fajl;
    std::string dajServer, dajPutanju;
};

// Starts from a default TFBBaza, so fields a row does not set, such as Korisnik and Lozinka, keep
// their defaults.
TFBBaza Napravi(const SlucajBaze& s) {
    TFBBaza baza;
    baza.Server = s.server;
    baza.Port = s.port;
    baza.Folder = s.folder;
    baza.Fajl = s.fajl;
    return baza;
}

TEST(FBBaza, DefaultsCarryNoAccount) {
    const TFBBaza baza;
    EXPECT_EQ(baza.Server, "localhost");
    EXPECT_EQ(baza.Port, "3050");
    EXPECT_EQ(baza.Korisnik, "");
    EXPECT_EQ(baza.Lozinka, "");
    // With Folder and Fajl empty the path is empty, so the connection text ends in a bare colon.
    EXPECT_EQ(baza.DajKonekcioniString(), "localhost/3050:");
}

TEST(FBBaza, ServerPathAndConnectionText) {
    const SlucajBaze slucajevi[] = {
        {"127.0.0.1", "3050", "", "", "localhost/3050", ""},
        {"127.0.0.2", "3050", "", "", "127.0.0.2/3050", ""},
        {" 127.0.0.1", "3050", "", "", " 127.0.0.1/3050", ""},
        {"localhost", "", "", "", "localhost/", ""},
        {"server1", "3050", "", "pos", "server1/3050", "pos"},
        {"localhost", "3050", "C:\\Baza\\", "pos.fdb", "localhost/3050", "C:\\Baza\\pos.fdb"},
        {"localhost", "3050", "C:\\Baza", "pos.fdb", "localhost/3050", "C:\\Baza\\pos.fdb"},
        {"server1", "3050", "/opt/db/", "pos.fdb", "server1/3050", "/opt/db//pos.fdb"},
        {"server1", "3050", "/", "x.fdb", "server1/3050", "//x.fdb"},
        {"localhost", "3050", "C:/Baza/", "pos.fdb", "localhost/3050", "C:/Baza/pos.fdb"},
        {"localhost", "3050", "C:\\Baza\\", "", "localhost/3050", "C:\\Baza\\"},
        {"localhost", "3050", "C:\\Baza\\", "D:\\x.fdb", "localhost/3050", "D:\\x.fdb"},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.folder + "|" + s.fajl + "|" + s.server);
        const TFBBaza baza = Napravi(s);
        EXPECT_EQ(baza.DajServer(), s.dajServer);
        EXPECT_EQ(baza.DajPutanju(), s.dajPutanju);
        EXPECT_EQ(baza.DajKonekcioniString(), s.dajServer + ":" + s.dajPutanju);
    }
}

TEST(FBBaza, UnixFolderIsOneThatStartsWithSlash) {
    // Only a leading slash makes a Unix folder: C:/Baza/ with forward slashes is not one, and
    // neither is an empty folder.
    const std::pair<std::string, bool> slucajevi[] = {
        {"/opt/db/", true}, {"/", true}, {"C:\\Baza\\", false}, {"C:/Baza/", false}, {"", false}};
    for (const auto& [folder, jeUnix] : slucajevi) {
        TFBBaza baza;
        baza.Folder = folder;
        EXPECT_EQ(baza.JeUnixPutanja(), jeUnix) << folder;
    }
}

TEST(FBBaza, WindowsJoinRefusesForbiddenCharacters) {
    TFBBaza baza;
    baza.Folder = "C:\\Baza\\";
    // The pipe character is forbidden in a Windows path. The connection string is built from the
    // path, so it throws as well.
    baza.Fajl = "po|s.fdb";
    EXPECT_THROW(baza.DajPutanju(), platform::Exception);
    EXPECT_THROW(baza.DajKonekcioniString(), platform::Exception);
}

TEST(FBBaza, CopyIsIndependent) {
    TFBBaza izvor;
    izvor.Server = "server1";
    TFBBaza kopija = izvor;
    kopija.Server = "drugi";
    EXPECT_EQ(izvor.Server, "server1");
}

}  // namespace
