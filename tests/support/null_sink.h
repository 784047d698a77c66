// A level data sink that ignores every call: what an import costs by itself,
// and a base for sinks that look at only a few calls.
#ifndef TOLVAREN_TESTS_NULL_SINK_H
#define TOLVAREN_TESTS_NULL_SINK_H

#include "plugin/tolvaren_host.h"

class NullSink : public TolvarenHost::SinkBase {};

#endif
