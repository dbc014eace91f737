#pragma once
#include "tools/epub/EpubPictureConverter.h"
