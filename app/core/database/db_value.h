#pragma once
// A value as SQLite stores it: null, integer, real, text or blob. The storage class is kept,
// so a reader can tell 5 from 5.0 and "5" from 5.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tabrune {

class DbValue {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    DbValue() = default;
    DbValue(std::nullptr_t) {}
    DbValue(int v) : v_(static_cast<qint64>(v)) {}
    DbValue(qint64 v) : v_(v) {}
    DbValue(bool v) : v_(static_cast<qint64>(v ? 1 : 0)) {}
    DbValue(double v) : v_(v) {}
    DbValue(const QString& v) : v_(v) {}
    DbValue(const char* v) : v_(QString::fromUtf8(v)) {}
    DbValue(const QByteArray& v) : v_(v) {}
    template <class T>
    DbValue(const std::optional<T>& v)
    {
        if (v)
            *this = DbValue(*v);
    }

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isText() const { return type() == Type::Text; }
    bool isBlob() const { return type() == Type::Blob; }

    // Exact accessors: none when the storage class differs.
    std::optional<qint64> integer() const
    {
        if (auto p = std::get_if<qint64>(&v_))
            return *p;
        return std::nullopt;
    }
    std::optional<double> real() const
    {
        if (auto p = std::get_if<double>(&v_))
            return *p;
        return std::nullopt;
    }
    std::optional<QString> text() const
    {
        if (auto p = std::get_if<QString>(&v_))
            return *p;
        return std::nullopt;
    }
    std::optional<QByteArray> blob() const
    {
        if (auto p = std::get_if<QByteArray>(&v_))
            return *p;
        return std::nullopt;
    }

    // Lenient conversions, as SQLite's own casts would give.
    qint64 toInt(qint64 fallback = 0) const;
    double toDouble(double fallback = 0.0) const;
    // A stored amount as a number: numbers as they are, text parsed, anything else (and NaN or
    // infinity) 0.
    double toFiniteNumber() const;
    QString toString() const;  // null gives an empty text
    QVariant toVariant() const;
    static DbValue fromVariant(const QVariant& v);

    friend bool operator==(const DbValue& a, const DbValue& b) { return a.v_ == b.v_; }

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray> v_;
};

// A value of a row map or a text as an amount: its text trimmed and parsed, 0 when it is no
// finite number. The one lenient number reader of rows, lines and typed amounts.
double lenientNumber(const QString& text);
double lenientNumber(const QVariant& value);

// One result row: column names in the statement's order with their values.
class DbRow {
public:
    DbRow() = default;
    DbRow(std::vector<std::pair<QString, DbValue>> cells) : cells_(std::move(cells)) {}

    bool contains(const QString& column) const { return find(column) != nullptr; }
    // The value of `column`, or null when there is no such column.
    DbValue value(const QString& column) const
    {
        const DbValue* v = find(column);
        return v ? *v : DbValue();
    }
    DbValue operator[](const QString& column) const { return value(column); }
    void set(const QString& column, DbValue v)
    {
        for (auto& [name, value] : cells_)
            if (name == column) {
                value = std::move(v);
                return;
            }
        cells_.emplace_back(column, std::move(v));
    }
    QStringList columns() const
    {
        QStringList names;
        for (const auto& cell : cells_)
            names << cell.first;
        return names;
    }
    const std::vector<std::pair<QString, DbValue>>& cells() const { return cells_; }
    int size() const { return static_cast<int>(cells_.size()); }
    bool isEmpty() const { return cells_.empty(); }
    friend bool operator==(const DbRow& a, const DbRow& b) { return a.cells_ == b.cells_; }

private:
    const DbValue* find(const QString& column) const
    {
        for (const auto& [name, value] : cells_)
            if (name == column)
                return &value;
        return nullptr;
    }
    std::vector<std::pair<QString, DbValue>> cells_;
};

// Column values for an insert or update, in the order given.
using DbValues = DbRow;
using DbRows = std::vector<DbRow>;

}  // namespace tabrune
