#pragma once
// Merging two open orders from the home screen: lines of one order (the source) move whole into
// another (the target). Only post-paid dine-in, takeaway and delivery orders that have taken no
// payment and do not come from an outside delivery platform take part, as source and target.
//
// "Merge Order" shows the source's live lines on the left ("All  →" and a tap per line stage
// them) and the candidate orders as chips on the right with the chosen target's own lines and
// the staged ones (a tap unstages). "Submit" closes it and runs the merge: the chosen lines move
// in one transaction (all or nothing), then the update kitchen tickets of both orders, the
// kitchen displays' update of a source that lost placed lines, the upload of the target, and
// the source is removed when it was emptied (cancelled through the order deletion when it had
// placed lines) or uploaded otherwise; the home lists are read again.

#include "domain/entities/venue/restaurent_detail_model.h"
#include "features/tables/table_controller.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;
class QHBoxLayout;

namespace tabrune {

class DialogRoute;
class MenuListController;
using records::venue::RestaurentDetailModel;

// What a finished merge did.
struct MergeResult {
    bool merged = false;
    bool sourceRemoved = false;
    QString message;  // the toast shown ("Order merged successfully", a refusal...)
};

// The dialog's content: the source's lines, the candidates and what is staged.
class MergeOrderBody : public QWidget {
    Q_OBJECT
public:
    struct Candidate {
        OrderRow order;
        QList<QVariantMap> lines;
    };
    MergeOrderBody(OrderRow source, QList<QVariantMap> sourceLines, QList<Candidate> candidates, QSize screen,
                   QWidget* parent = nullptr);

    // Keys of the source lines (local id, else item id) in line order / in staging order.
    QStringList lineKeys() const;
    const QStringList& staged() const { return staged_; }
    const QString& selectedTarget() const { return target_; }
    void stage(const QString& key);
    void stageAll();
    void unstage(const QString& key);
    void selectTarget(const QString& orderId);
    // The staged source lines in staging order.
    QList<QVariantMap> stagedLines() const;

    static QString lineKey(const QVariantMap& line);

private:
    void rebuild();
    void fitText(QAbstractButton* button, const QString& full) const;

    int lineWidth_ = 200;
    OrderRow source_;
    QList<QVariantMap> sourceLines_;
    QList<Candidate> candidates_;
    QSize screen_;
    QStringList staged_;
    QString target_;
    QVBoxLayout* left_ = nullptr;
    QVBoxLayout* right_ = nullptr;
};

class MergeOrderDialog {
public:
    // A non-blank "deliveryProvider".
    static bool isThirdPartyOrder(const OrderRow& order);
    // Post-paid for its order type (dine-in, takeaway, delivery), not of a platform, not paid.
    static bool canMergeOrder(const OrderRow& order, const RestaurentDetailModel& store, bool paid);
    // "orderId1", else "sno", else empty.
    static QString orderLabel(const OrderRow& order);

    // Reads what the dialog needs and opens it over `context` (or shows why not).
    static QCoro::Task<> show(QWidget* context, OrderRow source, MenuListController& menu, TableController& tables);
    // Opens the dialog with what was read; the route (previews, tests).
    static DialogRoute* open(QWidget* context, OrderRow source, QList<QVariantMap> sourceLines,
                             QList<MergeOrderBody::Candidate> candidates, MenuListController& menu, TableController& tables);
    // The merge itself, under a progress overlay over `context`.
    static QCoro::Task<MergeResult> applyMerge(QWidget* context, QList<QVariantMap> stagedLines, QString sourceId,
                                               QString targetId, MenuListController& menu, TableController& tables);
};

}  // namespace tabrune
