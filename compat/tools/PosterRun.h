#pragma once
#include "tools/poster/PosterRun.h"
