// The standard streams of the command, as file descriptors, so tests can hand it pipes.
#pragma once

#include "system/write_all.h"

namespace tersanova::cli {

struct Streams {
    int in = 0;
    int out = 1;
    int err = 2;
};

}  // namespace tersanova::cli
