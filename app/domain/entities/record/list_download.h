#pragma once
// Reading a downloaded list of records. A failed download (any HTTP status but 200), an
// answer that is not a JSON list, or an element that fails to read is an error for the
// caller, so a failure is never mistaken for an empty list that would replace good data.

#include "domain/entities/record/record.h"

namespace tabrune::records {

template <class R>
struct ListDownload {
    std::optional<List<R>> items;
    QString error;

    bool ok() const { return items.has_value(); }
};

// Elements that are not JSON objects are skipped; every object must read, or the whole
// list fails with the element's error.
template <RecordType R>
ListDownload<R> readListDownload(int httpStatus, const Json& data)
{
    ListDownload<R> result;
    if (httpStatus != 200) {
        result.error = QStringLiteral("%1 list download failed with HTTP status %2")
                           .arg(QLatin1String(R::recordClassName()))
                           .arg(httpStatus);
        return result;
    }
    if (!data.is_array()) {
        result.error = QStringLiteral("%1 list download answered %2 instead of a list")
                           .arg(QLatin1String(R::recordClassName()), QLatin1String(jsonKindName(data)));
        return result;
    }
    std::vector<R> items;
    items.reserve(data.size());
    long index = 0;
    for (const Json& element : data) {
        if (element.is_object()) {
            try {
                items.push_back(R::fromJson(element));
            } catch (const RecordReadError& e) {
                result.error = QStringLiteral("[%1] > %2").arg(index).arg(e.message());
                return result;
            }
        }
        ++index;
    }
    result.items = List<R>(std::move(items));
    return result;
}

}  // namespace tabrune::records
