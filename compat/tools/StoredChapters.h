#pragma once
#include "tools/common/StoredChapters.h"
