#pragma once
// The two upload requests, each a fixed chain of executor steps: every step is answered
// to the requester with its own success or failure text, the first failure ends the
// chain, and a successful upload ends with a download notice naming the file's path on
// the server. A step that raises an error ends the chain without its answer; the error
// goes on to the caller.
#include <functional>
#include <string>

#include "remote/ibe_wrapper.h"

struct OdgovoriNaUpload {
    std::function<void(bool uspeh, const std::string& poruka)> krajOperacije;
    std::function<void(const std::string& fajl)> download;  // the path on the server
};

// "uploadFiles": the server's log, the settings and the logs, archived and uploaded.
void UploadujLogove(TIBEWrapper& izvrsilac, const OdgovoriNaUpload& odgovori);
// "uploadDb": a backup of the database, archived and uploaded.
void UploadujBazu(TIBEWrapper& izvrsilac, const OdgovoriNaUpload& odgovori);

// prefiks followed by eight random digits and letters of either case.
std::string NasumicanNaziv(const std::string& prefiks);
