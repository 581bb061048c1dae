#include "services/fb_baza.h"

#include "platform/text.h"
#include "services/putanje.h"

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
