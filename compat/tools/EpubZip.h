#pragma once
#include "tools/epub/EpubZip.h"
