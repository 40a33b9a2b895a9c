#pragma once
// Record machinery shared by every back-office record (orders, menus, floors, customers,
// the restaurant profile, card-terminal answers, ...).
//
// HOW TO DECLARE A RECORD
//
// In the header, the members and one declaration line:
//
//   namespace tabrune::records::order {          // one namespace per record family
//   struct Detail {
//       Text parentUuid;                        // field kinds: see "Field kinds" below
//       Text parentTitle;
//
//       TABRUNE_RECORD_DECLARE(Detail)
//   };
//   }
//
// In the record's .cpp, inside the same namespace, the field table:
//
//   namespace tabrune::records::order {
//   TABRUNE_RECORD_DEFINE(Detail,
//       field("parentUuid", &Detail::parentUuid),
//       field("parentTitle", &Detail::parentTitle))
//   }
//
// The reader, writer, equality, hash and text form are then compiled once, in that .cpp,
// instead of in every file that includes the header. The pairs for the other kinds are
// TABRUNE_RECORD_DECLARE_WITH_READER / TABRUNE_RECORD_DEFINE_WITH_READER and
// TABRUNE_VALUE_RECORD_DECLARE / TABRUNE_VALUE_RECORD_DEFINE (see below).
// The older single-macro form, TABRUNE_RECORD(Detail, field(...), ...) in the struct (and
// TABRUNE_RECORD_WITH_READER, TABRUNE_VALUE_RECORD), still compiles and means the same, with
// the table in the header; new records use the pair.
//
// The field table (the arguments after the class name) lists every field in declaration
// order. Reader, writer, equality, hash and text form all walk that one table, so the
// declaration order is the key order of the writer, of the text form and of the hash.
// Each entry is `field(name, &Class::member)` followed by optional modifiers:
//   .key("jsonKey")   JSON key when it differs from the field name
//   .via(fn)          lenient converter `T fn(const Json& raw)`; it receives JSON null for a
//                     missing key, so it decides what a missing value gives
//   .viaRaw(fn)       converter `T fn(const Json* raw)` that also sees whether the key was
//                     missing (nullptr) or present
//   .out(fn)          writer `Json fn(const T&)` when the value is not written as held
//   .omitWhenNone()   the writer leaves the key out when the value is none/empty
//   .local()          kept out of JSON: never read, never written (still compared/printed)
//   .masked()         a secret: the text form prints "****" in place of a value that is not none
// Without `.via` a field is read strictly by its C++ kind; a value of another kind throws
// RecordTypeError naming the record, the field and the expected kind.
//
// Field kinds (the C++ type of the member decides the strict reading and the writing):
//   Text    optional text           JSON string
//   Flag    optional flag           JSON true/false
//   Whole   optional 64-bit integer any JSON number, a real cut toward zero
//   Real    optional double         any finite JSON number
//   qint64 / QString / bool / double  the same kinds where the field never holds none
//   Loose   any JSON value as received (JSON null is none); compared numerically, 5 == 5.0;
//           a value holding NaN or infinity anywhere reads as none
//   Ref<X>  nested record X or none (shared, immutable)
//   List<X> read-only list of records, of QString, or of Json elements (empty by default)
//   Map     JSON object with text keys or none (read-only)
//   MicroDateTime / std::optional<MicroDateTime>  ISO-8601 text (see micro_date_time.h)
//   An enum E (or std::optional<E>): declare `const char* enumTypeName(E)` and
//   `const char* enumValueName(E)` next to it (found by argument-dependent look-up); give
//   the field `.via` (see EnumValues in enum_values.h); it is written as its value name
//   unless `.out` says otherwise, and prints as "EnumName.valueName".
//
// What the macros give the class (all non-throwing except the readers); a record whose
// reader is written by hand uses the WITH_READER pair, a value with no JSON form the
// VALUE_RECORD pair (text form, hash and equality only), and one that offers copy with
// changes adds TABRUNE_COPY_WITH(Cls):
//   static X fromJson(const Json&)           strict reader; throws RecordReadError
//   static std::optional<X> tryFromJson(const Json&, QString* error = nullptr)
//   Json toJson() const                      ordered JSON object, keys in table order
//   QString toString() const                 "X(field: value, ...)"
//   size_t hash() const; qHash(x); std::hash via tabrune::records::RecordHash
//   operator== / operator!=                  deep value equality over every field
// Records are plain values handed around as const: copy one and change the copy to make a
// changed record (`copyWith` is offered where the family needs it). Lists, maps and nested records are
// shared immutable storage, so copies are cheap and nothing a reader handed out can change.
//
// Beside this header:
//   json_value.h      Json (ordered), jsonText (a value's text form), parseWholeText /
//                     parseRealText, jsonEqual/jsonHash, parseJsonObjectText, and
//                     jsonFromDbRow: a local database row (DbRow) as a JSON object that keeps
//                     the storage class, so a row reader is `X::fromJson(jsonFromDbRow(row))`
//                     or a hand-written reader over it
//   converters.h      lenient conversions several families share (realOrNone, wholeOrZero, ...)
//   enum_values.h     EnumValues<E>: wire text <-> enum value
//   micro_date_time.h MicroDateTime: microsecond date-time with a UTC/local flag
//   record_report.h   reportRecoverable(error, sourceTag) for the readers that report by themselves
// A family's converters are plain functions declared in its header, inside its namespace.

