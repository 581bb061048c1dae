/*
 * Keeps one service call's outcome. A success always holds an object, an empty one if none came,
 * so DajVrednost never dereferences null.
 */
#include "restapi/odgovor_servisa.h"

#include <stdexcept>

namespace restapi {

OdgovorServisa::OdgovorServisa(bool uspeh, std::unique_ptr<json::Object> odgovor, std::string poruka)
    : uspeh_(uspeh), odgovor_(std::move(odgovor)), poruka_(std::move(poruka)) {
    if (uspeh_ && !odgovor_) odgovor_ = std::make_unique<json::Object>();
}

const json::Object& OdgovorServisa::DajVrednost() const {
    if (!uspeh_) throw std::runtime_error(poruka_);
    return *odgovor_;
}

}  // namespace restapi
