#pragma once
#include "tools/epub/TForm8.h"
