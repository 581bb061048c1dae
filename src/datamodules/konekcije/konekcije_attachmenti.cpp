// The clean-up of this program's idle attachments to the local database.
#include <string>

#include "datamodules/connection_in_use.h"
#include "datamodules/konekcije/konekcije.h"

void TKonekcije::ObrisiNeaktivneAttachmente(const std::string& prog) {
    // Asked before LC is taken, so that no connection is waited for while LC is held.
    std::string zasticeni = ",";
    for (const std::int64_t id : AttachmentsInUse()) zasticeni += std::to_string(id) + ",";
    auto lock = LC.Connection().Lock();
    sdsObrisiAttachment.Close();
    sdsObrisiAttachment.ParamByName("prog").SetAsString(prog);
    sdsObrisiAttachment.ParamByName("zasticeni").SetAsString(zasticeni);
    sdsObrisiAttachment.Execute();
}
