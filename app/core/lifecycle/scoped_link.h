#pragma once
// A link between a process-wide service of a lower layer and what it asks of the layers above
// it: an object the start builds with those callbacks (`T`, a struct of them) and owns for the
// life of the process. While a link lives, the service uses the newest live link of its type;
// a test builds its own link in its scope and the one before it is in use again when it ends.
// There is no slot to fill: what a service asks of the till comes with the link when it is built.

#include <utility>

namespace tabrune {

template <class T>
class ScopedLink {
public:
    explicit ScopedLink(T value) : value_(std::move(value)), previous_(newest()) { newest() = this; }
    ~ScopedLink()
    {
        // Links end in the reverse order of their making; one that ends out of turn is unlinked.
        if (newest() == this) {
            newest() = previous_;
            return;
        }
        for (ScopedLink* link = newest(); link; link = link->previous_)
            if (link->previous_ == this) {
                link->previous_ = previous_;
                break;
            }
    }
    ScopedLink(const ScopedLink&) = delete;
    ScopedLink& operator=(const ScopedLink&) = delete;

    const T& value() const { return value_; }

    // The callbacks of the newest live link, or an empty `T` (every callback unset).
    static const T& current()
    {
        static const T none{};
        return newest() ? newest()->value_ : none;
    }

private:
    static ScopedLink*& newest()
    {
        static ScopedLink* link = nullptr;
        return link;
    }

    T value_;
    ScopedLink* previous_;
};

}  // namespace tabrune
