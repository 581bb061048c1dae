// The body of a day's "/sinhro/insert": 2,000 receipts of 5 items each, built from
// datasets in memory as the day upload builds it (the row buffers converted receipt by
// receipt into their two groups), then written. The writing is measured against
// RapidJSON's own Writer walking the same tree; the last line is the ratio of bytes per
// second, ours over RapidJSON's.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "merenje.h"
#include "datamodules/daljinska/daljinska_polja.h"
#include "datamodules/slanje_prodaje/grupe_racuna.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "json/value.h"
#include "json/writer.h"
#include "platform/date_time.h"
#include "platform/exception.h"
#include "services/helper.h"

namespace {

using Clock = std::chrono::steady_clock;
using db::FieldDef;
using db::FieldType;

// Builds field definitions for a table. Each String field gets 100 in the third slot and each
// FmtBcd field gets 4 in the fourth; other types get 0 in both. The table and the field name close
// each definition.
std::vector<FieldDef> Fields(const char* table, std::initializer_list<std::pair<const char*, FieldType>> list) {
    std::vector<FieldDef> fields;
    for (const auto& [name, type] : list)
        fields.push_back({name, type, type == FieldType::String ? 100 : 0, type == FieldType::FmtBcd ? 4 : 0, false,
                          table, name});
    return fields;
}

// The row buffers of one receipt and its payment posting.
struct Buffers {
    // Builds the eight in-memory datasets. The header and payment fields come from PoljaZaglavlja
    // and PoljaPlacanja, and the others are listed here with their table names.
    explicit Buffers(db::Connection& connection)
        : header(connection, "cdsNovcano"), items(connection, "cdsPromene"), payments(connection, "cdsPlacanje"),
          notes(connection, "cdsNovNap"), lots(connection, "cdsPromenaSarza"), document(connection, "cdsNI"),
          statement(connection, "cdsIzvod"), distribution(connection, "cdsIzvodRasp") {
        using T = FieldType;
        header.SetFieldDefs(PoljaZaglavlja());
        items.SetFieldDefs(Fields("TBLPROMENE", {{"IDPROMENE", T::Integer}, {"IDNOVCANO", T::Integer},
                                                 {"SIFRA_ROBE", T::Integer}, {"LAGER", T::Integer}, {"KOD", T::String},
                                                 {"MAGACIN1", T::Integer}, {"SIFRA_POREZA", T::Integer},
                                                 {"STOPA", T::FmtBcd}, {"CENA", T::FmtBcd}, {"CENA_MG", T::FmtBcd},
                                                 {"IZLAZ_CENA", T::FmtBcd}, {"IZLAZ_KOL", T::FmtBcd},
                                                 {"VREDNOST_ROBE", T::FmtBcd}, {"D_RABAT", T::FmtBcd},
                                                 {"VRED_MG", T::FmtBcd}, {"POT_MG", T::FmtBcd}, {"DUGUJE", T::FmtBcd},
                                                 {"POREZ", T::FmtBcd}, {"POSNOVI", T::FmtBcd}, {"NV_ULAZ", T::FmtBcd},
                                                 {"NV_IZLAZ", T::FmtBcd}, {"STARA_CENA", T::FmtBcd}}));
        payments.SetFieldDefs(PoljaPlacanja());
        notes.SetFieldDefs(Fields("TBLNOV_NAPOM", {{"IDNOVCANO", T::Integer}, {"NAPOMENA", T::String}}));
        lots.SetFieldDefs(Fields("TBLPROMENE_SARZE",
                                 {{"ID", T::Integer}, {"IDPROMENE", T::Integer}, {"IDNOVCANO", T::Integer},
                                  {"SIFRA_MAGACINA", T::Integer}, {"SIFRA_ROBE", T::Integer}, {"ULAZ_KOL", T::FmtBcd},
                                  {"IZLAZ_KOL", T::FmtBcd}, {"KOL", T::FmtBcd}, {"PROMENA", T::DateTime},
                                  {"BROJ_SERIJE", T::String}, {"ROK_VAZENJA", T::Date}}));
        document.SetFieldDefs(Fields("TBLNOVCANO", {{"IDNOVCANO", T::Integer}, {"SIFRA_KOMITENTA", T::Integer},
                                                    {"SIFRA_MAGACINA", T::Integer}, {"SIFRA_DOKUMENTA", T::Integer},
                                                    {"OPIS", T::String}, {"VEZA", T::Integer}, {"DATUMDPO", T::Date},
                                                    {"DATUMVALUTE", T::Date}, {"KURS", T::FmtBcd},
                                                    {"ROBNO", T::String}, {"SIFRA_KONTA", T::Integer},
                                                    {"PL_IZNOS", T::FmtBcd}, {"POTRAZUJE", T::FmtBcd}}));
        statement.SetFieldDefs(Fields("TBLIZVODI", {{"ID", T::Integer}, {"IDNOVCANO", T::Integer},
                                                    {"OPIS", T::String}, {"DATUM", T::Date}, {"DUGUJE", T::FmtBcd},
                                                    {"POTRAZUJE", T::FmtBcd}, {"KONTO", T::String},
                                                    {"VEZA", T::Integer}}));
        distribution.SetFieldDefs(Fields("TBLIZVODRASPOD",
                                         {{"ID", T::Integer}, {"IDIZVODA", T::Integer}, {"IDNOVCANO", T::Integer},
                                          {"IZNOS", T::FmtBcd}, {"SYSDATE", T::DateTime}, {"IDN1", T::Integer},
                                          {"IDN2", T::Integer}, {"DUGUJE", T::FmtBcd}, {"POTRAZUJE", T::FmtBcd}}));
        // Each dataset is opened only after its field definitions are set, so the rows appended
        // later have those fields.
        for (db::DataSet* set : All()) set->Open();
    }

