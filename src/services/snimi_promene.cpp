#include "services/snimi_promene.h"

#include <exception>
#include <string>

#include "platform/exception.h"
#include "services/logging.h"

int SnimiPromene(db::DataSet& cds, db::Connection& konekcija) {
    if (konekcija.InTransaction()) konekcija.Commit();
    if (cds.State() == db::DataSetState::Edit || cds.State() == db::DataSetState::Insert) cds.Post();
    if (cds.ChangeCount() == 0) return 0;

    // The apply runs in a transaction of its own: committed when every change was
    // written, otherwise rolled back before the failed changes are reconciled.
    std::string greska;
    try {
        const int brojGresaka = cds.ApplyUpdates(0);
        if (brojGresaka > 0) greska = "Broj gresaka=" + std::to_string(brojGresaka) + " " + cds.Name();
    } catch (const platform::Exception& e) {
        greska = e.Message();
    } catch (const std::exception& e) {
        greska = e.what();
    }
    if (!greska.empty()) {
        UpisiDebugLog("Greska snimanja!! " + greska);
        throw platform::Exception(greska);
    }

    // The changes are stored; a failed re-read only leaves the rows as they were.
    try {
        cds.Refresh();
    } catch (const platform::Exception& e) {
        UpisiDebugLog("Greska snimanja!! " + e.Message());
    } catch (const std::exception& e) {
        UpisiDebugLog("Greska snimanja!! " + std::string(e.what()));
    }
    return 0;
}

void KopirajSlog(db::DataSet& cilj, db::DataSet& izvor) {
    cilj.Append();
    for (std::size_t i = 0; i < izvor.FieldCount(); ++i) {
        const db::Field polje = izvor.Fields(i);
        if (polje.IsNull()) continue;
        auto ciljnoPolje = cilj.FindField(polje.FieldName());
        if (!ciljnoPolje) continue;
        if (polje.DataType() == db::FieldType::DateTime)
            ciljnoPolje->SetAsDateTime(polje.AsDateTime());
        else
            ciljnoPolje->SetValue(polje.GetValue());
    }
    cilj.Post();
}
