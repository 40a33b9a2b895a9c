#pragma once
// The road through the master till. A slave till of a store sends its back-office calls
// through the master; the master-till role provides the real relay. Until it is installed,
// NoMasterRelay answers that no call belongs to a master and none is relayed.

#include "core/network/http_exchange.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tabrune {

struct RelayAnswer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

struct RelayOutcome {
    std::optional<RelayAnswer> answer;  // the answer the master carried, if any
    bool directAllowed = true;          // without an answer: may the caller call directly
};

class MasterRelayPort {
public:
    virtual ~MasterRelayPort() = default;
    // The call belongs to the master (this till is a slave whose master answers and the
    // address is relayable).
    virtual bool mustUseMaster(const QString& url) const = 0;
    // It belongs to the master and the master reports itself online.
    virtual bool wouldRelay(const QString& url) const = 0;
    virtual QCoro::Task<RelayOutcome> tryRelay(QString method, QString url, HeaderList headers, QByteArray body) = 0;
    // This till is a slave whose master answers (whether or not the master can carry calls).
    virtual bool reachesMaster() const { return false; }
};

class NoMasterRelay final : public MasterRelayPort {
public:
    bool mustUseMaster(const QString&) const override { return false; }
    bool wouldRelay(const QString&) const override { return false; }
    QCoro::Task<RelayOutcome> tryRelay(QString, QString, HeaderList, QByteArray) override { co_return RelayOutcome{}; }
};

}  // namespace tabrune
