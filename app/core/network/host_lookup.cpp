#include "core/network/host_lookup.h"

#include "core/reactive/next_emission.h"

#include <QHostInfo>
#include <QObject>

namespace tabrune {

namespace {

HostLookup* g_lookup = nullptr;

// Receives the system's answer on the screen thread; a look-up whose receiver goes is dropped.
class LookupAnswer : public QObject {
    Q_OBJECT
public:
    QList<QHostAddress> addresses;
    bool answered = false;
Q_SIGNALS:
    void arrived();
};

}  // namespace

QCoro::Task<QList<QHostAddress>> HostLookup::addresses(QString name)
{
    LookupAnswer answer;
    QHostInfo::lookupHost(name, &answer, [&answer](const QHostInfo& info) {
        if (info.error() == QHostInfo::NoError)
            answer.addresses = info.addresses();
        answer.answered = true;
        Q_EMIT answer.arrived();
    });
    if (!answer.answered)
        co_await nextEmission(&answer, &LookupAnswer::arrived);
    co_return answer.addresses;
}

HostLookup& HostLookup::instance()
{
    static HostLookup system;
    return g_lookup ? *g_lookup : system;
}

void HostLookup::setInstance(HostLookup* lookup) { g_lookup = lookup; }

}  // namespace tabrune

#include "host_lookup.moc"
