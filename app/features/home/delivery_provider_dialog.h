#pragma once
// The choice of an outside delivery platform before a platform order starts: the providers
// stored on the till, each usable only when its menu has at least one item the till knows,
// then (when the provider takes several) the order type. Tapping outside keeps the dialog
// open; the close icon answers nothing. Nothing here calls the network.

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tabrune {

class DialogRoute;

struct DeliveryProviderChoice {
    QString uuid;
    QString title;
    QString orderType;  // one entry of the provider's availabilityList, as stored
    bool operator==(const DeliveryProviderChoice&) const = default;
};

// The dialog's content: the provider list, or the order types of the chosen provider.
class DeliveryProviderDialogBody : public QWidget {
    Q_OBJECT
public:
    explicit DeliveryProviderDialogBody(QList<QVariantMap> rows, QWidget* parent = nullptr);

    // Reads how many known items each provider's menu has, then shows the list.
    QCoro::Task<> loadCounts();
    // Counts given directly (previews).
    void setCounts(QMap<QString, qint64> counts);

    bool loading() const { return loading_; }
    bool isUsable(const QVariantMap& row) const;
    const std::optional<QVariantMap>& selected() const { return selected_; }
    void setRoute(DialogRoute* route) { route_ = route; }

    void onProviderTap(const QVariantMap& row);
    void onDisabledProviderTap(const QVariantMap& row);
    void onOrderTypeTap(const QString& orderType);
    void back();

private:
    void rebuild();
    void refit();
    void answer(const DeliveryProviderChoice& choice);

    QList<QVariantMap> rows_;
    QMap<QString, qint64> counts_;
    std::optional<QVariantMap> selected_;
    bool loading_ = true;
    QPointer<DialogRoute> route_;
    QVBoxLayout* layout_ = nullptr;
};

class DeliveryProviderDialog {
public:
    // Opens the dialog over `context`; none when closed by its icon or when there is no
    // provider (then the toast "No delivery provider is set up for this restaurant.").
    static QCoro::Task<std::optional<DeliveryProviderChoice>> show(QWidget* context, QList<QVariantMap> rows);
    // Opens it without waiting (previews, tests); null when there are no rows.
    static DialogRoute* open(QWidget* context, const QList<QVariantMap>& rows, bool loadCounts = true);

    // The provider's order types from its "availabilityList" (a JSON array of texts); empty
    // texts dropped; anything unreadable gives none.
    static QStringList orderTypesFor(const QVariantMap& row);
    // "Dine In", "Delivery", else "Take Away".
    static QString orderTypeLabel(const QString& orderType);
    // "No menu is assigned to <title>." / "... to this delivery provider."
    static QString noMenuMessage(const QString& title);
    static std::optional<DeliveryProviderChoice> choiceFrom(const std::optional<QVariant>& result);
};

}  // namespace tabrune
