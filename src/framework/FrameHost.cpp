/*
 * Holds the one registered frame as a plain pointer that is never deleted here.
 */
#include "framework/FrameHost.h"

namespace {
TFrameHost* g_frameHost = nullptr;
}

TFrameHost* FrameHost()
{
    return g_frameHost;
}

void SetFrameHost(TFrameHost* host)
{
    g_frameHost = host;
}
