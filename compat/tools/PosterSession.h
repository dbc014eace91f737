#pragma once
#include "tools/poster/PosterSession.h"
