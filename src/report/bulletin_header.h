// The bulletin's boxed head, written once per run.
#pragma once

#include "base/settings.h"
#include "host/byte_sink.h"
#include "host/clock.h"

void WriteBulletinHeader(ByteSink& bulletin, Clock& clock, const Settings& settings);
