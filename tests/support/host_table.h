#pragma once
// A name service for tests that answers from a table, so nothing a test runs leaves loopback:
// the test entry puts an empty one in place for the whole run, and a test that needs names
// resolved puts its own in place for its scope (the one before it is back when it ends).

#include "core/network/host_lookup.h"

#include <QHash>
#include <QStringList>

namespace tabrune::test {

class HostTable final : public HostLookup {
public:
    HostTable() : previous_(&HostLookup::instance()) { HostLookup::setInstance(this); }
    ~HostTable() override { HostLookup::setInstance(previous_ == this ? nullptr : previous_); }
    HostTable(const HostTable&) = delete;
    HostTable& operator=(const HostTable&) = delete;

    // `name` resolves to `address` (an IPv4 or IPv6 text) from now on.
    void resolve(const QString& name, const QString& address) { table_[name] << QHostAddress(address); }
    // The names asked so far, in order.
    const QStringList& asked() const { return asked_; }

    QCoro::Task<QList<QHostAddress>> addresses(QString name) override
    {
        asked_ << name;
        co_return table_.value(name);
    }

private:
    HostLookup* previous_;
    QHash<QString, QList<QHostAddress>> table_;
    QStringList asked_;
};

}  // namespace tabrune::test
