#pragma once
#include "tools/epub/EpubChapterDocument.h"
