#pragma once

// Status codes of the document engine.

// An application property that does not exist.
inline constexpr int kWKErrNoAppProperty = -570;
