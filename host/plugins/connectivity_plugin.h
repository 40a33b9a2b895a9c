#pragma once
// The connectivity plug-in: which kinds of connection the machine has ("wifi", "ethernet",
// "mobile", "other", or "none" alone), read from the network interfaces, and a change stream
// answered by "nextChange" once the reading differs from what the caller last saw.

#include <QStringList>

#include <functional>

namespace tabrune::host {

// Replaces how the current results are read (tests); null: the network interfaces.
void setConnectivityReader(std::function<QStringList()> reader);
// Reads now and answers waiting "nextChange" calls when the reading changed.
void pollConnectivityNow();

}  // namespace tabrune::host