#include "domain/entities/record/json_value.h"
#include "domain/entities/record/micro_date_time.h"

#include <QString>

#include <cmath>
#include <concepts>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tabrune::records {

// ---------------------------------------------------------------------------------------
// Errors

// Base of every failure of a reader. `what()` is UTF-8 text naming where the read failed.
class RecordReadError : public std::runtime_error {
public:
    explicit RecordReadError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A strict field held a value of another kind.
class RecordTypeError : public RecordReadError {
public:
    using RecordReadError::RecordReadError;
};

// A converter refused the value (for example an unknown item type).
class RecordArgumentError : public RecordReadError {
public:
    using RecordReadError::RecordReadError;
};

// The text given to a text reader is not JSON.
class RecordFormatError : public RecordReadError {
public:
    using RecordReadError::RecordReadError;
};

// Builds "Class.field: expected <kind>, got <kind of value>".
[[noreturn]] void throwTypeError(const char* record, const char* field, const char* expected,
                                 const Json& got);
// Re-throws `error` with "Record.field" (or "Record.field[3]") put in front of its path.
[[noreturn]] void rethrowWithPath(const RecordReadError& error, const char* record,
                                  const char* field, long index = -1);

// ---------------------------------------------------------------------------------------
// Field kinds

using Text = std::optional<QString>;
using Flag = std::optional<bool>;
using Whole = std::optional<qint64>;
using Real = std::optional<double>;
using Loose = Json;
using OptionalDateTime = std::optional<MicroDateTime>;

// A nested record or none. Shared and immutable; compared by the record's own equality.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullopt_t) {}
    Ref(std::nullptr_t) {}
    Ref(T value) : p_(std::make_shared<const T>(std::move(value))) {}
    Ref(std::shared_ptr<const T> p) : p_(std::move(p)) {}

    bool has_value() const { return p_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *p_; }
    const T* operator->() const { return p_.get(); }
    const T* get() const { return p_.get(); }
    const T& value() const
    {
        if (!p_)
            throw std::logic_error("Ref::value() of none");
        return *p_;
    }

    friend bool operator==(const Ref& a, const Ref& b)
    {
        if (a.p_ == b.p_)
            return true;
        if (!a.p_ || !b.p_)
            return false;
        return *a.p_ == *b.p_;
    }

private:
    std::shared_ptr<const T> p_;
};

// A read-only list. The storage is shared between copies and never changes; there is no
// operation that adds, removes or replaces an element.
template <class T>
class List {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = const_iterator;

