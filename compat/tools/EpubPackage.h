#pragma once
#include "tools/epub/EpubPackage.h"
