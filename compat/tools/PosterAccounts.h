#pragma once
#include "tools/poster/PosterAccounts.h"
