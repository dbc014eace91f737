#pragma once
#include "tools/txt/TForm5.h"
