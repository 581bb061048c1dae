#include "datamodules/direktna_naredba.h"

DirektnaNaredba::DirektnaNaredba(THelper& helper, std::string sql)
    : konekcija_(helper.DajKonekciju(false)->DajVrednost()),
      uUpotrebi_(*konekcija_),
      naredba_(std::make_unique<db::Statement>(*konekcija_, std::move(sql))) {}

DirektnaNaredba::~DirektnaNaredba() {
    try {
        if (konekcija_->InTransaction()) konekcija_->Rollback();
    } catch (...) {
        // The connection goes all the same; closing it ends the transaction.
    }
    naredba_.reset();
    konekcija_->Close();
}
