#pragma once

// The system's reason of a logged failure, kept for the alert that reports it. The failure
// happens far below the alert (a write deep in a document's save, an export's worker), where
// only its status code comes back up; its errno, logged with it, is kept per thread so that the
// alert can say the reason in words. Defined with the status lines, in ZKLog.cpp.

// The errno of the calling thread's last ZKLogErrorWithErrno that had one, whether or not a line
// was delivered (muted, or no procedure); 0 when there was none since it was last set.
int ZKLogLastErrno();
// Sets it: to 0 before an operation whose failure's reason is wanted, or to a worker thread's
// reason on the thread that reports the worker's failure.
void ZKLogSetLastErrno(int err);
