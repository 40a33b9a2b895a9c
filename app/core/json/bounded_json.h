#pragma once
// The one reader of JSON text that comes from outside the till (the back office, other tills,
// kitchen displays, card terminals) and of JSON text the till stored itself. It refuses a text
// larger than a size limit before reading it and a document nested deeper than a depth limit
// before building the level that is too deep, so a hostile or broken peer can neither exhaust
// memory nor the stack. Every value it returns is at most `maxDepth` levels deep, which is what
// keeps copying, comparing, hashing and writing a parsed value (all recursive in nlohmann-json)
// within a bounded stack.
//
// Failures come back as a value, never as an exception: the caller tells the user or its own
// caller what went wrong.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>

namespace tabrune {

// The deepest nesting of lists and maps a document may have (the top-level list or map is 1).
inline constexpr int kJsonMaxDepth = 256;
// The largest text read, in bytes (64 MiB: a full menu or a day of orders is far below it).
inline constexpr std::size_t kJsonMaxBytes = std::size_t{64} << 20;

struct JsonLimits {
    int maxDepth = kJsonMaxDepth;
    std::size_t maxBytes = kJsonMaxBytes;
    // The most keys one map may have (reading stops at the first key over it). Reading costs
    // time linear in the text whatever the number of keys; a peer whose maps are small by
    // nature (a kitchen display's message) is held to a low number, so that what later looks
    // keys up in those maps stays cheap too.
    std::size_t maxKeys = static_cast<std::size_t>(-1);
};

struct JsonReadError {
    enum class Kind { tooLarge, tooDeep, malformed, outOfMemory, tooManyKeys };
    Kind kind = Kind::malformed;
    QString message;            // readable as it stands, e.g. "JSON nested deeper than 256 levels"
    std::size_t position = 0;   // the byte offset at which reading stopped
};

class [[nodiscard]] JsonReadResult {
public:
    // An empty result (futures need one) reads as an error.
    JsonReadResult() : v_(std::in_place_index<1>, JsonReadError{JsonReadError::Kind::malformed, QStringLiteral("No result"), 0}) {}
    JsonReadResult(nlohmann::ordered_json value) : v_(std::in_place_index<0>, std::move(value)) {}
    JsonReadResult(JsonReadError error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const nlohmann::ordered_json& value() const& { return std::get<0>(v_); }
    nlohmann::ordered_json& value() & { return std::get<0>(v_); }
    nlohmann::ordered_json&& value() && { return std::get<0>(std::move(v_)); }
    const nlohmann::ordered_json& operator*() const& { return value(); }
    const nlohmann::ordered_json* operator->() const { return &value(); }

    // The error; only meaningful when !ok().
    const JsonReadError& error() const { return std::get<1>(v_); }

private:
    std::variant<nlohmann::ordered_json, JsonReadError> v_;
};

// Reads one JSON document (UTF-8, nothing but blanks after it) within `limits`, in time linear
// in the text's length.
JsonReadResult readBoundedJson(std::string_view text, JsonLimits limits = {}) noexcept;
inline JsonReadResult readBoundedJson(const QByteArray& text, JsonLimits limits = {}) noexcept
{
    return readBoundedJson(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), limits);
}

}  // namespace tabrune