    List() = default;
    List(std::vector<T> items)
    {
        if (!items.empty())
            p_ = std::make_shared<const std::vector<T>>(std::move(items));
    }
    List(std::initializer_list<T> items) : List(std::vector<T>(items)) {}

    qsizetype size() const { return p_ ? static_cast<qsizetype>(p_->size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return isEmpty(); }
    const T& operator[](qsizetype i) const { return (*p_)[static_cast<size_t>(i)]; }
    const T& at(qsizetype i) const
    {
        if (i < 0 || i >= size())
            throw std::out_of_range("List::at");
        return (*p_)[static_cast<size_t>(i)];
    }
    const T& front() const { return at(0); }
    const T& back() const { return at(size() - 1); }
    const_iterator begin() const { return p_ ? p_->cbegin() : empty_().cbegin(); }
    const_iterator end() const { return p_ ? p_->cend() : empty_().cend(); }
    // A mutable copy for building a new list.
    std::vector<T> toVector() const { return p_ ? *p_ : std::vector<T>(); }
    // True when both lists share the same storage (copies of one another).
    bool sharesStorageWith(const List& other) const { return p_ == other.p_; }

    friend bool operator==(const List& a, const List& b)
    {
        if (a.p_ == b.p_)
            return true;
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if constexpr (std::is_same_v<T, Json>) {
                if (!jsonEqual(a[i], b[i]))
                    return false;
            } else if (!(a[i] == b[i])) {
                return false;
            }
        }
        return true;
    }

private:
    static const std::vector<T>& empty_()
    {
        static const std::vector<T> e;
        return e;
    }
    std::shared_ptr<const std::vector<T>> p_;
};

// A JSON object with text keys, or none. Read-only and shared between copies.
class Map {
public:
    Map() = default;
    Map(std::nullopt_t) {}
    // `object` must be a JSON object; anything else gives none.
    explicit Map(Json object);

    bool has_value() const { return p_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    // The object itself (an empty object when none).
    const Json& json() const;
    qsizetype size() const;
    bool contains(const std::string& key) const;
    bool contains(const QString& key) const { return contains(key.toStdString()); }
    // The value under `key`, or JSON null.
    const Json& value(const std::string& key) const;
    const Json& value(const QString& key) const { return value(key.toStdString()); }
    Json::const_iterator begin() const { return json().cbegin(); }
    Json::const_iterator end() const { return json().cend(); }

    friend bool operator==(const Map& a, const Map& b);

private:
    std::shared_ptr<const Json> p_;
};

// ---------------------------------------------------------------------------------------
// Field descriptors

template <class R, class T>
struct FieldSpec {
    using Record = R;
    using Type = T;
    using Converter = T (*)(const Json&);
    using RawConverter = T (*)(const Json*);
    using Writer = Json (*)(const T&);

    const char* name;
    const char* jsonKey;
    T R::*member;
    Converter converter = nullptr;
    RawConverter rawConverter = nullptr;
    Writer writer = nullptr;
    bool omitNone = false;
    bool mask = false;

