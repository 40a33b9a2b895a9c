#pragma once
// Records that hold credentials, keys or card data print a fixed mask in place of those
// fields' values, so a record written to a log line never carries a secret. Everything else
// (reader, writer, equality, hash) is the shared record machinery.
//
//   struct Login {
//       Text secretKey;
//       ...
//       static constexpr std::array<std::string_view, 1> maskedFields{"secretKey"};
//       TABRUNE_MASKED_RECORD(Login, field("secretKey", &Login::secretKey), ...)
//   };

#include "domain/entities/record/record.h"

#include <string_view>

namespace tabrune::records {

// What a masked field prints when it holds a value.
inline constexpr const char* kSecretMask = "******";

namespace detail {

template <class T>
bool maskedValueIsNone(const T& v)
{
    if constexpr (IsOptional<T>::value || IsRef<T>::value || std::is_same_v<T, Map>)
        return !v.has_value();
    else if constexpr (std::is_same_v<T, Json>)
        return v.is_null();
    else
        return false;
}

}  // namespace detail

// The record text form with the fields named in `masked` printed as the mask (none still
// prints "null").
template <RecordType R, class Names>
QString maskedRecordText(const R& r, const Names& masked)
{
    QString out = QString::fromLatin1(R::recordClassName());
    out += QLatin1Char('(');
    bool first = true;
    std::apply(
        [&](const auto&... f) {
            auto one = [&](const auto& spec) {
                if (!first)
                    out += QStringLiteral(", ");
                first = false;
                out += QLatin1String(spec.name);
                out += QStringLiteral(": ");
                const auto& value = r.*(spec.member);
                bool hide = false;
                for (std::string_view name : masked)
                    if (name == spec.name)
                        hide = true;
                if (hide && !detail::maskedValueIsNone(value))
                    out += QLatin1String(kSecretMask);
                else
                    detail::appendText(out, value);
            };
            (one(f), ...);
        },
        R::recordFields());
    out += QLatin1Char(')');
    return out;
}

}  // namespace tabrune::records

// TABRUNE_RECORD whose text form masks the fields listed in the class's `maskedFields`.
#define TABRUNE_MASKED_RECORD(Cls, ...)                                                            \
    static constexpr const char* recordClassName() { return #Cls; }                               \
    static const auto& recordFields()                                                              \
    {                                                                                              \
        using ::tabrune::records::field;                                                           \
        static const auto table = std::make_tuple(__VA_ARGS__);                                    \
        return table;                                                                              \
    }                                                                                              \
    static Cls fromJson(const ::tabrune::records::Json& json)                                      \
    {                                                                                              \
        return ::tabrune::records::readRecord<Cls>(json);                                          \
    }                                                                                              \
    static std::optional<Cls> tryFromJson(const ::tabrune::records::Json& json,                    \
                                          QString* error = nullptr)                                \
    {                                                                                              \
        return ::tabrune::records::tryReadRecord<Cls>(json, error);                                \
    }                                                                                              \
    ::tabrune::records::Json toJson() const { return ::tabrune::records::writeRecord(*this); }     \
    QString toString() const { return ::tabrune::records::maskedRecordText(*this, Cls::maskedFields); } \
    size_t hash() const { return ::tabrune::records::recordHash(*this); }                          \
    friend bool operator==(const Cls& a, const Cls& b) { return ::tabrune::records::recordEquals(a, b); } \
    friend size_t qHash(const Cls& r, size_t seed = 0) { return r.hash() ^ seed; }
