#pragma once
// The sync hub the drawer's "Sync Device" opens: one large button that starts a full sync on
// the sync screen. Two classes with the same content, `SyncPage` for tablets and
// `SyncMobilePage` for phones.

#include <QWidget>

#include <functional>

namespace tabrune {

class SyncHubPage : public QWidget {
    Q_OBJECT
public:
    // The top bar's menu button: opens the navigation drawer once one is installed.
    static inline std::function<void(QWidget* page)> openDrawer;

protected:
    explicit SyncHubPage(const QString& objectName, QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;

private:
    void startFullSync();
    void layOut();

    QWidget* button_ = nullptr;
};

class SyncPage : public SyncHubPage {
    Q_OBJECT
public:
    explicit SyncPage(QWidget* parent = nullptr);
};

class SyncMobilePage : public SyncHubPage {
    Q_OBJECT
public:
    explicit SyncMobilePage(QWidget* parent = nullptr);
};

// Registers the hub pages by their class names, the sync screen for a full sync and the first
// sync after a device was bound.
void registerSyncRoutes();

}  // namespace tabrune
