#pragma once
// Renewal of a refused sign-in token: one renewal at a time, whose outcome every call refused
// meanwhile shares. The container owns it (permanent registration), so a reset of the
// container starts afresh; a renewal under way still answers its waiters.

#include "core/network/shared_flight.h"

#include <QCoro/QCoroTask>

namespace tabrune {

class TokenRenewal {
public:
    // The renewal through the container's instance.
    static QCoro::Task<bool> renewShared();

    // Joins the renewal in flight, or starts one: posts the refresh token, stores the new
    // token (and refresh token, when one comes). True when a new token is stored.
    QCoro::Task<bool> renew();

private:
    static QCoro::Task<bool> renewOnce();

    SharedFlight<bool> flight_;
};

}  // namespace tabrune
