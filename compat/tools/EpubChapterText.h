#pragma once
#include "tools/epub/EpubChapterText.h"
