#pragma once
// The dependency container: controllers, services and workers found or created by type.
//
// Registering a type that is already registered keeps the existing object and returns it.
// Registrations live until `reset`.

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace tabrune {

class Container {
public:
    static Container& instance();

    template <class T>
    T* put(std::unique_ptr<T> object)
    {
        const auto key = std::type_index(typeid(T));
        if (auto* existing = live(key))
            return static_cast<T*>(existing->object.get());
        Entry entry;
        T* raw = object.get();
        entry.object = std::shared_ptr<void>(object.release(), [](void* p) { delete static_cast<T*>(p); });
        entries_[key] = std::move(entry);
        return raw;
    }

    // The registered object, or a new one from `make` registered now.
    template <class T>
    T* findOrPut(const std::function<std::unique_ptr<T>()>& make)
    {
        if (T* found = find<T>())
            return found;
        return put<T>(make());
    }

    template <class T>
    T* findOrCreate()
    {
        if (T* found = find<T>())
            return found;
        return put<T>(std::make_unique<T>());
    }

    // Null when nothing is registered.
    template <class T>
    T* find() const
    {
        auto* e = live(std::type_index(typeid(T)));
        return e ? static_cast<T*>(e->object.get()) : nullptr;
    }

    template <class T>
    bool isRegistered() const { return find<T>() != nullptr; }

    template <class T>
    void remove() { entries_.erase(std::type_index(typeid(T))); }

    // Deletes everything (logout and tests).
    void reset();

private:
    struct Entry {
        std::shared_ptr<void> object;
    };
    Entry* live(std::type_index key) const
    {
        auto it = entries_.find(key);
        if (it == entries_.end())
            return nullptr;
        return const_cast<Entry*>(&it->second);
    }
    std::unordered_map<std::type_index, Entry> entries_;
};

}  // namespace tabrune
