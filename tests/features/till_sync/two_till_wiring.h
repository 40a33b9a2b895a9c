#pragma once
// Two tills of one restaurant in one process: till A's sync services registered in the container
// (as the till has them) with its LAN server on loopback, and till B's sync services, each over
// its own order store. Fixtures inherit it, so the tests name the parts directly.

#include "core/di/container.h"
#include "features/till_sync/pos_receiver.h"
#include "features/till_sync/till_discovery.h"
#include "features/till_sync/till_sync_service.h"

#include <QHostAddress>

#include <gtest/gtest.h>

#include <memory>

namespace tabrune::test {

struct TwoTillWiring {
    std::unique_ptr<LinkedDiscovery> linkedDiscovery;
    till_sync::TillDiscoveryService* discovery = nullptr;
    till_sync::TillSyncInbox* inboxA = nullptr;
    till_sync::TillSyncService* serviceA = nullptr;
    std::unique_ptr<till_sync::PosReceiver> receiverA;
    std::unique_ptr<till_sync::TillSyncInbox> inboxB;
    std::unique_ptr<till_sync::TillSyncService> serviceB;
    till_sync::NearbyTill tillA;

    void wireTills(till_sync::TillOrderStore& storeA, till_sync::TillOrderStore& storeB)
    {
        resetContainer();
        linkedDiscovery = std::make_unique<LinkedDiscovery>(loopbackDiscoveryInputs());
        discovery = &linkedDiscovery->service;
        inboxA = Container::instance().put(std::make_unique<till_sync::TillSyncInbox>(storeA));
        serviceA = Container::instance().put(std::make_unique<till_sync::TillSyncService>(storeA, *inboxA, discovery));
        startA();
        tillA.ip = QStringLiteral("127.0.0.1");
        tillA.port = receiverA->tillPort();
        tillA.deviceId = QStringLiteral("till-A");
        tillA.name = QStringLiteral("Front Counter");
        inboxB = std::make_unique<till_sync::TillSyncInbox>(storeB);
        serviceB = std::make_unique<till_sync::TillSyncService>(storeB, *inboxB, discovery);
    }
    // Starts till A's LAN server (again) on `port`, or on a free one.
    void startA(quint16 port = 0)
    {
        receiverA = std::make_unique<till_sync::PosReceiver>(discovery);
        receiverA->tills = serviceA;  // as the LAN's start hands it its sync service
        ASSERT_TRUE(receiverA->startServer(QHostAddress::LocalHost, 0, port));
    }
};

}  // namespace tabrune::test
