#pragma once
#include "tools/poster/ReplaceRuleFile.h"
