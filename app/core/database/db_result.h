#pragma once
// The outcome of a database operation: a value, or an error the caller can read and show.
// Database failures travel as values; nothing is thrown across the worker boundary.

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace tabrune {

struct DbError {
    int code = 1;         // SQLite's extended result code, or 1 for our own checks
    QString message;      // what went wrong, readable as it stands

    QString toString() const { return message; }
};

template <class T>
class [[nodiscard]] DbResult {
public:
    // Empty results exist only as placeholders (futures need them); they read as an error.
    DbResult() : v_(std::in_place_index<1>, DbError{1, QStringLiteral("No result")}) {}
    DbResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    DbResult(DbError error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(v_); }
    T& value() & { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    T valueOr(T fallback) const
    {
        return ok() ? value() : std::move(fallback);
    }

    // The error; an empty one when the operation succeeded.
    DbError error() const { return ok() ? DbError{0, {}} : std::get<1>(v_); }

private:
    std::variant<T, DbError> v_;
};

// Success without a value, or an error.
class [[nodiscard]] DbStatus {
public:
    DbStatus() = default;
    DbStatus(DbError error) : error_(std::move(error)) {}
    template <class T>
    DbStatus(const DbResult<T>& result)
    {
        if (!result.ok())
            error_ = result.error();
    }

    static DbStatus success() { return {}; }
    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    DbError error() const { return error_.value_or(DbError{0, {}}); }

private:
    std::optional<DbError> error_;
};

}  // namespace tabrune
