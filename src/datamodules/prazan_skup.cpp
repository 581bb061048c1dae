/*
 * Opens a dataset with all its parameters cleared and leaves an already open one as it is.
 */
#include "datamodules/prazan_skup.h"

void OtvoriPrazan(db::DataSet& skup) {
    if (skup.Active()) return;
    db::Params& parametri = skup.Parameters();
    for (std::size_t i = 0; i < parametri.Count(); ++i) parametri.At(i).Clear();
    skup.Open();
}
