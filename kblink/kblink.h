// The keyboard link in one include: the channel (link.h), the serial driver (serial.h), the
// transfer protocol (protocol.h) and interface selection with learning (learn.h).
#pragma once

#include "kblink/learn.h"
#include "kblink/link.h"
#include "kblink/protocol.h"
#include "kblink/serial.h"
