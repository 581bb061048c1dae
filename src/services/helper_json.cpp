// The rows of a dataset as the JSON objects of an upload request.
#include <exception>
#include <memory>
#include <string>

#include "db/dataset.h"
#include "db/field.h"
#include "json/escape.h"
#include "json/number_text.h"
#include "json/value.h"
#include "platform/date_time.h"
#include "platform/exception.h"
#include "services/helper.h"

namespace {

const char* const kGreska = "Greska pri prevodu cdsa u JSON";

// The member's value chosen by the field's type code alone.
json::Value FieldValue(THelper& helper, const db::Field& field) {
    const int code = static_cast<int>(field.DataType());
    switch (code) {
    case 1:   // CHAR, VARCHAR
    case 16:  // BLOB SUB_TYPE TEXT: its text, never "UNDEF 16" in place of a note
        return helper.EscapeJson(field.AsString());
    case 2:  // SMALLINT
    case 3:  // INTEGER
        return field.AsInteger();
    case 25:  // BIGINT, whole
        return field.AsInt64();
    case 6:  // FLOAT, DOUBLE PRECISION
        return json::FloatText(field.AsFloat());
    case 37: {  // NUMERIC, DECIMAL
        const db::Decimal decimal = field.AsDecimal();
        return json::DecimalText(decimal.units, decimal.scale);
    }
    case 9:  // DATE
        return platform::FormatDateTime("mm/dd/yyyy", field.AsDateTime());
    case 10:  // TIME: the date part is day zero, 12/30/1899
    case 11:  // TIMESTAMP
        return platform::FormatDateTime("mm/dd/yyyy hh:nn", field.AsDateTime());
    default:
        return "UNDEF " + std::to_string(code);
    }
}

}  // namespace

TRezultat<json::Array*> THelper::CdsUJson(db::DataSet& dataSet) {
    auto niz = std::make_unique<json::Array>();
    try {
        if (dataSet.Active())
            dataSet.First();
        else
            dataSet.Open();
        while (!dataSet.Eof()) {
            json::Object objekat;
            for (std::size_t i = 0; i < dataSet.FieldCount(); ++i) {
                const db::Field field = dataSet.Fields(i);
                if (field.IsNull()) continue;
                objekat.Add(field.FieldName(), FieldValue(*this, field));
            }
            niz->Add(std::move(objekat));
            dataSet.Next();
        }
    } catch (const platform::Exception& e) {
        return std::make_unique<TRezultatOperacije<json::Array*>>(
            false, nullptr, std::string(kGreska) + ": " + e.Message());
    } catch (const std::exception& e) {
        return std::make_unique<TRezultatOperacije<json::Array*>>(
            false, nullptr, std::string(kGreska) + ": " + e.what());
    } catch (...) {
        return std::make_unique<TRezultatOperacije<json::Array*>>(false, nullptr, kGreska);
    }
    return std::make_unique<TRezultatOperacije<json::Array*>>(true, niz.release(), "");
}

std::string THelper::EscapeJson(const std::string& tekst) { return json::EscapeJson(tekst); }
