#pragma once

// Whether a symbolic link at a file's path is followed to what it leads to, or taken as the entry
// it is. A file that only the user's own settings name is never followed: a link there, planted
// or left by a tool, must not make a read or a replacement act on whatever it leads to.
enum class ZKFileLinks { kFollow, kNeverFollow };
