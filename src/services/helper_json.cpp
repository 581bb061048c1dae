// The rows of a dataset as the JSON objects of an upload request.
#include <memory>
#include <string>

#include "db/dataset.h"
#include "db/field.h"
#include "json/escape.h"
#include "json/number_text.h"
#include "json/value.h"
#include "platform/date_time.h"
#include "services/helper.h"
#include "platform/caught_error.h"

namespace {

// The message of a failed conversion, used alone or as the prefix of the caught error's
// description.
const char* const kGreska = "Greska pri prevodu cdsa u JSON";

// The member's value chosen by the field's type alone.
json::Value FieldValue(THelper& helper, const db::Field& field) {
    switch (field.DataType()) {
    case db::FieldType::String:
    case db::FieldType::Memo:  // BLOB SUB_TYPE TEXT: its text, never "UNDEF 16" in place of a note
        return helper.EscapeJson(field.AsString());
    case db::FieldType::Smallint:
    case db::FieldType::Integer:
        return field.AsInteger();
    case db::FieldType::Largeint:  // BIGINT, whole
        return field.AsInt64();
    case db::FieldType::Float:
        return json::FloatText(field.AsFloat());
    case db::FieldType::FmtBcd: {
        const db::Decimal decimal = field.AsDecimal();
        return json::DecimalText(decimal.units, decimal.scale);
    }
    case db::FieldType::Date:
        // Dates are written month first; date-times also drop the seconds.
        return platform::FormatDateTime("mm/dd/yyyy", field.AsDateTime());
    case db::FieldType::Time:  // the date part is day zero, 12/30/1899
    case db::FieldType::DateTime:
        return platform::FormatDateTime("mm/dd/yyyy hh:nn", field.AsDateTime());
    default:
        // Any other type becomes the text "UNDEF" followed by the type's number, so an unhandled
        // type shows up in the upload instead of stopping it.
        return "UNDEF " + std::to_string(static_cast<int>(field.DataType()));
    }
}

}  // namespace

// Starts from the first row whether or not the dataset was open, and leaves the cursor past the
// last row. A null field is left out of its object, so objects may differ in members. On any
// throw, the unique_ptr frees the array built so far and the result holds nullptr.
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
    } catch (...) {
        const std::string prefiks = std::string(kGreska) + ": ";
        return std::make_unique<TRezultatOperacije<json::Array*>>(
            false, nullptr, platform::DescribeCurrentError().Described(prefiks, prefiks, kGreska));
    }
    // Ownership of the array passes to the caller only on success.
    return std::make_unique<TRezultatOperacije<json::Array*>>(true, niz.release(), "");
}

std::string THelper::EscapeJson(const std::string& tekst) { return json::EscapeJson(tekst); }
