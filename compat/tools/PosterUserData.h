#pragma once
#include "tools/poster/PosterUserData.h"
