#pragma once
#include "tools/epub/EpubPictures.h"
