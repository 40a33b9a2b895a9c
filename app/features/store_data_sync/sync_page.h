#pragma once
// The sync hub the drawer's "Sync Device" opens: one large button that starts a full sync on
// the sync screen. Two classes with the same content, `SyncPage` for tablets and
// `SyncMobilePage` for phones.

#include "features/store_data_sync/sync_services.h"

#include <QWidget>

#include <functional>

namespace tabrune {

class SyncHubPage : public QWidget {
    Q_OBJECT
protected:
    SyncHubPage(const QString& objectName, SyncServices services, QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;

private:
    void startFullSync();
    void layOut();

    SyncServices services_;
    QWidget* button_ = nullptr;
};

class SyncPage : public SyncHubPage {
    Q_OBJECT
public:
    explicit SyncPage(SyncServices services = {}, QWidget* parent = nullptr);
};

class SyncMobilePage : public SyncHubPage {
    Q_OBJECT
public:
    explicit SyncMobilePage(SyncServices services = {}, QWidget* parent = nullptr);
};

// Registers the hub pages by their class names, the sync screen for a full sync and the first
// sync after a device was bound; each screen they build receives `services`.
void registerSyncRoutes(SyncServices services);

}  // namespace tabrune