    constexpr FieldSpec key(const char* k) const
    {
        FieldSpec c = *this;
        c.jsonKey = k;
        return c;
    }
    constexpr FieldSpec via(Converter f) const
    {
        FieldSpec c = *this;
        c.converter = f;
        return c;
    }
    constexpr FieldSpec viaRaw(RawConverter f) const
    {
        FieldSpec c = *this;
        c.rawConverter = f;
        return c;
    }
    constexpr FieldSpec out(Writer f) const
    {
        FieldSpec c = *this;
        c.writer = f;
        return c;
    }
    constexpr FieldSpec omitWhenNone() const
    {
        FieldSpec c = *this;
        c.omitNone = true;
        return c;
    }
    constexpr FieldSpec masked() const
    {
        FieldSpec c = *this;
        c.mask = true;
        return c;
    }
    constexpr FieldSpec local() const
    {
        FieldSpec c = *this;
        c.jsonKey = nullptr;
        return c;
    }
};

template <class R, class T>
constexpr FieldSpec<R, T> field(const char* name, T R::*member)
{
    return FieldSpec<R, T>{name, name, member};
}

// A record: anything declared with one of the macros at the end of this file. Only the
// walkers below need the field table itself, so a record whose table is defined in its .cpp
// counts here too.
template <class R>
concept RecordType = requires(const R& r) {
    { R::recordClassName() } -> std::convertible_to<const char*>;
    { r.hash() } -> std::convertible_to<size_t>;
    { r.toString() } -> std::convertible_to<QString>;
};

// ---------------------------------------------------------------------------------------
// Kind traits: strict reading, writing, equality, hash and text form of one value

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<List<T>> : std::true_type {};

size_t hashCombine(size_t seed, size_t value);
size_t hashText(const QString& s);
size_t hashReal(double d);
void appendReal(QString& out, double d);
qint64 wholeFromNumber(const Json& v);  // v is a number; a real cut toward zero, saturated

// Strict reading of `v` (never null here) into T. `rec`/`fld` name the field for errors.
inline void readStrict(const Json& v, QString& out, const char* rec, const char* fld)
{
    if (!v.is_string())
        throwTypeError(rec, fld, "text", v);
    out = jsonText(v);
}
inline void readStrict(const Json& v, bool& out, const char* rec, const char* fld)
{
    if (!v.is_boolean())
        throwTypeError(rec, fld, "flag", v);
    out = v.get<bool>();
}
inline void readStrict(const Json& v, qint64& out, const char* rec, const char* fld)
{
    if (!v.is_number())
        throwTypeError(rec, fld, "whole number", v);
    out = wholeFromNumber(v);
}
// JSON has no NaN or infinity: such a number (only ever put in a value by code) is refused by a
// real field, and makes a loose value or a map read as none, so it can never be sent on as null.
inline void readStrict(const Json& v, double& out, const char* rec, const char* fld)
{
    if (!v.is_number())
        throwTypeError(rec, fld, "real number", v);
    if (hasNonFiniteNumber(v))
        throwTypeError(rec, fld, "finite real number", v);
    out = v.get<double>();
}
inline void readStrict(const Json& v, Json& out, const char*, const char*)
{
    if (!hasNonFiniteNumber(v))
        out = v;
}
inline void readStrict(const Json& v, Map& out, const char* rec, const char* fld)
{
    if (!v.is_object())
        throwTypeError(rec, fld, "map", v);
    if (!hasNonFiniteNumber(v))
        out = Map(v);
}
void readStrict(const Json& v, MicroDateTime& out, const char* rec, const char* fld);

// Enum fields are read through their `.via` converter; without one a value never matches.
template <class E>
    requires std::is_enum_v<E>
void readStrict(const Json& v, E&, const char* rec, const char* fld)
{
    throwTypeError(rec, fld, "enum", v);
}

template <class T>
void readStrict(const Json& v, std::optional<T>& out, const char* rec, const char* fld)
{
    T value{};
    readStrict(v, value, rec, fld);
    out = std::move(value);
}

template <RecordType T>
void readStrict(const Json& v, T& out, const char* rec, const char* fld)
{
    if (!v.is_object())
        throwTypeError(rec, fld, T::recordClassName(), v);
    try {
        out = T::fromJson(v);
    } catch (const RecordReadError& e) {
        rethrowWithPath(e, rec, fld);
    }
}

template <class T>
void readStrict(const Json& v, Ref<T>& out, const char* rec, const char* fld)
{
    T value;
    readStrict(v, value, rec, fld);
    out = Ref<T>(std::move(value));
}

template <class T>
void readStrict(const Json& v, List<T>& out, const char* rec, const char* fld)
{
    if (!v.is_array())
        throwTypeError(rec, fld, "list", v);
    std::vector<T> items;
    items.reserve(v.size());
    long index = 0;
    for (const Json& element : v) {
        if constexpr (std::is_same_v<T, Json>) {
            items.push_back(hasNonFiniteNumber(element) ? Json() : element);
        } else {
            T item{};
            try {
                if constexpr (RecordType<T>) {
                    if (!element.is_object())
                        throwTypeError("", "", T::recordClassName(), element);
                    item = T::fromJson(element);
                } else {
                    readStrict(element, item, "", "");
                }
            } catch (const RecordReadError& e) {
                rethrowWithPath(e, rec, fld, index);
            }
            items.push_back(std::move(item));
        }
        ++index;
    }
    out = List<T>(std::move(items));
}

// Writing one value as JSON.
inline Json write(const QString& v) { return Json(v.toStdString()); }
inline Json write(bool v) { return Json(v); }
inline Json write(qint64 v) { return Json(static_cast<std::int64_t>(v)); }
inline Json write(double v) { return Json(v); }
inline Json write(const Json& v) { return v; }
inline Json write(const Map& v) { return v ? v.json() : Json(); }
Json write(const MicroDateTime& v);
template <RecordType T>
Json write(const T& v)
{
    return v.toJson();
}
// An enum is written as its value name unless the field gives `.out`.
template <class E>
    requires std::is_enum_v<E>
Json write(E v)
{
    return Json(enumValueName(v));
}
template <class T>
Json write(const std::optional<T>& v)
{
    return v ? write(*v) : Json();
}
template <class T>
Json write(const Ref<T>& v)
{
    return v ? write(*v) : Json();
}
template <class T>
Json write(const List<T>& v)
{
    Json array = Json::array();
    auto& out = array.get_ref<Json::array_t&>();
    out.reserve(static_cast<size_t>(v.size()));
    for (const T& item : v)
        out.push_back(write(item));
    return array;
}

// Whether a value counts as none (for `.omitWhenNone()`).
template <class T>
bool isNone(const T& v)
{
    if constexpr (IsOptional<T>::value || IsRef<T>::value || std::is_same_v<T, Map>)
        return !v.has_value();
    else if constexpr (std::is_same_v<T, Json>)
        return v.is_null();
    else if constexpr (IsList<T>::value)
        return v.isEmpty();
    else
        return false;
}

// Equality of one value: numbers numerically, JSON deeply.
inline bool equal(double a, double b) { return a == b; }
inline bool equal(const Json& a, const Json& b) { return jsonEqual(a, b); }
inline bool equal(const Map& a, const Map& b) { return a == b; }
template <class T>
bool equal(const T& a, const T& b)
{
    return a == b;
}
template <class T>
bool equal(const List<T>& a, const List<T>& b)
{
    if (a.sharesStorageWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!equal(a[i], b[i]))
            return false;
    return true;
}

// Hash of one value, consistent with `equal`.
inline size_t hashOf(const QString& v) { return hashText(v); }
inline size_t hashOf(bool v) { return v ? 1231 : 1237; }
inline size_t hashOf(qint64 v) { return hashReal(static_cast<double>(v)); }
inline size_t hashOf(double v) { return hashReal(v); }
inline size_t hashOf(const Json& v) { return jsonHash(v); }
inline size_t hashOf(const Map& v) { return v ? jsonHash(v.json()) : 0x9e37; }
size_t hashOf(const MicroDateTime& v);
template <RecordType T>
size_t hashOf(const T& v)
{
    return v.hash();
}
template <class E>
    requires std::is_enum_v<E>
size_t hashOf(E v)
{
    return static_cast<size_t>(v) + 0x3c6e;
}
template <class T>
size_t hashOf(const std::optional<T>& v)
{
    return v ? hashCombine(1, hashOf(*v)) : 0x9e37;
}
template <class T>
size_t hashOf(const Ref<T>& v)
{
    return v ? hashCombine(1, hashOf(*v)) : 0x9e37;
}
template <class T>
size_t hashOf(const List<T>& v)
{
    size_t h = 0x51ed;
    for (const T& item : v)
        h = hashCombine(h, hashOf(item));
    return hashCombine(h, static_cast<size_t>(v.size()));
}

// Text form of one value.
inline void appendText(QString& out, const QString& v) { out += v; }
inline void appendText(QString& out, bool v) { out += v ? QStringLiteral("true") : QStringLiteral("false"); }
inline void appendText(QString& out, qint64 v) { out += QString::number(v); }
inline void appendText(QString& out, double v) { appendReal(out, v); }
inline void appendText(QString& out, const Json& v) { out += jsonText(v); }
inline void appendText(QString& out, const Map& v) { out += v ? jsonText(v.json()) : QStringLiteral("null"); }
void appendText(QString& out, const MicroDateTime& v);
template <RecordType T>
void appendText(QString& out, const T& v)
{
    out += v.toString();
}
// An enum prints as "EnumName.valueName".
template <class E>
    requires std::is_enum_v<E>
void appendText(QString& out, E v)
{
    out += QLatin1String(enumTypeName(v));
    out += QLatin1Char('.');
    out += QLatin1String(enumValueName(v));
}
template <class T>
void appendText(QString& out, const std::optional<T>& v)
{
    if (v)
        appendText(out, *v);
    else
        out += QStringLiteral("null");
}
template <class T>
void appendText(QString& out, const Ref<T>& v)
{
    if (v)
        appendText(out, *v);
    else
        out += QStringLiteral("null");
}
template <class T>
void appendText(QString& out, const List<T>& v)
{
    out += QLatin1Char('[');
    bool first = true;
    for (const T& item : v) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        appendText(out, item);
    }
    out += QLatin1Char(']');
}

