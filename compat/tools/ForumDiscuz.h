#pragma once
#include "tools/poster/ForumDiscuz.h"