    // Lists the datasets in one fixed order. It is used to open every dataset here and to empty
    // every one after each receipt.
    std::vector<db::DataSet*> All() {
        return {&header, &items, &payments, &notes, &lots, &document, &statement, &distribution};
    }

    db::DataSet header, items, payments, notes, lots, document, statement, distribution;
};

// Appends one row, sets each named field from its value, and posts it. Fields that are not named
// keep whatever Append gave them.
void Row(db::DataSet& set, std::initializer_list<std::pair<const char*, db::Value>> values) {
    set.Append();
    for (const auto& [name, value] : values) set.FieldByName(name).SetValue(value);
    set.Post();
}

// One receipt's rows, with the kinds of values a real day has: texts to escape, dates,
// exact amounts.
void FillReceipt(Buffers& b, int receipt) {
    using V = db::Value;
    // Keys are derived from the receipt number so that every receipt's rows are distinct. For
    // receipt 3 the key is 500003, and the item ids below are 800015 to 800019.
    const int key = 500000 + receipt;
    // One fixed date is used throughout, so every run builds the same body.
    const platform::DateTime day = platform::DateTime::EncodeDate(2025, 3, 5);
    Row(b.header, {{"IDNOVCANO", V::Integer(key)}, {"SIFRA_KOMITENTA", V::Integer(1)},
                   {"SIFRA_MAGACINA", V::Integer(12)}, {"SIFRA_DOKUMENTA", V::Integer(7010)},
                   {"OPIS", V::Text("Fiskalni racun")}, {"DATUMDPO", V::Date(day)}, {"DATUMVALUTE", V::Date(day)},
                   {"KURS", V::Float(1.0)}, {"ROBNO", V::Text("0")}, {"KNJIZENO", V::Text("N")},
                   {"PL_IZNOS", V::Integer(1234)}, {"KOMITENT2", V::Text("Isporuka \"A/B\" \xE8 kraj")},
                   {"INVOICENUMBER", V::Text("AB12CD34-AB12CD34-" + std::to_string(receipt))},
                   {"DATEADDED", V::Timestamp(day)}, {"GUID_SLANJA", V::Text("3F2504E0-4F89-11D3-9A0C-0305E82C3301")}});
    // Five items, each with a lot row that reuses the item's id as its own id and as IDPROMENE.
    for (int item = 0; item < 5; ++item) {
        const int id = 800000 + receipt * 5 + item;
        Row(b.items, {{"IDPROMENE", V::Integer(id)}, {"IDNOVCANO", V::Integer(key)}, {"SIFRA_ROBE", V::Integer(101 + item)},
                      {"LAGER", V::Integer(1)}, {"KOD", V::Text("8600" + std::to_string(101 + item))},
                      {"MAGACIN1", V::Integer(12)}, {"SIFRA_POREZA", V::Integer(1)}, {"STOPA", V::Integer(20)},
                      {"CENA", V::Text("124.99")}, {"CENA_MG", V::Text("124.99")}, {"IZLAZ_CENA", V::Text("124.99")},
                      {"IZLAZ_KOL", V::Text("2.5")}, {"VREDNOST_ROBE", V::Text("312.48")}, {"D_RABAT", V::Integer(0)},
                      {"VRED_MG", V::Text("312.48")}, {"POT_MG", V::Text("312.48")}, {"DUGUJE", V::Text("312.48")},
                      {"POREZ", V::Text("52.08")}, {"POSNOVI", V::Text("260.4")}, {"NV_ULAZ", V::Integer(0)},
                      {"NV_IZLAZ", V::Integer(0)}, {"STARA_CENA", V::Text("119.9")}});
        Row(b.lots, {{"ID", V::Integer(id)}, {"IDPROMENE", V::Integer(id)}, {"IDNOVCANO", V::Integer(key)},
                     {"SIFRA_MAGACINA", V::Integer(12)}, {"SIFRA_ROBE", V::Integer(101 + item)},
                     {"ULAZ_KOL", V::Integer(0)}, {"IZLAZ_KOL", V::Text("2.5")}, {"KOL", V::Text("2.5")},
                     {"PROMENA", V::Timestamp(day)}, {"BROJ_SERIJE", V::Text("L-1")}, {"ROK_VAZENJA", V::Date(day)}});
    }
    // Two payment rows with ids 2*receipt and 2*receipt+1; receipt 3 gets ids 6 and 7.
    Row(b.payments, {{"IDNOVCANO", V::Integer(key)}, {"ID", V::Integer(2 * receipt)}, {"IDNACIN_PLACANJA", V::Integer(1)},
                     {"IZNOS", V::Text("1000.4")}});
    Row(b.payments, {{"IDNOVCANO", V::Integer(key)}, {"ID", V::Integer(2 * receipt + 1)},
                     {"IDNACIN_PLACANJA", V::Integer(2)}, {"IZNOS", V::Text("562")}});
    Row(b.notes, {{"IDNOVCANO", V::Integer(key)}, {"NAPOMENA", V::Text("Fiskalni isecak: " + std::to_string(receipt))}});
    // The payment document is keyed by the bare receipt number and points back to the receipt's
    // key through VEZA.
    Row(b.document, {{"IDNOVCANO", V::Integer(receipt)}, {"SIFRA_KOMITENTA", V::Integer(1)},
                     {"SIFRA_MAGACINA", V::Integer(1070)}, {"SIFRA_DOKUMENTA", V::Integer(7020)},
                     {"OPIS", V::Text("Placanje")}, {"VEZA", V::Integer(key)}, {"DATUMDPO", V::Date(day)},
                     {"DATUMVALUTE", V::Date(day)}, {"KURS", V::Integer(1)}, {"ROBNO", V::Text("0")},
                     {"SIFRA_KONTA", V::Integer(2040)}, {"PL_IZNOS", V::Integer(0)}, {"POTRAZUJE", V::Integer(0)}});
    Row(b.statement, {{"ID", V::Integer(receipt)}, {"IDNOVCANO", V::Integer(receipt)},
                      {"OPIS", V::Text("Placeno u maloprodaji po racunu:31 Prodavnica Centar")},
                      {"DATUM", V::Date(day)}, {"DUGUJE", V::Integer(0)}, {"POTRAZUJE", V::Text("1562.4")},
                      {"KONTO", V::Text("2040")}, {"VEZA", V::Integer(key)}});
    // Two distribution rows with ids 2*receipt+side. Side 0 sets IDN2 and puts the amount in
    // DUGUJE, and side 1 sets IDN1 and puts it in POTRAZUJE.
    for (int side = 0; side < 2; ++side)
        Row(b.distribution, {{"ID", V::Integer(2 * receipt + side)}, {"IDIZVODA", V::Integer(receipt)},
                             {"IDNOVCANO", V::Integer(key)}, {"IZNOS", V::Text("1562.4")},
                             {"SYSDATE", V::Timestamp(day)}, {side == 0 ? "IDN2" : "IDN1", V::Integer(key)},
                             {"DUGUJE", V::Text(side == 0 ? "1562.4" : "0")},
                             {"POTRAZUJE", V::Text(side == 0 ? "0" : "1562.4")}});
}

// Walks the json::Value tree recursively, turning each node into the matching RapidJSON Writer
// calls. Object members keep the order Members gives, so both writers produce the same structure.
void WriteRapid(rapidjson::Writer<rapidjson::StringBuffer>& writer, const json::Value& value) {
    switch (value.GetKind()) {
        case json::Value::Kind::Null: writer.Null(); break;
        case json::Value::Kind::Bool: writer.Bool(value.AsBool()); break;
        case json::Value::Kind::Number: {
            const std::string& text = value.AsNumberText();
            // Numbers are passed as their stored text, so RapidJSON writes the same digits without
            // converting them to doubles.
            writer.RawValue(text.data(), text.size(), rapidjson::kNumberType);
            break;
        }
        case json::Value::Kind::String: {
            const std::string& text = value.AsString();
            // The explicit length is passed, so RapidJSON does not have to measure the string.
            writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
            break;
        }
        case json::Value::Kind::Array:
            writer.StartArray();
            for (const json::Value& item : value.AsArray().Items()) WriteRapid(writer, item);
            writer.EndArray();
            break;
        case json::Value::Kind::Object:
            writer.StartObject();
            for (const json::Member& member : value.AsObject().Members()) {
                writer.Key(member.name.data(), static_cast<rapidjson::SizeType>(member.name.size()));
                WriteRapid(writer, member.value);
            }
            writer.EndObject();
            break;
    }
}

}  // namespace

