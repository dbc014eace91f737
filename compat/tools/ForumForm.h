#pragma once
#include "tools/poster/ForumForm.h"
