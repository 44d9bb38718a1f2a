#pragma once

#include <memory>

class JCIdlingClient;

// A widget idle client that counts its calls. It is compiled apart from the benchmark, so that
// neither the centre's pass nor the plain loop beside it sees which idlingCallback a client
// pointer reaches: both make real virtual calls, none devirtualised or inlined.
std::unique_ptr<JCIdlingClient> MakeCountingIdleClient();
// How many times the client (made by MakeCountingIdleClient) was called.
long CountedIdleCalls(const JCIdlingClient& client);
