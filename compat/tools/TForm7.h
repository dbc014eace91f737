#pragma once
#include "tools/poster/TForm7.h"
