#pragma once
// The dependency container: controllers, services and workers found or created by type.
//
// Registering a type that is already registered keeps the existing object and returns it,
// unless that object was marked for removal when its screen closed; then the new one replaces
// it. Permanent registrations live until `reset`; route-scoped ones are marked for removal by
// `closeRoute` and deleted then.

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace tabrune {

enum class Lifetime { Permanent, Route };

class Container {
public:
    static Container& instance();

    template <class T>
    T* put(std::unique_ptr<T> object, Lifetime lifetime = Lifetime::Permanent, const QString& route = {})
    {
        const auto key = std::type_index(typeid(T));
        if (auto* existing = live(key))
            return static_cast<T*>(existing->object.get());
        Entry entry;
        T* raw = object.get();
        entry.object = std::shared_ptr<void>(object.release(), [](void* p) { delete static_cast<T*>(p); });
        entry.lifetime = lifetime;
        entry.route = route;
        entries_[key] = std::move(entry);
        return raw;
    }

    // The registered object, or a new one from `make` registered now.
    template <class T>
    T* findOrPut(const std::function<std::unique_ptr<T>()>& make, Lifetime lifetime = Lifetime::Permanent,
                 const QString& route = {})
    {
        if (T* found = find<T>())
            return found;
        return put<T>(make(), lifetime, route);
    }

    template <class T>
    T* findOrCreate(Lifetime lifetime = Lifetime::Permanent, const QString& route = {})
    {
        if (T* found = find<T>())
            return found;
        return put<T>(std::make_unique<T>(), lifetime, route);
    }

    // Null when nothing (or only an object marked for removal) is registered.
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

    // The screen `route` closed: its route-scoped objects are marked, then deleted.
    void closeRoute(const QString& route);

    // Deletes everything (logout and tests).
    void reset();

private:
    struct Entry {
        std::shared_ptr<void> object;
        Lifetime lifetime = Lifetime::Permanent;
        QString route;
        bool markedForRemoval = false;
    };
    Entry* live(std::type_index key) const
    {
        auto it = entries_.find(key);
        if (it == entries_.end() || it->second.markedForRemoval)
            return nullptr;
        return const_cast<Entry*>(&it->second);
    }
    std::unordered_map<std::type_index, Entry> entries_;
};

}  // namespace tabrune
