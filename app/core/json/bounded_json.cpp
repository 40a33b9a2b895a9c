#include "core/json/bounded_json.h"

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tabrune {

namespace {

using Json = nlohmann::ordered_json;

// Builds the document from the parser's events, counting the nesting: the parser itself keeps
// its state on the heap, so refusing the first level too deep is all it takes to bound the stack.
//
// nlohmann's own builder adds each key of an ordered map by searching the keys before it, which
// makes an object of n keys cost n²/2 comparisons (a flat object of 131,000 keys, 1 MiB of
// text, took minutes). Here a map's keys are searched one by one only while it is small; from
// `kIndexFrom` keys on, a hash index over the keys already read answers instead, so reading
// costs time linear in the text while the keys keep their order. A key seen twice keeps its
// first place and takes the later value, as nlohmann's builder does.
class BoundedSax {
public:
    BoundedSax(Json& root, const JsonLimits& limits) : root_(root), maxDepth_(limits.maxDepth), maxKeys_(limits.maxKeys) {}

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(Json::number_integer_t v) { return put(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return put(v); }
    bool string(Json::string_t& v) { return put(std::move(v)); }
    bool binary(Json::binary_t& v) { return put(std::move(v)); }
    bool key(Json::string_t& k)
    {
        Open& open = stack_.back();
        Entries& entries = *open.entries;
        if (open.index) {
            if (const auto hit = open.index->find(std::string_view(k)); hit != open.index->end()) {
                element_ = &entries[*hit].second;
                return true;
            }
        } else {
            for (auto& entry : entries)
                if (entry.first == k) {
                    element_ = &entry.second;
                    return true;
                }
        }
        if (entries.size() >= maxKeys_) {
            tooManyKeys_ = true;
            return false;
        }
        entries.emplace_back(std::move(k), nullptr);
        element_ = &entries.back().second;
        if (open.index) {
            open.index->insert(entries.size() - 1);
        } else if (entries.size() >= kIndexFrom) {
            open.index = std::make_unique<KeyIndex>(entries.size() * 2, KeyHash{&entries}, KeyEqual{&entries});
            for (std::size_t i = 0; i < entries.size(); ++i)
                open.index->insert(i);
        }
        return true;
    }
    bool start_object(std::size_t)
    {
        if (!enter())
            return false;
        Json* object = place(Json::value_t::object);
        stack_.push_back(Open{object, &static_cast<Entries&>(object->get_ref<Json::object_t&>()), nullptr});
        return true;
    }
    bool start_array(std::size_t)
    {
        if (!enter())
            return false;
        stack_.push_back(Open{place(Json::value_t::array), nullptr, nullptr});
        return true;
    }
    bool end_object() { return leave(); }
    bool end_array() { return leave(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& e)
    {
        malformed_ = true;
        position_ = position;
        message_ = QString::fromUtf8(e.what());
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    bool tooManyKeys() const { return tooManyKeys_; }
    bool malformed() const { return malformed_; }
    std::size_t position() const { return position_; }
    const QString& message() const { return message_; }

private:
    // An ordered map is a vector of pairs underneath; its entries are appended to directly.
    using Entries = std::vector<std::pair<const std::string, Json>>;
    static constexpr std::size_t kIndexFrom = 16;

    // The index holds positions in the map's entries and is searched by key text.
    struct KeyHash {
        using is_transparent = void;
        const Entries* entries;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
        std::size_t operator()(std::size_t at) const { return (*this)(std::string_view((*entries)[at].first)); }
    };
    struct KeyEqual {
        using is_transparent = void;
        const Entries* entries;
        std::string_view text(std::string_view key) const { return key; }
        std::string_view text(std::size_t at) const { return (*entries)[at].first; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            return text(a) == text(b);
        }
    };
    using KeyIndex = std::unordered_set<std::size_t, KeyHash, KeyEqual>;

    struct Open {
        Json* value;
        Entries* entries;  // null for a list
        std::unique_ptr<KeyIndex> index;
    };

    // Where the next value goes: the root, the end of the open list, or the open map's last key.
    // A list or map stays at its place while it is open (nothing is added beside it meanwhile).
    template <class V>
    Json* place(V&& v)
    {
        if (stack_.empty()) {
            root_ = Json(std::forward<V>(v));
            return &root_;
        }
        Open& open = stack_.back();
        if (!open.entries) {
            auto& list = open.value->get_ref<Json::array_t&>();
            list.emplace_back(std::forward<V>(v));
            return &list.back();
        }
        *element_ = Json(std::forward<V>(v));
        return element_;
    }
    template <class V>
    bool put(V&& v)
    {
        place(std::forward<V>(v));
        return true;
    }
    bool enter()
    {
        if (++depth_ > maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }
    bool leave()
    {
        --depth_;
        stack_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Open> stack_;
    Json* element_ = nullptr;
    int maxDepth_;
    std::size_t maxKeys_;
    int depth_ = 0;
    bool tooDeep_ = false;
    bool tooManyKeys_ = false;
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
        BoundedSax sax(root, limits);
        // The reading position when the gate stops the parse is not reported by the parser;
        // the depth error names the limit instead.
        const bool read = Json::sax_parse(text.begin(), text.end(), &sax);
        if (sax.tooDeep())
            return JsonReadError{JsonReadError::Kind::tooDeep,
                                 QStringLiteral("JSON nested deeper than %1 levels").arg(limits.maxDepth), 0};
        if (sax.tooManyKeys())
            return JsonReadError{JsonReadError::Kind::tooManyKeys,
                                 QStringLiteral("JSON map with more than %1 keys").arg(limits.maxKeys), 0};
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
