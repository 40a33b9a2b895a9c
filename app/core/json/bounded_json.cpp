#include "core/json/bounded_json.h"

#include <new>

namespace tabrune {

namespace {

using Json = nlohmann::ordered_json;

// nlohmann's own DOM builder behind a gate that counts the nesting: the parser itself keeps its
// state on the heap, so refusing the first level too deep is all it takes to bound the stack.
class BoundedSax {
public:
    BoundedSax(Json& root, int maxDepth) : inner_(root, false), maxDepth_(maxDepth) {}

    bool null() { return inner_.null(); }
    bool boolean(bool v) { return inner_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return inner_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return inner_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& text) { return inner_.number_float(v, text); }
    bool string(Json::string_t& v) { return inner_.string(v); }
    bool binary(Json::binary_t& v) { return inner_.binary(v); }
    bool key(Json::string_t& v) { return inner_.key(v); }
    bool start_object(std::size_t size) { return enter() && inner_.start_object(size); }
    bool start_array(std::size_t size) { return enter() && inner_.start_array(size); }
    bool end_object()
    {
        --depth_;
        return inner_.end_object();
    }
    bool end_array()
    {
        --depth_;
        return inner_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& e)
    {
        malformed_ = true;
        position_ = position;
        message_ = QString::fromUtf8(e.what());
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    bool malformed() const { return malformed_; }
    std::size_t position() const { return position_; }
    const QString& message() const { return message_; }

private:
    bool enter()
    {
        if (++depth_ > maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> inner_;
    int maxDepth_;
    int depth_ = 0;
    bool tooDeep_ = false;
    bool malformed_ = false;
    std::size_t position_ = 0;
    QString message_;
};

}  // namespace

JsonReadResult readBoundedJson(std::string_view text, JsonLimits limits) noexcept
{
    try {
        if (text.size() > limits.maxBytes)
            return JsonReadError{JsonReadError::Kind::tooLarge,
                                 QStringLiteral("JSON text of %1 bytes is larger than the limit of %2 bytes")
                                     .arg(text.size())
                                     .arg(limits.maxBytes),
                                 0};
        Json root;
        BoundedSax sax(root, limits.maxDepth);
        // The reading position when the gate stops the parse is not reported by the parser;
        // the depth error names the limit instead.
        const bool read = Json::sax_parse(text.begin(), text.end(), &sax);
        if (sax.tooDeep())
            return JsonReadError{JsonReadError::Kind::tooDeep,
                                 QStringLiteral("JSON nested deeper than %1 levels").arg(limits.maxDepth), 0};
        if (!read || sax.malformed())
            return JsonReadError{JsonReadError::Kind::malformed,
                                 sax.message().isEmpty() ? QStringLiteral("Malformed JSON")
                                                         : QStringLiteral("Malformed JSON: %1").arg(sax.message()),
                                 sax.position()};
        return JsonReadResult(std::move(root));
    } catch (const std::bad_alloc&) {
        try {
            return JsonReadError{JsonReadError::Kind::outOfMemory, QStringLiteral("Not enough memory to read the JSON text"), 0};
        } catch (...) {
        }
    } catch (const std::exception& e) {
        try {
            return JsonReadError{JsonReadError::Kind::malformed,
                                 QStringLiteral("Malformed JSON: %1").arg(QString::fromUtf8(e.what())), 0};
        } catch (...) {
        }
    } catch (...) {
    }
    // Only when not even the error could be built: still a value, with no message text.
    return JsonReadError{};
}

}  // namespace tabrune
