#pragma once
// Two-way map between an enum's values and their wire texts.

#include "domain/entities/record/json_value.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace tabrune::records {

template <class E>
class EnumValues {
public:
    EnumValues(std::initializer_list<std::pair<const char*, E>> forward)
    {
        for (const auto& [text, value] : forward)
            forward_.emplace_back(std::string(text), value);
    }

    // The value whose wire text is exactly `v` (case-sensitive); a value that is not text
    // never matches.
    std::optional<E> lookup(const Json& v) const
    {
        if (!v.is_string())
            return std::nullopt;
        const auto& text = v.get_ref<const std::string&>();
        for (const auto& [wire, value] : forward_)
            if (wire == text)
                return value;
        return std::nullopt;
    }
    std::optional<E> lookup(const QString& text) const { return lookup(Json(text.toStdString())); }

    // The wire text of `value` (the reverse map); empty when the value has none.
    std::string reverse(E value) const
    {
        for (const auto& [wire, v] : forward_)
            if (v == value)
                return wire;
        return {};
    }

    const std::vector<std::pair<std::string, E>>& forward() const { return forward_; }

private:
    std::vector<std::pair<std::string, E>> forward_;
};

}  // namespace tabrune::records
