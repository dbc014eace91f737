#pragma once
#include "tools/poster/ForumHttpClient.h"
