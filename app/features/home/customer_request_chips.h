#pragma once
// The chip strip of one table's pending customer requests, drawn under the table's number on the
// till layout: one chip per request type (the first request of each type, in order), each with
// its icon and, when every label fits the strip, its label.

#include "features/tables/customer_request_service.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace tabrune::home {

class CustomerRequestChips {
public:
    struct ChipStyle {
        QString icon;  // the icon's asset name
        QString label;
        QColor background;
        QColor foreground;
    };

    CustomerRequestChips(const QList<CustomerRequest>& requests, QList<CustomerRequestType> types);

    // The look of one request's chip; its label comes from the request types when they name it.
    static ChipStyle styleOf(const CustomerRequest& request, const QList<CustomerRequestType>& types);
    // The requests that give a chip: the first of each type.
    const QList<CustomerRequest>& shown() const { return shown_; }
    // Whether the labels fit `width`: 4 between chips, and per chip its label at 14 px, weight
    // 600, plus 27 plus 8.
    bool labelsFit(double width) const;
    // Draws the chips centred in `strip` (24 high), shrunk to fit when still too wide.
    void paint(QPainter& painter, const QRectF& strip) const;

    static QFont labelFont();
    static constexpr double kHeight = 24;

private:
    QList<CustomerRequest> shown_;
    QList<CustomerRequestType> types_;
};

// The icon of a request type: by its icon name, else by its key (cleaning, voice, else a bell).
QString requestIconOf(const QString& iconName, const QString& key);

}  // namespace tabrune::home
