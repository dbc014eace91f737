#pragma once
#include "tools/epub/EpubXml.h"
