/*
 * Builds JSON groups that describe rows to insert into central tables. Each entry maps a table
 * name to a description holding its Pre steps (generator procedures and column pairs), any columns
 * to ignore, and the rows read from a dataset. GrupaRacuna covers a payment document with its
 * items, payments, notes and batches. GrupaKnjizenja covers a posting document with its statements
 * and split. Each group adds the document header table first and its child tables after it.
 */
#include "datamodules/slanje_prodaje/grupe_racuna.h"

#include <memory>

#include "datamodules/prazan_skup.h"
#include "restapi/opis_tabele.h"

namespace {

using restapi::OpisTabele;
using restapi::Pre;

// The columns of a payment document that the central table fills itself.
OpisTabele ZaglavljeNovcanog() {
    // Both groups' tblnovcano entries start from this same ignore list.
    OpisTabele opis;
    opis.Ignorisi({"VEZA_SCNT", "ID_OTKUP", "ID_GRUPE_KOM", "ID_CASSAGRUPE_KOM", "ID_REGISTRATORA", "ID_RADNI_NALOG",
                   "IDEREFERENCE"});
    return opis;
}

// Opens the buffer through OtvoriPrazan, converts it, then moves the array out of the owning
// pointer, which frees the emptied shell on return.
json::Array Redovi(THelper& helper, db::DataSet& bafer) {
    OtvoriPrazan(bafer);
    const std::unique_ptr<json::Array> redovi(helper.CdsUJson(bafer)->DajVrednost());
    return std::move(*redovi);
}

}  // namespace

// Every child table pairs IDNOVCANO with IDNOVCANO. tblpromene_sarze also pairs IDPROMENE, the
// column named in tblpromene's generator step.
json::Object GrupaRacuna(THelper& helper, db::DataSet& zaglavlje, db::DataSet& stavke, db::DataSet& placanja,
                         db::DataSet& napomene, db::DataSet& sarze) {
    json::Object grupa;
    // Only this header names a Posle step, pairing IDNOVCANO with IDNOVCANOTRAJNO.
    grupa.Add("tblnovcano", ZaglavljeNovcanog()
                                .Pre(Pre().Generator("sp_gen_tblnovcano_id", "IDNOVCANO"))
                                .Posle("IDNOVCANO", "IDNOVCANOTRAJNO")
                                .Redovi(Redovi(helper, zaglavlje))
                                .Objekat());
    grupa.Add("tblpromene", OpisTabele()
                                .Pre(Pre().Generator("sp_gen_tblpromene_id", "IDPROMENE").Prenos("IDNOVCANO", "IDNOVCANO"))
                                .Ignorisi({"IDLS", "ID_REZERVACIJASASTAV", "ID_VERZIJE"})
                                .Redovi(Redovi(helper, stavke))
                                .Objekat());
    grupa.Add("tblnov_placanje",
              OpisTabele()
                  .Pre(Pre().Generator("sp_gen_tblnov_placanje_id", "ID").Prenos("IDNOVCANO", "IDNOVCANO"))
                  .Redovi(Redovi(helper, placanja))
                  .Objekat());
    // Notes name no generator, only the IDNOVCANO pair.
    grupa.Add("tblnov_napom", OpisTabele()
                                  .Pre(Pre().Prenos("IDNOVCANO", "IDNOVCANO"))
                                  .Redovi(Redovi(helper, napomene))
                                  .Objekat());
    grupa.Add("tblpromene_sarze", OpisTabele()
                                      .Pre(Pre()
                                               .Generator("sp_gen_tblpromene_sarze_id", "ID")
                                               .Prenos("IDNOVCANO", "IDNOVCANO")
                                               .Prenos("IDPROMENE", "IDPROMENE"))
                                      .Redovi(Redovi(helper, sarze))
                                      .Objekat());
    return grupa;
}

// The header and both child tables pair IDNOVCANOTRAJNO with a link column: VEZA in the header and
// statements, IDN1 and IDN2 in the split.
json::Object GrupaKnjizenja(THelper& helper, db::DataSet& dokument, db::DataSet& izvod, db::DataSet& raspodela) {
    json::Object grupa;
    // Unlike GrupaRacuna, the header takes a TrajniPrenos step instead of a Posle step.
    grupa.Add("tblnovcano", ZaglavljeNovcanog()
                                .Pre(Pre()
                                         .Generator("sp_gen_tblnovcano_id", "IDNOVCANO")
                                         .TrajniPrenos("IDNOVCANOTRAJNO", "VEZA"))
                                .Redovi(Redovi(helper, dokument))
                                .Objekat());
    grupa.Add("tblizvodi", OpisTabele()
                               .Pre(Pre()
                                        .Generator("sp_gen_tblizvodi_id", "ID")
                                        .Prenos("IDNOVCANO", "IDNOVCANO")
                                        .TrajniPrenos("IDNOVCANOTRAJNO", "VEZA"))
                               .Redovi(Redovi(helper, izvod))
                               .Objekat());
    // This table name and its generator are upper case. Besides the IDNOVCANO pairs, it pairs ID
    // with IDIZVODA, IDI1 and IDI2.
    grupa.Add("TBLIZVODRASPOD", OpisTabele()
                                    .Pre(Pre()
                                             .Generator("SP_GEN_TBLIZVODRASPOD_ID", "ID")
                                             .Prenos("IDNOVCANO", "IDNOVCANO")
                                             .TrajniPrenos("IDNOVCANOTRAJNO", "IDN1")
                                             .TrajniPrenos("IDNOVCANOTRAJNO", "IDN2")
                                             .Prenos("ID", "IDIZVODA")
                                             .Prenos("ID", "IDI1")
                                             .Prenos("ID", "IDI2"))
                                    .Redovi(Redovi(helper, raspodela))
                                    .Objekat());
    // Returned with five tables for a payment document and three for a posting document.
    return grupa;
}
