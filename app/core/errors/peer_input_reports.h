#pragma once
// Input from a peer on the LAN (a kitchen display or another till) that the till cannot read is
// the peer's fault, not the till's: it is reported as recoverable, once per peer address and
// kind of fault, so a peer that keeps sending it cannot fill the report file. Anything the till
// itself gets wrong is still reported through `AppErrors::report` every time.

#include <QString>

namespace tabrune {

class PeerInputReports {
public:
    // Reports `error` under `source` unless this peer's fault of this kind (under this source)
    // was reported already; true when it was reported now.
    static bool report(const QString& peer, const QString& kind, const QString& error, const QString& source);

    // How many peer and kind pairs are remembered; past it the memory starts again (the report
    // file's own cap still holds).
    static constexpr int kMaxRemembered = 4096;

    // Tests: every pair is reported again.
    static void forgetForTests();
};

}  // namespace tabrune
