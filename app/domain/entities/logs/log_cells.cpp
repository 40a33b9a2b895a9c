/*
 * Reads row cells leniently for the log records and adds optional texts and decoded JSON to their
 * upload objects.
 */
#include "domain/entities/logs/log_cells.h"

#include "domain/entities/record/row_reading.h"

namespace tabrune::records::logs::cells {

QString textOrEmpty(const DbRow& row, const char* column)
{
    return rows::lenientText(row.value(QLatin1String(column))).value_or(QString());
}

Text textOrNone(const DbRow& row, const char* column) { return rows::lenientText(row.value(QLatin1String(column))); }

Text nonEmptyTextOrNone(const DbRow& row, const char* column)
{
    const Text t = textOrNone(row, column);
    // Folds empty text into none, so callers need just one test.
    return present(t) ? t : Text();
}

Whole whole(const DbRow& row, const char* column) { return rows::lenientWhole(row.value(QLatin1String(column))); }

bool present(const Text& t) { return t && !t->isEmpty(); }

void putNonEmpty(Json& obj, const char* key, const Text& t)
{
    if (present(t))
        obj[key] = t->toStdString();
}

// A parse failure is an expected case here: the text then goes out unchanged as a JSON string, so
// nothing is lost from the upload.
Json decodedOrText(const QString& text)
{
    try {
        return parseJsonText(text.toUtf8());
    } catch (const std::exception&) {
        return Json(text.toStdString());
    }
}

}  // namespace tabrune::records::logs::cells
