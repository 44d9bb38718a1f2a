#pragma once

// Whether a replacement's bytes are written through to the disk before it is put in place. Without,
// the replacement still takes the old file's place in one step, but a power loss soon after may
// leave an empty or partial file there: for what can be made again (exported pictures), never
// for a document.
enum class ZKFileReplaceSync { kWriteThrough, kNoWriteThrough };
