/*
 * Keeps displayed messages in three parallel deques (value, compact text, byte size), where one
 * index means the same message. Adding measures the message, appends it, drops the oldest while a
 * bound is exceeded, and only then notifies listeners, so they see the list already trimmed.
 */
#include "features/till_sync/received_kds_orders.h"

#include <string>
#include <utility>
#include <vector>

namespace tabrune::kds {

namespace {

using Json = nlohmann::ordered_json;

// A standard string's own buffer, beyond the string object (short texts live inside it).
std::size_t textHeap(const std::string& s)
{
    // A capacity of 15 or less counts as 0; a capacity of 31 counts as 32, with the terminator.
    return s.capacity() > 15 ? s.capacity() + 1 : 0;
}

// What a value holds beyond its own object; depth is bounded by the reader that built it.
std::size_t heapOf(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        using Entries = std::vector<std::pair<const std::string, Json>>;
        const auto& entries = static_cast<const Entries&>(value.get_ref<const Json::object_t&>());
        std::size_t n = sizeof(Json::object_t) + entries.capacity() * sizeof(Entries::value_type);
        // Entry objects are already counted through the vector's capacity, so only what they hold
        // outside themselves is added; `jsonFootprint` adds the root's own object once.
        for (const auto& [key, item] : entries)
            n += textHeap(key) + heapOf(item);
        return n;
    }
    case Json::value_t::array: {
        const auto& list = value.get_ref<const Json::array_t&>();
        std::size_t n = sizeof(Json::array_t) + list.capacity() * sizeof(Json);
        for (const Json& item : list)
            n += heapOf(item);
        return n;
    }
    case Json::value_t::string: {
        const auto& text = value.get_ref<const Json::string_t&>();
        return sizeof(Json::string_t) + textHeap(text);
    }
    case Json::value_t::binary: return sizeof(Json::binary_t) + value.get_binary().capacity();
    default: return 0;
    }
}

}  // namespace

std::size_t jsonFootprint(const Json& value)
{
    return sizeof(Json) + heapOf(value);
}

void ReceivedKdsOrders::add(Json message, QByteArray compactText, Delivery delivery)
{
    if (compactText.isEmpty()) {
        // With `replace`, invalid UTF-8 becomes the replacement character; the default handler
        // would throw here.
        const std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
        compactText = QByteArray(text.data(), qsizetype(text.size()));
    }
    // Measured before the move below, which empties `message`.
    const std::size_t size = jsonFootprint(message) + std::size_t(compactText.size());
    orders_.push_back(std::move(message));
    texts_.push_back(compactText);
    sizes_.push_back(size);
    keptBytes_ += size;
    // Over either bound: the oldest go; the newest stays for the listeners below.
    while (orders_.size() > 1 && (orders_.size() > capacity_ || keptBytes_ > maxBytes_)) {
        // The size recorded at insertion is subtracted, so `keptBytes_` stays the exact sum of
        // `sizes_`.
        keptBytes_ -= sizes_.front();
        orders_.pop_front();
        texts_.pop_front();
        sizes_.pop_front();
    }
    if (delivery == Delivery::keepOnly)
        return;
    const Json& last = orders_.back();
    if (onOrderReceived)
        onOrderReceived(last);
    // Uses the local text, so the signal does not depend on the deques after the callback has run.
    emit received(QString::fromUtf8(compactText));
}

void ReceivedKdsOrders::clear()
{
    orders_.clear();
    texts_.clear();
    sizes_.clear();
    keptBytes_ = 0;
}

}  // namespace tabrune::kds