// Finds `key` in `object`, trying the position after the previous hit first: documents
// usually carry their keys in the order the record declares them.
class KeyCursor {
public:
    using Entries = std::vector<std::pair<const std::string, Json>>;
    explicit KeyCursor(const Json& object)
        : items_(&static_cast<const Entries&>(object.get_ref<const Json::object_t&>()))
    {
    }
    const Json* find(const char* key);

private:
    const Entries* items_;
    size_t next_ = 0;
};

template <class R, class T>
void readField(const FieldSpec<R, T>& f, R& record, KeyCursor& cursor)
{
    if (!f.jsonKey)
        return;
    const Json* raw = cursor.find(f.jsonKey);
    T& target = record.*(f.member);
    if (f.rawConverter) {
        target = f.rawConverter(raw);
        return;
    }
    static const Json kNull;
    if (f.converter) {
        try {
            target = f.converter(raw ? *raw : kNull);
        } catch (const RecordTypeError& e) {
            rethrowWithPath(e, R::recordClassName(), f.name);
        }
        return;
    }
    if (!raw || raw->is_null())
        return;  // keeps the default the member was declared with
    readStrict(*raw, target, R::recordClassName(), f.name);
}

inline void appendKey(Json::object_t& object, const char* key, Json value)
{
    // Keys of a record are unique, so the pair is appended without a look-up.
    static_cast<std::vector<std::pair<const std::string, Json>>&>(object).emplace_back(key, std::move(value));
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// The walkers

template <RecordType R>
R readRecord(const Json& json)
{
    if (!json.is_object())
        throwTypeError(R::recordClassName(), "", "map", json);
    R record{};
    detail::KeyCursor cursor(json);
    std::apply([&](const auto&... f) { (detail::readField(f, record, cursor), ...); }, R::recordFields());
    return record;
}

template <RecordType R>
std::optional<R> tryReadRecord(const Json& json, QString* error = nullptr)
{
    try {
        return R::fromJson(json);
    } catch (const RecordReadError& e) {
        if (error)
            *error = e.message();
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

template <RecordType R>
Json writeRecord(const R& record)
{
    Json json = Json::object();
    auto& object = json.get_ref<Json::object_t&>();
    object.reserve(std::tuple_size_v<std::remove_cvref_t<decltype(R::recordFields())>>);
    std::apply(
        [&](const auto&... f) {
            auto one = [&](const auto& spec) {
                if (!spec.jsonKey)
                    return;
                const auto& value = record.*(spec.member);
                if (spec.omitNone && detail::isNone(value))
                    return;
                detail::appendKey(object, spec.jsonKey, spec.writer ? spec.writer(value) : detail::write(value));
            };
            (one(f), ...);
        },
        R::recordFields());
    return json;
}

template <RecordType R>
bool recordEquals(const R& a, const R& b)
{
    if (&a == &b)
        return true;
    return std::apply(
        [&](const auto&... f) { return (detail::equal(a.*(f.member), b.*(f.member)) && ...); },
        R::recordFields());
}

template <RecordType R>
size_t recordHash(const R& r)
{
    size_t h = std::hash<std::string_view>()(R::recordClassName());
    std::apply([&](const auto&... f) { ((h = detail::hashCombine(h, detail::hashOf(r.*(f.member)))), ...); },
               R::recordFields());
    return h;
}

// What the text form prints in place of a secret.
inline constexpr const char* kMaskedText = "****";

template <RecordType R>
QString recordText(const R& r)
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
                if (spec.mask && !detail::isNone(r.*(spec.member)))
                    out += QLatin1String(kMaskedText);
                else
                    detail::appendText(out, r.*(spec.member));
            };
            (one(f), ...);
        },
        R::recordFields());
    out += QLatin1Char(')');
    return out;
}

