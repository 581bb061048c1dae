#pragma once
// A batch's rows read at once: the headers, the invoice rows (regular receipts) and the
// calculation rows of all its receipts in one query each, where reading them receipt by
// receipt takes three queries a receipt; then handed out receipt by receipt. Within a
// receipt the rows come in the order of the receipt's own query: the server reads the
// matching rows of a table in the order they are stored, whether it looks up one key
// or several.
#include <vector>

#include "datamodules/kopi/dm_kopi.h"
#include "db/dataset.h"

class RedoviSerije {
public:
    // Reads through the receipt-copy module's datasets of the kind (invoices for regular
    // receipts only): a batch of the same length as the one before reads through the
    // statements already prepared. At most lista_kljuceva::kNajvise receipts. Reads in
    // the connection's transaction when there is one; throws when a query fails, with
    // the datasets closed.
    RedoviSerije(TdmKopi& modul, bool obrisani, const std::vector<int>& idzovi);
    // Closes the datasets: their rows go, their statements stay prepared.
    ~RedoviSerije();
    RedoviSerije(const RedoviSerije&) = delete;
    RedoviSerije& operator=(const RedoviSerije&) = delete;

    // Each shows the rows of receipt idz only, until it is asked for another receipt.
    db::DataSet& Zaglavlje(int idz);
    db::DataSet& Fakture(int idz);  // regular receipts only
    db::DataSet& Obracun(int idz);

private:
    void Zatvori();

    db::DataSet& zaglavlja_;
    db::DataSet* fakture_;
    db::DataSet& obracuni_;
};
