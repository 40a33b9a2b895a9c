/*
 * Holds the non-template half of the record machinery: error paths, the shared JSON map, and the
 * helpers the field walkers call for hashing, number reading, date-times and key look-up. A failed
 * read starts as a short message and gains a location at each level that rethrows it. Hashing
 * sends numbers through one function so that it agrees with numeric equality.
 */
#include "domain/entities/record/record.h"

#include <cstring>
#include <functional>

namespace tabrune::records {

RecordReadError::RecordReadError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

QString location(const char* record, const char* field, long index)
{
    QString where = QString::fromLatin1(record);
    if (field && *field) {
        if (!where.isEmpty())
            where += QLatin1Char('.');
        where += QString::fromLatin1(field);
    }
    if (index >= 0)
        where += QStringLiteral("[%1]").arg(index);
    return where;
}

}  // namespace

void throwTypeError(const char* record, const char* field, const char* expected, const Json& got)
{
    const QString where = location(record, field, -1);
    QString message = QStringLiteral("expected %1, got %2").arg(QLatin1String(expected), QLatin1String(jsonKindName(got)));
    if (!where.isEmpty())
        message = where + QStringLiteral(": ") + message;
    throw RecordTypeError(message);
}

// A flag at index 3 of a text list ends as "Order.items[3] > expected text, got flag". The error's
// dynamic type is tested so that handlers for one kind, such as readField's, still catch it after
// the path is added.
void rethrowWithPath(const RecordReadError& error, const char* record, const char* field, long index)
{
    const QString message = location(record, field, index) + QStringLiteral(" > ") + error.message();
    if (dynamic_cast<const RecordTypeError*>(&error))
        throw RecordTypeError(message);
    if (dynamic_cast<const RecordArgumentError*>(&error))
        throw RecordArgumentError(message);
    if (dynamic_cast<const RecordFormatError*>(&error))
        throw RecordFormatError(message);
    throw RecordReadError(message);
}

// Anything but an object leaves the map none, while an empty object still counts as a value;
// operator== tells the two apart although both have size 0.
Map::Map(Json object)
{
    if (object.is_object())
        p_ = std::make_shared<const Json>(std::move(object));
}

const Json& Map::json() const
{
    static const Json empty = Json::object();
    return p_ ? *p_ : empty;
}

qsizetype Map::size() const { return p_ ? static_cast<qsizetype>(p_->size()) : 0; }

bool Map::contains(const std::string& key) const { return p_ && p_->contains(key); }

const Json& Map::value(const std::string& key) const
{
    // Static, so the returned reference stays valid. A missing key and a stored null look alike
    // here; contains() separates them.
    static const Json null;
    if (!p_)
        return null;
    auto it = p_->find(key);
    return it == p_->end() ? null : *it;
}

bool operator==(const Map& a, const Map& b)
{
    if (a.p_ == b.p_)
        return true;
    if (!a.p_ || !b.p_)
        return false;
    return jsonEqual(*a.p_, *b.p_);
}

namespace detail {

size_t hashCombine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

size_t hashText(const QString& s) { return qHash(s); }

size_t hashReal(double d)
{
    if (d == 0)
        return 0;  // 0.0 and -0.0 are equal
    if (std::isnan(d))
        return 0x7ff8;
    // Whole values hash as integers so that 5 and 5.0 agree wherever they meet.
    if (std::trunc(d) == d && d > -9.2e18 && d < 9.2e18)
        return std::hash<long long>()(static_cast<long long>(d));
    // Fractions, infinities and whole values too large for the cast above end up here.
    return std::hash<double>()(d);
}

void appendReal(QString& out, double d) { out += realText(d); }

qint64 wholeFromNumber(const Json& v)
{
    // is_number_integer() is also true for unsigned values, which need their own saturating
    // branch.
    if (v.is_number_integer() && !v.is_number_unsigned())
        return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())
            ? std::numeric_limits<qint64>::max()
            : static_cast<qint64>(u);
    }
    const double d = v.get<double>();
    if (std::isnan(d))
        return 0;
    // This bound is 2^63, the first double past the qint64 range; casting it or anything larger
    // would be undefined.
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);  // cut toward zero
}

void readStrict(const Json& v, MicroDateTime& out, const char* rec, const char* fld)
{
    if (!v.is_string())
        throwTypeError(rec, fld, "date-time text", v);
    auto parsed = MicroDateTime::parse(toQString(v));
    if (!parsed) {
        QString where = QString::fromLatin1(rec);
        if (fld && *fld)
            where += QLatin1Char('.') + QString::fromLatin1(fld);
        // Only the first 64 characters are quoted, which keeps the message short for long input.
        throw RecordFormatError(where + QStringLiteral(": invalid date-time text: ") + toQString(v).left(64));
    }
    out = *parsed;
}

Json write(const MicroDateTime& v) { return Json(v.toIso8601().toStdString()); }

// Mixes in the UTC flag because operator== compares it too.
size_t hashOf(const MicroDateTime& v) { return hashCombine(std::hash<qint64>()(v.wallClockMicros()), v.isUtc()); }

void appendText(QString& out, const MicroDateTime& v) { out += v.toString(); }

const Json* KeyCursor::find(const char* key)
{
    // The scan starts after the last hit and wraps once. With keys a, b, c and b just found, c
    // takes one probe and a takes two. A miss visits each entry and leaves next_ where it was; an
    // empty object gives nullptr at once.
    const size_t n = items_->size();
    for (size_t probe = 0; probe < n; ++probe) {
        size_t i = next_ + probe;
        if (i >= n)
            i -= n;
        const auto& entry = (*items_)[i];
        if (std::strcmp(entry.first.c_str(), key) == 0) {
            next_ = i + 1 == n ? 0 : i + 1;
            return &entry.second;
        }
    }
    return nullptr;
}

}  // namespace detail

}  // namespace tabrune::records
