#pragma once
#include "tools/pattern/TForm4.h"
