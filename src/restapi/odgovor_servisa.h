#pragma once
// The outcome of one POST to the central service, owning the reply object: success
// with the reply (an empty object when the body was not a JSON object), or failure
// with the transport's message.
#include <memory>
#include <string>

#include "json/value.h"

namespace restapi {

class OdgovorServisa {
public:
    OdgovorServisa(bool uspeh, std::unique_ptr<json::Object> odgovor, std::string poruka);

    bool DajUspeh() const { return uspeh_; }
    const std::string& DajPoruku() const { return poruka_; }
    // The reply; throws std::runtime_error with the message when the request failed,
    // as the operation result does.
    const json::Object& DajVrednost() const;

private:
    bool uspeh_;
    std::unique_ptr<json::Object> odgovor_;
    std::string poruka_;
};

}  // namespace restapi
