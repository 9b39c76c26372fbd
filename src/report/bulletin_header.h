// The bulletin's boxed head, written once per run.
#pragma once

#include "base/settings.h"
#include "dos/byte_sink.h"
#include "dos/clock.h"

void WriteBulletinHeader(ByteSink& bulletin, Clock& clock, const Settings& settings);
