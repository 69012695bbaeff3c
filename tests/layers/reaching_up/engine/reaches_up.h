// A header of the engine that includes a window header: the layer check must refuse it.
#pragma once

#include <string>

#include "engine/text.h"
#include "ui/form.h"