// Reads a record from JSON text through its reader: malformed text throws RecordFormatError, a
// document that is not an object throws RecordTypeError.
template <RecordType R>
R readRecordFromText(const QByteArray& text)
{
    return R::fromJson(parseJsonObjectText(text, R::recordClassName()));
}

struct RecordHash {
    template <RecordType R>
    size_t operator()(const R& r) const
    {
        return r.hash();
    }
};

}  // namespace tabrune::records

// Declares the record machinery inside a record struct; see the top of this file.
#define TABRUNE_RECORD(Cls, ...)                                                                   \
    TABRUNE_RECORD_WITH_READER(Cls, __VA_ARGS__)                                                   \
    static Cls fromJson(const ::tabrune::records::Json& json)                                      \
    {                                                                                              \
        return ::tabrune::records::readRecord<Cls>(json);                                          \
    }

// The same for a record whose `static Cls fromJson(const Json&)` is written by hand (it may
// call ::tabrune::records::readRecord<Cls>(json) for the table-driven part).
#define TABRUNE_RECORD_WITH_READER(Cls, ...)                                                       \
    TABRUNE_VALUE_RECORD(Cls, __VA_ARGS__)                                                         \
    static std::optional<Cls> tryFromJson(const ::tabrune::records::Json& json,                    \
                                          QString* error = nullptr)                                \
    {                                                                                              \
        return ::tabrune::records::tryReadRecord<Cls>(json, error);                                \
    }                                                                                              \
    ::tabrune::records::Json toJson() const { return ::tabrune::records::writeRecord(*this); }

