#pragma once

#include "kernel/threads/ZKThread.h"

// Base of an object that is a worker: its embedded ZKThread calls ThreadCallback() over and over.
// A subclass stops the thread in its own destructor (Thread().Stop()), while the members the
// callback uses still exist.
class ZKThreadClient {
public:
    // The embedded thread is not started; cpuUsage is clamped as ZKThread does.
    explicit ZKThreadClient(double cpuUsage);
    // Expects the worker stopped. One still running is reported as a fault and stopped as a last
    // resort, which is safe only while the worker is paused: the subclass is already gone.
    virtual ~ZKThreadClient();
    ZKThreadClient(const ZKThreadClient&) = delete;
    ZKThreadClient& operator=(const ZKThreadClient&) = delete;

    // One bounded piece of work, run on the worker thread.
    virtual void ThreadCallback() = 0;

    // The embedded thread, whose client is this object.
    ZKThread& Thread() { return fThread; }
    const ZKThread& Thread() const { return fThread; }

private:
    ZKThread fThread;
};
