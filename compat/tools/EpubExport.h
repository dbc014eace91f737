#pragma once
#include "tools/epub/EpubExport.h"
