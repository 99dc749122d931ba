// Opening a connection to the team archive with the checked settings, plus
// what an unattended program needs and the operator did not write: a bound
// on how long a connect may take, keepalives so that a server gone silent
// mid-upload is noticed, and UTF-8 for the operator and computer names.
#pragma once

#include "team/pg.h"
#include "team/team_settings.h"

#include <atomic>

namespace team {

// The connection, ready. Throws TeamError (Unreachable) with libpq's reason
// when it cannot be made, and as soon as `stop` becomes true (checked every
// 100 ms) while it is being made.
Connection Connect(const TeamSettings& settings, const std::atomic<bool>* stop = nullptr);

} // namespace team
