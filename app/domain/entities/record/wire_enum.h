#pragma once
// Enums of the local log and queue records: every value has a name (its text form is
// "EnumName.valueName"), the UPPER_SNAKE wire text that rows and uploads carry, and for
// some enums a display label. Each enum declares one table through TABRUNE_WIRE_ENUM.

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>

namespace tabrune::records {

template <class E>
struct WireEnumEntry {
    E value;
    const char* name;   // value name, for the text form
    const char* wire;   // what rows and uploads carry
    const char* label;  // what screens show (the wire text where an enum has no labels)
};

// Specialised by TABRUNE_WIRE_ENUM for each enum.
template <class E>
struct WireEnumTable;

template <class E>
concept WireEnum = requires {
    { WireEnumTable<E>::typeName } -> std::convertible_to<const char*>;
    WireEnumTable<E>::entries;
};

template <WireEnum E>
const WireEnumEntry<E>& wireEntry(E value)
{
    for (const auto& e : WireEnumTable<E>::entries)
        if (e.value == value)
            return e;
    return WireEnumTable<E>::entries.front();
}

template <WireEnum E>
QString wireText(E value)
{
    return QString::fromLatin1(wireEntry(value).wire);
}

template <WireEnum E>
QString labelText(E value)
{
    return QString::fromUtf8(wireEntry(value).label);
}

// "PrintJobStatus.queued"
template <WireEnum E>
QString enumText(E value)
{
    return QString::fromLatin1(WireEnumTable<E>::typeName) + QLatin1Char('.') + QString::fromLatin1(wireEntry(value).name);
}

// The value whose wire text is exactly `text` (case-sensitive), or none.
template <WireEnum E>
std::optional<E> findWire(QStringView text)
{
    for (const auto& e : WireEnumTable<E>::entries)
        if (text == QLatin1String(e.wire))
            return e.value;
    return std::nullopt;
}

template <WireEnum E>
std::optional<E> findWire(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return findWire<E>(QStringView(*text));
}

// The record machinery prints enum fields through these two (found by argument-dependent
// look-up in the enum's namespace, which re-exports them with `using`).
template <WireEnum E>
const char* enumTypeName(E)
{
    return WireEnumTable<E>::typeName;
}
template <WireEnum E>
const char* enumValueName(E value)
{
    return wireEntry(value).name;
}

}  // namespace tabrune::records

// Declares, at global scope, the table of `Enum` (fully qualified) printed as `name`, with
// `count` entries {value, name, wire, label}.
#define TABRUNE_WIRE_ENUM(Enum, name, count, ...)                                           \
    template <>                                                                             \
    struct tabrune::records::WireEnumTable<Enum> {                                          \
        static constexpr const char* typeName = name;                                       \
        static constexpr std::array<tabrune::records::WireEnumEntry<Enum>, count> entries{{ \
            __VA_ARGS__}};                                                                  \
    };
