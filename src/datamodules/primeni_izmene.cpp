#include "datamodules/primeni_izmene.h"

#include "platform/exception.h"

std::optional<std::string> PrimeniBezGreske(db::DataSet& skup) {
    std::string razlog;
    skup.onReconcileError = [&razlog](db::DataSet&, const platform::DatabaseError& e, db::UpdateKind) {
        razlog = e.Message();
    };
    // The handler reads a local of this call: it must not outlive it.
    struct Otkaci {
        db::DataSet& skup;
        ~Otkaci() { skup.onReconcileError = nullptr; }
    } otkaci{skup};
    try {
        if (skup.ApplyUpdates(0) == 0) return std::nullopt;
    } catch (const platform::Exception& e) {
        razlog = e.Message();
    }
    return razlog;
}
