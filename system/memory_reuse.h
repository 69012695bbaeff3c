// The allocator's policy for programs that run many files one after another.
#pragma once

namespace tersanova {

// Asks the allocator to keep memory that one file's texts freed for the next file's, instead of
// handing it back to the system and faulting it in again: texts up to 32 MB come from the heap,
// which is not trimmed below 128 MB. Call it once at start.
void ReuseFreedMemory();

}  // namespace tersanova
