#pragma once
#include "tools/epub/EpubWorkers.h"
