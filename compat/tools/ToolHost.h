#pragma once
#include "tools/common/ToolHost.h"
