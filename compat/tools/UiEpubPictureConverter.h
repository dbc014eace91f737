#pragma once
#include "tools/epub/UiEpubPictureConverter.h"
