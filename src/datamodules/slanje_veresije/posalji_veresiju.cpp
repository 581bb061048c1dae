// Copying one credit sale into the central database.
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/slanje_veresije/dm_slanje_veresije.h"
#include "services/snimi_promene.h"

int TDMslanjeVeresije::PosaljiVeresiju(db::DataSet& izvor) {
    try {
        cdsVeresijaD.Close();  // drops what a failed call left unapplied
        cdsVeresijaD.ParamByName("guid").SetAsString(izvor.FieldByName("guid").AsString());
        cdsVeresijaD.Open();
        int rezultat = 0;
        if (cdsVeresijaD.RecordCount() == 1) {
            cdsVeresijaD.Edit();
            // NULL amounts read as 0.
            cdsVeresijaD.FieldByName("value").SetAsDecimal(izvor.FieldByName("value").AsDecimal());
            cdsVeresijaD.FieldByName("ponisten_iznos").SetAsDecimal(izvor.FieldByName("ponisten_iznos").AsDecimal());
            cdsVeresijaD.FieldByName("card_id").SetAsString(izvor.FieldByName("card_id").AsString());
            cdsVeresijaD.Post();
            rezultat = 1;
        } else {
            // None, or more than one: the sale goes in as a row of its own.
            KopirajSlog(cdsVeresijaD, izvor);
            cdsVeresijaD.Edit();
            spIdVeresija.Execute();
            cdsVeresijaD.FieldByName("id").SetAsInteger(spIdVeresija.FieldByName("ID").AsInteger());
            spIdVeresija.Close();
            cdsVeresijaD.Post();
        }
        // A central write that fails throws, so the sale counts as not copied.
        SnimiPromene(cdsVeresijaD, Konekcije->SC.Connection());
        return rezultat;
    } catch (...) {
        return -1;
    }
}
