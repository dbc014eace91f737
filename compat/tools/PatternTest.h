#pragma once
#include "tools/pattern/PatternTest.h"
