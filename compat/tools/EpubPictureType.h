#pragma once
#include "tools/epub/EpubPictureType.h"