int main() {
    try {
        // The receipt count can be overridden from the environment; the default is 2000.
        const int receipts = merenje::BrojIzOkruzenja("KOLVIRA_BENCH_RECEIPTS", 2000);
        db::Connection unused({});  // the buffers live in memory and never attach
        Buffers buffers(unused);
        THelper helper;

        // The build time covers filling the buffers and grouping them, but not writing the body.
        const auto built = Clock::now();
        json::Object request;
        // Each receipt is filled, converted into its two groups, and then cleared, so the
        // conversion sees only one receipt's rows.
        for (int receipt = 1; receipt <= receipts; ++receipt) {
            FillReceipt(buffers, receipt);
            // Every receipt has its own key, and its second group adds "izvod" to that key, so no
            // member of the request repeats.
            const std::string group = "3F2504E0-4F89-11D3-9A0C-0305E82C3301~" + std::to_string(receipt);
            request.Add(group, GrupaRacuna(helper, buffers.header, buffers.items, buffers.payments, buffers.notes,
                                           buffers.lots));
            request.Add(group + "izvod",
                        GrupaKnjizenja(helper, buffers.document, buffers.statement, buffers.distribution));
            // Emptying every dataset here is what keeps the buffers holding a single receipt.
            // Without it, each group would also contain the rows of earlier receipts.
            for (db::DataSet* set : buffers.All()) set->EmptyDataSet();
        }
        const double buildSeconds = merenje::Sekunde(built);
        // The tree is built once, and both writers walk this same tree in every round.
        const json::Value tree(std::move(request));

        // Each writer keeps its best time over five rounds. Starting from 1e300 makes the first
        // round's time the first minimum.
        double ours = 1e300, rapid = 1e300;
        std::size_t ourBytes = 0, rapidBytes = 0;
        for (int round = 0; round < 5; ++round) {
            auto start = Clock::now();
            const std::string body = json::Write(tree);
            ours = std::min(ours, merenje::Sekunde(start));
            // Each writer's byte count is kept separately, so each rate is computed over that
            // writer's own output even if the sizes differ.
            ourBytes = body.size();

            start = Clock::now();
            // A new buffer and writer are made each round, so no round starts with memory left
            // over from an earlier one.
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            WriteRapid(writer, tree);
            rapid = std::min(rapid, merenje::Sekunde(start));
            rapidBytes = buffer.GetSize();
        }
        // Bytes per second of the best round. For example, 10,000,000 bytes in 0.05 s gives
        // 200,000,000, printed below as 200.0 MB/s.
        const double ourRate = static_cast<double>(ourBytes) / ours;
        const double rapidRate = static_cast<double>(rapidBytes) / rapid;
        std::printf("receipts: %d, body: %zu bytes, built from the buffers in %.3f s\n", receipts, ourBytes,
                    buildSeconds);
        std::printf("ours: %.1f MB/s (%.4f s)\n", ourRate / 1e6, ours);
        std::printf("RapidJSON Writer: %.1f MB/s (%zu bytes, %.4f s)\n", rapidRate / 1e6, rapidBytes, rapid);
        // A ratio above 1 means our writer produced bytes faster than RapidJSON's.
        std::printf("upsert-body ratio: %.2f\n", ourRate / rapidRate);
        return 0;
    } catch (const platform::Exception& e) {
        std::fprintf(stderr, "upsert-body: %s\n", e.Message().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "upsert-body: %s\n", e.what());
    }
    // Reached only after one of the two catches has printed its message.
    return 1;
}