// Only the text form, hash and equality, for a value that has no JSON form (the field
// table's JSON keys and converters are then unused; `.masked()` still applies).
#define TABRUNE_VALUE_RECORD(Cls, ...)                                                             \
    static constexpr const char* recordClassName() { return #Cls; }                               \
    static const auto& recordFields()                                                              \
    {                                                                                              \
        using ::tabrune::records::field;                                                           \
        static const auto table = std::make_tuple(__VA_ARGS__);                                    \
        return table;                                                                              \
    }                                                                                              \
    QString toString() const { return ::tabrune::records::recordText(*this); }                     \
    size_t hash() const { return ::tabrune::records::recordHash(*this); }                          \
    friend bool operator==(const Cls& a, const Cls& b) { return ::tabrune::records::recordEquals(a, b); } \
    friend size_t qHash(const Cls& r, size_t seed = 0) { return r.hash() ^ seed; }

// Declares the record machinery inside a record struct in its header; the record's .cpp
// defines it with TABRUNE_RECORD_DEFINE (see the top of this file). The reader, writer,
// equality, hash and text form are then compiled once, in that .cpp, instead of in every file
// that includes the header.
#define TABRUNE_RECORD_DECLARE(Cls)                                                                \
    TABRUNE_RECORD_DECLARE_WITH_READER(Cls)                                                        \
    static Cls fromJson(const ::tabrune::records::Json& json);

// The same for a record whose `static Cls fromJson(const Json&)` is written by hand; its .cpp
// uses TABRUNE_RECORD_DEFINE_WITH_READER.
#define TABRUNE_RECORD_DECLARE_WITH_READER(Cls)                                                    \
    TABRUNE_VALUE_RECORD_DECLARE(Cls)                                                              \
    static std::optional<Cls> tryFromJson(const ::tabrune::records::Json& json,                    \
                                          QString* error = nullptr);                               \
    ::tabrune::records::Json toJson() const;

// Text form, hash and equality only; its .cpp uses TABRUNE_VALUE_RECORD_DEFINE.
#define TABRUNE_VALUE_RECORD_DECLARE(Cls)                                                          \
    static constexpr const char* recordClassName() { return #Cls; }                               \
    static const auto& recordFields();                                                             \
    QString toString() const;                                                                      \
    size_t hash() const;                                                                           \
    static bool sameRecord(const Cls& a, const Cls& b);                                            \
    friend bool operator==(const Cls& a, const Cls& b) { return sameRecord(a, b); }                \
    friend size_t qHash(const Cls& r, size_t seed = 0) { return r.hash() ^ seed; }

// Defines what TABRUNE_RECORD_DECLARE declared, in the record's .cpp, inside the record's
// namespace. The arguments after the class name are the field table, written as for
// TABRUNE_RECORD.
#define TABRUNE_RECORD_DEFINE(Cls, ...)                                                            \
    TABRUNE_RECORD_DEFINE_WITH_READER(Cls, __VA_ARGS__)                                            \
    Cls Cls::fromJson(const ::tabrune::records::Json& json)                                        \
    {                                                                                              \
        return ::tabrune::records::readRecord<Cls>(json);                                          \
    }

#define TABRUNE_RECORD_DEFINE_WITH_READER(Cls, ...)                                                \
    TABRUNE_VALUE_RECORD_DEFINE(Cls, __VA_ARGS__)                                                  \
    std::optional<Cls> Cls::tryFromJson(const ::tabrune::records::Json& json, QString* error)      \
    {                                                                                              \
        return ::tabrune::records::tryReadRecord<Cls>(json, error);                                \
    }                                                                                              \
    ::tabrune::records::Json Cls::toJson() const { return ::tabrune::records::writeRecord(*this); }

#define TABRUNE_VALUE_RECORD_DEFINE(Cls, ...)                                                      \
    const auto& Cls::recordFields()                                                                \
    {                                                                                              \
        using ::tabrune::records::field;                                                           \
        static const auto table = std::make_tuple(__VA_ARGS__);                                    \
        return table;                                                                              \
    }                                                                                              \
    QString Cls::toString() const { return ::tabrune::records::recordText(*this); }                \
    size_t Cls::hash() const { return ::tabrune::records::recordHash(*this); }                     \
    bool Cls::sameRecord(const Cls& a, const Cls& b) { return ::tabrune::records::recordEquals(a, b); }

// Adds `copyWith(change)`: a copy of the record after `change(copy)` edits it. Lists and
// nested records not replaced stay shared with the source.
#define TABRUNE_COPY_WITH(Cls)                                                                     \
    template <class F>                                                                             \
    Cls copyWith(F&& change) const                                                                 \
    {                                                                                              \
        Cls copy = *this;                                                                          \
        change(copy);                                                                              \
        return copy;                                                                               \
    }
