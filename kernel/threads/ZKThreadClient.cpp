/*
 * Binds a worker to the object whose callback it runs, and joins a leftover worker at destruction.
 */
#include "kernel/threads/ZKThreadClient.h"

#include "kernel/system/ZKLog.h"

ZKThreadClient::ZKThreadClient(double cpuUsage) : fThread(this, cpuUsage) {}

ZKThreadClient::~ZKThreadClient() {
    ZKAssert(__FILE__, __func__, __LINE__, !fThread.IsRunning(),
             "a thread client is destroyed with its worker running");
    fThread.Stop();
}
