// The bulletin's boxed head, written once per run.
#pragma once

#include "dos/byte_sink.h"
#include "dos/clock.h"
#include "run/config_record.h"

void WriteBulletinHeader(ByteSink& bulletin, Clock& clock, const Settings& settings);
