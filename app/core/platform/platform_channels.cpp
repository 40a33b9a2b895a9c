/*
 * Keeps the table of channel handlers and turns their callback replies into awaitable calls.
 * Plug-ins register through a Registrar, and invoke looks a handler up by channel and files the
 * call as pending if no answer has come by the time the handler returns. Removing a channel or
 * clearing the table ends those pending calls with an error. The tables have no lock, so they rely
 * on everything running on one thread.
 */
#include "core/platform/platform_channels.h"
#include "core/reactive/next_emission.h"

#include <QObject>
#include <QPointer>

namespace tabrune {

// Forwards to the owner's single table, so channels are not kept apart by plug-in: a second
// registration of a channel replaces the first.
class PlatformChannels::Registrar final : public engine::PluginRegistrar {
public:
    Registrar(PlatformChannels& owner, QString name) : owner_(owner), name_(std::move(name)) {}
    QString pluginName() const override { return name_; }
    void setMethodHandler(const QString& channel, engine::MethodHandler handler) override
    {
        owner_.setMethodHandler(channel, std::move(handler));
    }

private:
    PlatformChannels& owner_;
    QString name_;
};

PlatformChannels& PlatformChannels::instance()
{
    static PlatformChannels channels;
    return channels;
}

engine::PluginRegistrar* PlatformChannels::registrarForPlugin(const QString& pluginName)
{
    auto& slot = registrars_[pluginName];
    if (!slot) {
        slot = std::make_shared<Registrar>(*this, pluginName);
        order_.append(pluginName);
    }
    // The registry keeps ownership; the pointer is good until clear() empties the table.
    return slot.get();
}

void PlatformChannels::setMethodHandler(const QString& channel, engine::MethodHandler handler)
{
    // Swapping one handler for another leaves waiting calls alone, since the old handler may still
    // answer through the callback it was given.
    if (handler)
        handlers_.insert(channel, std::move(handler));
    else
        removeMethodHandler(channel);
}

void PlatformChannels::removeMethodHandler(const QString& channel)
{
    // Removed before the calls end, so a caller that tries again after ChannelClosed gets
    // NotImplemented.
    handlers_.remove(channel);
    endPending(channel);
}

namespace {
// Bridges a handler's reply callback to an awaitable signal.
class PendingReply : public QObject {
    Q_OBJECT
public:
    engine::ChannelReply reply;
    // Lets invoke tell an answer given inside the handler from one still to come.
    bool done = false;
    void finish(engine::ChannelReply r)
    {
        if (done)
            return;  // a handler answers once; later answers are ignored
        done = true;
        reply = std::move(r);
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();
};
}  // namespace

void PlatformChannels::endPending(const QString& channel)
{
    // Taken out first: a call that ends here resumes its caller, which may call again.
    std::vector<std::shared_ptr<QObject>> ending;
    std::erase_if(pending_, [&](const auto& entry) {
        if (!channel.isEmpty() && entry.first != channel)
            return false;
        // The lock keeps the bridge alive until the loop below reaches it; an expired entry
        // belongs to a call already over and is just dropped.
        if (auto p = entry.second.lock())
            ending.push_back(std::move(p));
        return true;
    });
    // The cast holds because invoke is the one place that fills pending_, always with a
    // PendingReply.
    for (const auto& p : ending)
        static_cast<PendingReply*>(p.get())->finish(engine::ChannelReply::error(QString::fromLatin1(kChannelClosed),
                                              QStringLiteral("The channel's handler went away before it answered")));
}

QCoro::Task<engine::ChannelReply> PlatformChannels::invoke(QString channel, QString method, QVariant arguments)
{
    const auto it = handlers_.constFind(channel);
    if (it == handlers_.constEnd())
        co_return engine::ChannelReply::notImplemented();
    auto handler = it.value();  // copy: the table may change while we wait
    auto pending = std::make_shared<PendingReply>();
    // The handler may keep the reply callback longer than the call lives; the pointer then reads
    // null and the late answer is dropped.
    QPointer<PendingReply> weak(pending.get());
    handler(method, arguments, [weak](engine::ChannelReply r) {
        if (weak)
            weak->finish(std::move(r));
    });
    // After an immediate answer the signal has already fired, and waiting for it would never end.
    if (!pending->done) {
        // Finished calls leave expired entries behind; each call that has to wait sweeps them out.
        std::erase_if(pending_, [](const auto& entry) { return entry.second.expired(); });
        pending_.emplace_back(channel, pending);
        co_await nextEmission(pending.get(), &PendingReply::finished);
    }
    co_return pending->reply;
}

void PlatformChannels::clear()
{
    registrars_.clear();
    order_.clear();
    handlers_.clear();
    // The empty name matches every channel.
    endPending({});
}

}  // namespace tabrune

#include "platform_channels.moc"
