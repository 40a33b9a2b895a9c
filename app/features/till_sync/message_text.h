#pragma once
// A text field of a message between tills: empty when the message is no object or the field is
// missing or not a text.

#include <QString>

#include <nlohmann/json.hpp>

namespace tabrune::till_sync {

inline QString textOf(const nlohmann::ordered_json& doc, const char* key)
{
    return doc.is_object() && doc.contains(key) && doc[key].is_string() ? QString::fromStdString(doc[key].get<std::string>())
                                                                       : QString();
}

}  // namespace tabrune::till_sync
