#include "services/fb_baza.h"

#include "platform/exception.h"
#include "platform/text.h"

namespace {

bool ImaNedozvoljenZnak(const std::string& deo) {
    for (const unsigned char znak : deo) {
        if (znak < 32 || znak == '"' || znak == '<' || znak == '>' || znak == '|') return true;
    }
    return false;
}

bool JeApsolutan(const std::string& fajl) {
    return fajl[0] == '\\' || fajl[0] == '/' || (fajl.size() > 1 && fajl[1] == ':');
}

// Joins a Windows folder and file as the original paths were joined.
std::string SpojiWindowsPutanju(const std::string& folder, const std::string& fajl) {
    if (folder.empty()) return fajl;
    if (fajl.empty()) return folder;
    if (ImaNedozvoljenZnak(folder) || ImaNedozvoljenZnak(fajl)) {
        throw platform::Exception("Illegal characters in path: " + folder + fajl);
    }
    if (JeApsolutan(fajl)) return fajl;
    const char poslednji = folder.back();
    if (poslednji == '\\' || poslednji == '/' || poslednji == ':') return folder + fajl;
    return folder + "\\" + fajl;
}

}  // namespace

std::string TFBBaza::DajServer() const {
    const std::string host = platform::SameText(Server, "127.0.0.1") ? std::string("localhost") : Server;
    return host + "/" + Port;
}

bool TFBBaza::JeUnixPutanja() const { return !Folder.empty() && Folder[0] == '/'; }

std::string TFBBaza::DajPutanju() const {
    // The extra "/" after a folder that already ends with one is harmless to Firebird.
    if (JeUnixPutanja()) return Folder + "/" + Fajl;
    return SpojiWindowsPutanju(Folder, Fajl);
}

std::string TFBBaza::DajKonekcioniString() const { return DajServer() + ":" + DajPutanju(); }
