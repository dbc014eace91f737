#pragma once
#include "tools/common/ReplaceRule.h"
